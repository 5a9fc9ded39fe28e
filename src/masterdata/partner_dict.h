#pragma once
// The small lists the partner dialogs choose from: supplier types and zones. Both are one window
// "基本资料设置" with a code, a name and a "默认选择" flag, an edit panel, and on "退出" they refill
// the combo box of the dialog that opened them (GoodsAddCaller).
#include <QDialog>
#include <functional>

class DataGrid;
class DataQuery;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

struct PartnerDictShape {
    QString tabCaption;   // "供货商类型设置" / "所属地区设置"
    QString table;        // jxc_ghstype / jxc_zone
    QString queryName;    // Q_GhsType / Q_Zone
    QString snCol, nameCol, defaultCol;
    QString nameCaption;  // grid caption of the name column
    QString editLabel;    // "供货商类型：" / "所属地区："
    QString msgNameEmpty, msgInUse, msgConfirmDelete;
    QString inUseSql;     // a select that returns rows while the name (":name") is in use
};

class PartnerDictForm : public QDialog {
    Q_OBJECT
public:
    PartnerDictForm(const PartnerDictShape& shape, QWidget* parent);
    DataQuery* rows() const;
    DataGrid* grid() const { return m_grid; }
    QString mode() const { return m_mode; }  // "Add", "Modi" or "" while the panel is hidden
    bool selectSn(const QString& sn);

public Q_SLOTS:
    void FormActivate();
    void btnAddClick();
    void btnModiClick();
    void btnDeleClick();
    void btnExitClick();    // refills the calling dialog, then closes
    void btnOKClick();      // the edit panel's "确定"
    void btnCancelClick();  // the edit panel's "退出"

protected:
    // Refill the calling dialog's combo box (GoodsAddCaller) and select `name` there.
    virtual void refillCaller(const QString& caller, const QString& name) = 0;
    void done(int r) override;

private:
    void reload(const QString& selectSnValue = {});
    void showPanel(bool on);
    QString currentValue(const QString& field) const;

    PartnerDictShape m_shape;
    DataGrid* m_grid = nullptr;
    QWidget* pnlEdit = nullptr;
    QLineEdit* tname = nullptr;
    QCheckBox* chkDefault = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnModi = nullptr;
    QString m_mode;
    QString m_editSn;
};
