#pragma once
// The windows shared by suppliers and customers: the list, the add/modify dialog and the search
// dialog. Each side's classes (TF_Ghsgl..., TF_Khgl...) only choose the PartnerSide and the windows
// they open.
#include "masterdata/partner.h"

#include <QDialog>
#include <QVariantMap>

class DataGrid;
struct ListReport;
class DataQuery;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The first thing a change to a side's partners does (add, modify, delete, disable, import, and the
// types, levels and quotations they carry): 供货商设置 (qtcz 2) or 客户设置 (qtcz 3), refused with its
// message, whichever window opened the dialog.
bool requirePartnerRight(const PartnerSide& side);
// The same for a list both sides share (zones), by the dialog that opened it (GoodsAddCaller):
// "khgl_..." customers, "ghsgl_..." suppliers, otherwise either right.
bool requirePartnerRightFor(const QString& caller);

class PartnerListForm : public QDialog {
    Q_OBJECT
public:
    PartnerListForm(const PartnerSide& kind, QWidget* parent);
    const PartnerSide& kind() const { return m_kind; }
    DataQuery* rows() const;  // the shared query of the rows (Q_Ghsxx / Q_Khxx)
    DataGrid* grid() const { return m_grid; }
    QMenu* popupMenu() const { return m_menu; }
    QString currentSn() const;  // code of the current row, "" when none
    bool selectSn(const QString& sn);
    ListReport printLayout() const;  // the printed list: title, print date, five columns

    // The search dialog's criteria: name, contact, phone, address.
    QString criteria[4];

public Q_SLOTS:
    void FormActivate();
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_PrinClick();
    void btn_SearchClick();
    void btn_ExportClick();
    void btn_ImportClick();
    void btn_ExitClick();
    void btnSearch2Click();  // "查询(F2)": the quick search over tkey
    void menuForbidClick();  // "禁用(&W)": flips the current row's flag
    void menuAllClick();     // "全部(&Y)": every row again
    void filterData();       // applies the search dialog's criteria
    void searchKeys();       // applies tkey

protected:
    bool mayChange() const { return requirePartnerRight(m_kind); }
    virtual QDialog* addDialog() = 0;
    virtual QDialog* modiDialog() = 0;
    virtual QDialog* searchDialog() = 0;
    virtual void openImport() = 0;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;
    void addToolButton(QPushButton* b);  // the customer side adds "报价"
    void reload();                       // reopens the rows with the current filter, keeping the position

    const PartnerSide& m_kind;
    DataGrid* m_grid = nullptr;
    QLineEdit* tkey = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_forbidAction = nullptr;

private:
    void showPopup(const QPoint& pos);
    QString m_where;      // current filter ("" for all rows)
    QVariantMap m_params;
    QWidget* m_toolbar = nullptr;
};

class PartnerEditForm : public QDialog {
    Q_OBJECT
public:
    PartnerEditForm(const PartnerSide& kind, bool modify, QWidget* parent);
    QString savedSn() const { return m_sn; }  // code of the partner saved last
    // Fill the type (level) / zone list again and select the entry with that text.
    void refillTypes(const QString& select);
    void refillZones(const QString& select);
    QComboBox* typeCombo() const { return comType; }
    QComboBox* zoneCombo() const { return comZone; }

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();
    void btnCancelClick();
    void btnTypeClick();
    void btnZoneClick();

protected:
    virtual QDialog* typeWindow() = 0;
    virtual QDialog* zoneWindow() = 0;
    void keyPressEvent(QKeyEvent* e) override;

    const PartnerSide& m_kind;
    const bool m_modify;
    QLineEdit* ed_name = nullptr;
    QComboBox* comType = nullptr;
    QPushButton* btnType = nullptr;
    QComboBox* comZone = nullptr;
    QPushButton* btnZone = nullptr;
    QLineEdit* ed_tele = nullptr;
    QLineEdit* ed_lxr = nullptr;
    QLineEdit* ed_lwje = nullptr;
    QLineEdit* ed_address = nullptr;
    QPlainTextEdit* ed_note = nullptr;
    QCheckBox* chkDefault = nullptr;
    QCheckBox* chkForbid = nullptr;

private:
    void openChild(QDialog* w);
    void fillTypes();
    void fillZones();
    void selectText(QComboBox* c, const QString& text);
    QString m_sn;
    bool m_inChild = false;  // a type or zone window is open: its return is no new activation
};

class PartnerSearchForm : public QDialog {
    Q_OBJECT
public:
    PartnerSearchForm(const PartnerSide& kind, QWidget* parent);

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();
    void btnCancelClick();

protected:
    virtual PartnerListForm* listForm() = 0;
    void keyPressEvent(QKeyEvent* e) override;

    const PartnerSide& m_kind;
    QLineEdit* tname = nullptr;
    QLineEdit* tlxr = nullptr;
    QLineEdit* ttele = nullptr;
    QLineEdit* taddress = nullptr;
};

// Swallows the characters the search edits refuse (codes 33–39, 44, 63 and 64).
class SearchKeyFilter : public QObject {
public:
    using QObject::QObject;
    static bool refused(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
