#pragma once
// The four company fields the settings window and the start-up guide both edit (jxc_company, first row).
class QFormLayout;
class QLineEdit;
class QWidget;

struct CompanyEdits {
    QLineEdit* tname = nullptr;     // 公司全名：
    QLineEdit* tjc = nullptr;       // 公司简名：
    QLineEdit* ttele = nullptr;     // 联系电话：
    QLineEdit* taddress = nullptr;  // 联系地址：

    // The four rows of the form, each edit named as above.
    void build(QWidget* parent, QFormLayout* form);
    // From the first company row (empty edits when there is none).
    void load();
    // The trimmed, escaped values into the first company row.
    void write() const;
};
