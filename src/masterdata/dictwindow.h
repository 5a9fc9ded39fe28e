#pragma once
// The pattern of the small dictionary windows (units, colours, shelves, departments): a list on a
// shared query with "增加", "删除", "确定", "退出", an add dialog with one name field, and the refill of
// the combo box of the dialog that opened the list (GoodsAddCaller).
#include "core/uikit.h"

#include <QDialog>
#include <QList>

class DataGrid;
class DataQuery;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One member of the family.
struct DictMember {
    QString table;         // jxc_dw
    QString snColumn;      // dw_sn
    QString nameColumn;    // dw_name
    QString queryName;     // Q_Dw
    QString caption;       // 单位管理
    QString snCaption;     // 编号
    QString nameCaption;   // 单位名称
    QString nameMessage;   // 单位名称必须填写！
    QString deleteConfirm; // 您确定要删除该单位信息吗！
};

// Where a confirmed entry goes back to: the caller's name in GoodsAddCaller, the class of its window
// and the object name of its combo box.
struct DictCaller {
    QString caller;
    QString windowClass;
    QString comboName;
};

class DictListWindow : public QDialog {
    Q_OBJECT
public:
    DictListWindow(const DictMember& member, QWidget* parent = nullptr);

    DataGrid* cxGrid1;
    QPushButton* btnAdd;
    QPushButton* btnDele;
    QPushButton* btnOK;
    QPushButton* btnExit;

    const DictMember& member() const { return m_member; }
    DataQuery* listQuery() const;
    // The name (and code) on the current row of the list, "" when the list is empty.
    QString currentName() const;
    QString currentSn() const;

public Q_SLOTS:
    void FormActivate();
    void btnAddClick();
    void btnDeleClick();
    void btnOKClick();
    void btnExitClick();
    // Fills the calling dialog's combo box again and selects the current row's entry.
    virtual void refill();

protected:
    // Asked before a row is deleted; it tells the operator why not. Units, colours and shelves belong
    // to the goods dialog that opened them (requireGoodsRight); departments have a right of their own.
    virtual bool mayChange() const;
    virtual QDialog* addDialog() = 0;
    // Shows the add dialog (a member may set what the dialog reads first).
    virtual void runAddDialog() { openChild(addDialog()); }
    // Checks and deletes the current row; returns true when a row was deleted.
    virtual bool deleteCurrent() = 0;
    // Which callers this member serves.
    virtual QList<DictCaller> callers() const = 0;
    // Refills one caller's combo box.
    virtual void fillCallerCombo(QComboBox* combo) = 0;
    int openChild(QDialog* child);
    // The open window of a class: the one that opened this list first, else any top-level one.
    QWidget* findCallerWindow(const QString& className) const;
    void done(int r) override;

    DictMember m_member;
    int m_childDepth = 0;
    class QVBoxLayout* m_buttons = nullptr;  // the button column
};

// The add dialog of a member: one name field, "保存(F5)" and "退出(Esc)".
class DictAddDialog : public KeyedDialog {
    Q_OBJECT
public:
    DictAddDialog(const QString& caption, const QString& label, int maxLength, QWidget* parent = nullptr);

    QLineEdit* tname;
    QPushButton* btnSave;
    QPushButton* btnExit;

public Q_SLOTS:
    virtual void FormActivate();
    void btnSaveClick();
    void btnExitClick();

protected:
    // Asked before a name is stored, as DictListWindow::mayChange.
    virtual bool mayChange() const;
    // Stores the trimmed, checked name; true when the dialog may close.
    virtual bool saveName(const QString& name) = 0;
    virtual QString nameMessage() const = 0;
};

// Refills a dictionary combo box of a goods dialog (fillCombo with its add-new entry first) and
// selects the entry equal to `select`.
void refillGoodsCombo(QComboBox* combo, const QString& table, const QString& column, const QString& addItem,
                      const QString& order, const QString& select);
