#pragma once
// The purchase receipt window: entry of a new receipt, the unaudited receipts with their audit, and
// the audited receipts with their un-audit.
#include <QDialog>
#include <functional>

class DataGrid;
class DataQuery;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class Report;

class TF_Cgjh : public QDialog {
    Q_OBJECT
public:
    explicit TF_Cgjh(QWidget* parent = nullptr);

    // Tabs.
    QTabWidget* cxPageControl1 = nullptr;
    QWidget* cxTabSheet1 = nullptr;
    QWidget* cxTabSheet2 = nullptr;
    QWidget* cxTabSheet3 = nullptr;

    // Tab "采购入库".
    QLabel* jsn = nullptr;
    QLineEdit* tghs = nullptr;
    QToolButton* btnSeleGhs = nullptr;
    QDateEdit* dateCg = nullptr;
    QPushButton* btnAddOld = nullptr;
    QPushButton* btnAddNew = nullptr;
    QPushButton* btnInOut = nullptr;
    QPushButton* btnModi = nullptr;
    QPushButton* btnDel = nullptr;
    QToolButton* btnPrin = nullptr;
    QAction* btnPrin_W = nullptr;
    QAction* btnPrin_X = nullptr;
    DataGrid* cxGridView = nullptr;
    QFrame* RzPanel_Tm = nullptr;
    QLineEdit* tSptm = nullptr;
    QLineEdit* tyfje = nullptr;
    QLineEdit* tsfje = nullptr;
    QComboBox* comJsfs = nullptr;
    QLineEdit* tnote = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    // Supplier panel of the first tab.
    QFrame* RzPanelGhs = nullptr;
    DataGrid* cxGridGhsView = nullptr;
    QLineEdit* tkey = nullptr;
    QPushButton* btnGhsAdd = nullptr;
    QPushButton* btnGhsModi = nullptr;
    QPushButton* btnGhsOK = nullptr;
    QPushButton* btnGhsExit = nullptr;

    // Tab "待审核采购单".
    QLineEdit* tchkKey = nullptr;
    QLineEdit* tGhsName = nullptr;
    QToolButton* btnSearchGhs = nullptr;
    QPushButton* btnSearch2 = nullptr;
    QLabel* ghsname = nullptr;
    DataGrid* cxGrid2View = nullptr;
    DataGrid* cxGrid3View = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnTab2Modi = nullptr;
    QPushButton* btnDele = nullptr;
    QPushButton* btn_ChaKan = nullptr;
    QPushButton* btn_Dele = nullptr;
    QPushButton* btn_Exit = nullptr;
    QPushButton* btn_Prin = nullptr;
    QPushButton* btn_Check = nullptr;
    QPushButton* btn_Export = nullptr;

    // Tab "采购入库查询".
    QDateEdit* tdate1 = nullptr;
    QDateEdit* tdate2 = nullptr;
    QToolButton* btnMenu = nullptr;
    QMenu* PopupMenu_Date = nullptr;
    QLineEdit* tGhsname3 = nullptr;
    QToolButton* btnGhsSele = nullptr;
    QPushButton* btnSearch3 = nullptr;
    QRadioButton* rDjb = nullptr;
    QRadioButton* rHzb = nullptr;
    QRadioButton* rMxb = nullptr;
    QPushButton* btn_Chakan3 = nullptr;
    QPushButton* btn_Exit3 = nullptr;
    QPushButton* btn_Prin3 = nullptr;
    QPushButton* btn_Export3 = nullptr;
    QPushButton* btn_UnChk = nullptr;
    QStackedWidget* queryPanels = nullptr;
    QLabel* Label6 = nullptr;
    DataGrid* cxGrid1View = nullptr;
    DataGrid* cxGrid11View = nullptr;
    QLabel* gname = nullptr;
    DataGrid* cxGrid21View = nullptr;
    DataGrid* cxGrid22View = nullptr;
    DataGrid* cxGrid35View = nullptr;

    // Supplier list panel of tabs 2 and 3.
    QFrame* RzPanel_Ghs2 = nullptr;
    QCheckBox* chkGhsAll = nullptr;
    QCheckBox* chkGhsCurr = nullptr;
    DataGrid* cxGrid4View = nullptr;
    QPushButton* btnGhs2OK = nullptr;
    QPushButton* btnGhs2Exit = nullptr;

    // Context menus and the items whose state changes.
    QMenu* menuLines = nullptr;       // cxGridView
    QAction* menuLinesModi = nullptr;
    QAction* menuLinesDel = nullptr;
    QAction* menuBarcode = nullptr;
    QMenu* menuPending = nullptr;     // cxGrid2View
    QMenu* menuPendingLines = nullptr;  // cxGrid3View
    QMenu* menuAudited = nullptr;     // cxGrid1View, cxGrid22View, cxGrid35View
    QAction* menuUnCheck = nullptr;

    // The three views of the query tab.
    enum class View { Djb, Hzb, Mxb };
    View currentView() const;

public Q_SLOTS:
    void FormActivate();

    // Tab 1.
    void tghsKeyUp();
    void btnSeleGhsClick();
    void dateCgChange();
    void btnAddOldClick();
    void btnAddNewClick();
    void btnInOutClick();
    void btnModiClick();
    void btnDelClick();
    void btnPrin_WClick();
    void btnPrin_XClick();
    void tSptmKeyPress();  // Enter in the barcode edit
    void toggleBarcodePanel();
    void btnOKClick();
    void btnCancelClick();
    void tkeyChange();
    void btnGhsAddClick();
    void btnGhsModiClick();
    void btnGhsOKClick();
    void btnGhsExitClick();

    // Tab 2.
    void enterPendingTab();
    void btnSearch2Click();
    void btnSearchGhsClick();
    void tGhsNameChange();
    void btnAddClick();
    void btnTab2ModiClick();
    void btnDeleClick();
    void btn_ChaKanClick();
    void btn_DeleClick();
    void btn_PrinClick();
    void btn_CheckClick();
    void btn_ExportClick();
    void menuCheckOneClick();  // "单据审核(&W)"

    // Tab 3.
    void enterQueryTab();
    void btnMenuClick();
    void setPeriod(int item);  // the period menu: 0 today ... 7 all time
    void tGhsname3Change();
    void btnGhsSeleClick();
    void btnSearch3Click();
    void rDjbClick();
    void rHzbClick();
    void rMxbClick();
    void btn_Chakan3Click();
    void btn_Exit3Click();
    void btn_Prin3Click();
    void btn_Export3Click();
    void btn_UnChkClick();
    void menuUnCheckOneClick();  // "取消审核(&Z)"

    // Supplier list panel.
    void chkGhsAllClick();
    void chkGhsCurrClick();
    void btnGhs2OKClick();
    void btnGhs2ExitClick();

    // Keys the window sees before its controls (F2, F5, F9, Esc).
    bool handleKey(int key);

public:
    // Methods the dialogs use.
    QString number() const;  // the new document's number (jsn)
    void updateBottomJe();
    void openGridViewData(const QString& djh);
    void updateCheckShdjYfje();
    void show_Add_Form();
    void setShspList();
    void setDjDetailList();
    void setGoodsList();
    bool checkDj(const QString& djh);
    bool unCheck(const QString& djh);
    void setPrinPara(Report& report);                        // variables of the new document
    void setPrinPara3(Report& report, const QString& djh);  // variables of a saved document
    void printDj(bool direct);
    void printGoodsDetail(const QString& djh);
    void ghsFilter(const QString& text);
    void filterGhs(const QString& text);
    void queryPending();  // algorithm 7
    void queryAudited();  // algorithm 12
    bool costRight() const;

    // Dialogs of other parts this window opens, supplied where those are built: the document import,
    // and the single-document audit dialog (made for each use and deleted afterwards). Unset: the
    // import does nothing, and "单据审核(&W)" asks and audits the selected document as stored.
    static std::function<QDialog*()> importDialogHook;
    static std::function<QDialog*()> auditDialogHook;

protected:
    void done(int r) override;

private:
    void buildEntryTab();
    void buildPendingTab();
    void buildQueryTab();
    void buildSupplierListPanel();
    void resetForNew();
    void setLineButtons();
    int openChild(QDialog* w);
    bool newDocumentHasLines() const;
    void applyColumnRules();
    QString selectedPendingNumber() const;
    QString viewNumber() const;  // the number of the selected row of the visible query view
    DataGrid* viewGrid() const;
    bool save();
    bool m_inChild = false;
    bool m_dateFilling = false;
    QString m_ghsPanelTarget;  // which supplier field the list panel fills: "tGhsName" / "tGhsname3"
};
