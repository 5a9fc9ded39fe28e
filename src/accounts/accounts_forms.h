#pragma once
// The windows shared by receivables and payables: the report, the list of hand-entered rows and the
// entry dialog. Each side's classes (TF_Yskgl..., TF_Yfkgl...) only choose the side, the row kind and
// the dialog they open.
#include "accounts/accounts.h"

#include <QDialog>

class DataGrid;
class DataQuery;
class FloatingPanel;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;
class Report;

// The filter bar (period, partner, "查询(F2)") and the partner picker of the account windows.
class AccountWindow : public QDialog {
    Q_OBJECT
public:
    AccountWindow(const AccountSide& side, QWidget* parent);
    const AccountSide& side() const { return m_side; }

    // The period as the statements take it.
    QString d1() const;
    QString d2() const;
    // The partner the lists cover: the chosen one while the name field still shows it, else the typed text.
    PartnerFilter partnerFilter() const;
    // The partner chosen with the picker since the window was activated ("" when none, or when the
    // name field was changed afterwards).
    QString chosenSn() const { return m_chosenSn; }
    bool pickerShown() const;

    QDateEdit* tdate11 = nullptr;
    QDateEdit* tdate12 = nullptr;
    QToolButton* btnMenu = nullptr;
    QMenu* PopupMenu_Date = nullptr;
    QLineEdit* partnerEdit = nullptr;       // tKhName1 / tkey
    QToolButton* btnPartnerSele = nullptr;  // btnKhSele / btnGhsSele
    QPushButton* btnSearch = nullptr;
    FloatingPanel* pickerPanel = nullptr;   // RzPanelKh / RzPanelGhs
    DataGrid* pickerGrid = nullptr;         // cxGridKh / cxGridGhs
    QPushButton* btnPickerOK = nullptr;     // btnKhOK / btnGhsOK
    QPushButton* btnPickerExit = nullptr;   // btnKhExit / btnGhsExit

public Q_SLOTS:
    void btnSearchClick();          // "查询(F2)"
    void setPeriod(int item);       // one of the period menu's items; runs the query
    void btnPartnerSeleClick();     // the picker with the partners matching the name field
    void partnerEditChange();       // a key released in the name field
    void partnerEditReturn();       // Enter in the name field
    void btnPickerOKClick();        // "确定(F5)": takes the picker's current partner and runs the query
    void btnPickerExitClick();      // "退出(Esc)"

protected:
    virtual void runQuery() = 0;
    // The common part of activation: picker hidden, this month, no partner, partners reopened.
    void resetFilter();
    void closePartners();
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;
    void showPicker(const QString& text);
    void placePicker();
    QPushButton* addToolButton(const QString& text, const QString& name, int icon);

    const AccountSide& m_side;
    QVBoxLayout* m_main = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    QHBoxLayout* m_filter = nullptr;
    QString m_chosenSn;
    QString m_chosenName;
};

// "应收款管理" / "应付款管理": the detail and summary reports.
class AccountReportForm : public AccountWindow {
    Q_OBJECT
public:
    AccountReportForm(const AccountSide& side, QWidget* parent);

    QRadioButton* rMxb = nullptr;  // 明细表
    QRadioButton* rHzb = nullptr;  // 汇总表
    QStackedWidget* gridPages = nullptr;
    DataGrid* cxGrid1 = nullptr;   // detail, Q_Ysk
    DataGrid* cxGrid2 = nullptr;   // summary, Q_Yskhz
    QPushButton* btn_Prin = nullptr;
    QPushButton* btn_Export = nullptr;
    QPushButton* btn_Exit = nullptr;

    bool detailShown() const;
    // The print of what is shown: the detail (template file or built-in layout) or the summary.
    void preparePrint(Report& report) const;

public Q_SLOTS:
    void FormActivate();
    void rMxbClick();
    void rHzbClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btn_ExitClick();

protected:
    void runQuery() override;
    void done(int r) override;
};

// "应收款登记" / "收款登记" / "应付款登记" / "付款登记": the hand-entered rows of one kind.
class AccountEntryListForm : public AccountWindow {
    Q_OBJECT
public:
    AccountEntryListForm(const AccountSide& side, const EntryKind& kind, QWidget* parent);
    const EntryKind& kind() const { return m_kind; }

    DataGrid* cxGrid1 = nullptr;  // Q_Yskdj
    QPushButton* btn_Add = nullptr;
    QPushButton* btn_Modi = nullptr;
    QPushButton* btn_Dele = nullptr;
    QPushButton* btn_Prin = nullptr;
    QPushButton* btn_Export = nullptr;
    QPushButton* btn_Exit = nullptr;

    void preparePrint(Report& report) const;

public Q_SLOTS:
    void FormActivate();
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btn_ExitClick();

protected:
    virtual QDialog* entryDialog() = 0;
    void runQuery() override;
    void done(int r) override;
    void openDialog(const QString& mode);
    bool selectId(qint64 id);

    const EntryKind& m_kind;
    bool m_inChild = false;  // the dialog is open: its return is no new activation
};

// The add/modify dialog of one kind of hand-entered row. FormMode "add" takes the partner handed
// over in PassKhSn / PassGhsSn; "modi" the current row of Q_Yskdj.
class AccountEntryForm : public QDialog {
    Q_OBJECT
public:
    AccountEntryForm(const AccountSide& side, const EntryKind& kind, QWidget* parent);
    const EntryKind& kind() const { return m_kind; }
    qint64 savedId() const { return m_savedId; }  // the row written last (0: none)

    QGroupBox* groupPartner = nullptr;
    QLabel* lName = nullptr;     // partner name
    QLabel* lBalance = nullptr;  // the partner's current balance
    QLabel* lDjh = nullptr;      // number
    QDateEdit* dateCg = nullptr;
    QLineEdit* tgsj = nullptr;   // amount
    QLineEdit* tnote = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();
    void btnCancelClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

    const AccountSide& m_side;
    const EntryKind& m_kind;
    bool m_modify = false;
    qint64 m_id = 0;  // the row being modified
    QString m_partner;
    qint64 m_savedId = 0;
};

// Checks, and says when refused, the right of hand entries of one kind (registration or
// collection/payment of the side): every handler that writes such an entry asks it first.
bool mayEnter(const AccountSide& side, const EntryKind& kind);
