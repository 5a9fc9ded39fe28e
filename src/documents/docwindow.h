#pragma once
// The one stock-document window. Every document kind (purchase receipt, purchase return, sale, ...)
// shows the same three tabs: entry of a new document (partner panel, line grid, barcode panel,
// settlement fields, save), the unaudited documents (line changes, bulk and single audit, deletion,
// list print, export) and the audited ones (单据表/汇总表/明细表, period menu, prints, export,
// un-audit). The base builds all of it from a DocWindowShape; a kind's window is a thin subclass that
// fills the shape in its constructor before calling build(), and overrides a few hooks where it
// really behaves differently.
//
// How to write a kind's window:
//   class TF_Xxx : public DocumentWindow {
//       TF_Xxx(QWidget* p) : DocumentWindow(p) { DocWindowShape s = DocWindowShape::standard(kind, partner);
//           ...adjust s...; build(s); }
//       QDialog* pickerForm() override { return form<TF_Xxx_Add>(); }   // and the other form hooks
//   };
// The member widgets keep the purchase receipt's names (they are the base's roles); the object
// names a kind shows are given by DocWindowShape::objectNames where they differ.
#include "books/docengine.h"
#include "core/appglobals.h"
#include "core/datagrid.h"

#include "core/report.h"

#include <QDialog>
#include <QHash>
#include <QSize>
#include <QStringList>
#include <functional>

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

// The partner table a window picks its partner from and searches by.
struct DocPartnerShape {
    QString caption;  // "供货商", "客户"
    // Columns of the partner table; any but table, code and name may be "" where the table has none.
    QString table, code, name, initials, contact, phone, address, forbid;
    QString ledgerCode = QStringLiteral("ghs_sn");  // the stock ledger's column holding the partner code
    QString listQuery;                  // the shared query of the partner grids ("Q_Ghsxx")
    QString AppGlobals::*passSn = nullptr;  // where the chosen partner's code is passed (PassGhsSn)
    QString printName;                  // the print variable of the typed name ("ghsName")
    std::function<QString()> defaultName, defaultCode;  // the partner a new document starts with

    static DocPartnerShape supplier();
    static DocPartnerShape customer();
    QString listSql() const;  // every partner not disabled, in entry order
    // "(c1 like :param escape '\\' or c2 like ...)" over the given columns of `alias` ("" for none),
    // the empty ones left out.
    static QString likeAny(const QString& alias, const QStringList& columns, const QString& param);
};

// What one kind's window shows and says. DocWindowShape::standard() fills it from the engine's kind
// description with the purchase receipt's layout; a kind changes what differs.
struct DocWindowShape {
    DocKindId kind = DocKindId::Cgjh;
    DocPartnerShape partner;
    QString base;         // "cgjh": G.PassCaller (base, base+"_wsh"), G.FormMode prefixes, print base names
    QString objectName;   // "F_Cgjh"
    QString title;        // window caption and entry tab title
    QStringList tabCaptions;  // the three tabs
    QSize size{974, 568};
    QString dateCaption;      // "入库日期："
    QString addOldCaption;    // "老商品添加(F2)"
    QString payableCaption, paidCaption;  // "应付金额：", "实付金额："
    QString settleKind;       // fillJsfsCombo kind ("cg"); empty: no combo, settleText shown, fixedSettle saved
    QString settleText;
    int fixedSettle = 1;
    QString balancingKind;    // addZeroLine kind when settlement 0 leaves a difference; empty: never
    bool barcode = true;            // barcode panel and its context-menu item
    bool newGoods = true;           // "新商品添加(F9)"
    bool import = true;             // "单据导入"
    bool partnerAdd = true;         // "添加供货商(F8)" in the partner panel
    bool partnerListPanel = true;   // the partner list panel of tabs 2 and 3 (else plain search fields)
    bool partnerFixedWithLines = false;  // the partner field locks once the new document has lines
    bool linesNeedPartner = false;  // adding lines asks for the partner first
    bool queryKeyMatchesNumber = false;  // the query tab's search field also matches document numbers
    bool queryFromPreviousMonth = false;  // the query period starts on the first of the previous month (else this one)
    QString auditRight;  // checkRight column and position that show tab 2 and allow un-audit
    int auditRightPos = 2;
    // The operator's rights (checkRight of the security layer, which sits above this folder): set by
    // every kind's window.
    std::function<bool(const QString& column, int position)> rightCheck;
    // The refusal text of a right ("采购入库！"; rightRefusalText of the security layer), set with rightCheck.
    std::function<QString(const QString& column, int position)> rightRefusal;
    QString costRight = QStringLiteral("qtcz");
    int costRightPos = 13;

    // Shared queries (the data module's names).
    QString lineQuery;           // unsaved lines ("Q_Jhsp")
    bool giftNames = false;      // goods names in the line grids followed by the line's gift marker (t_zp)
    bool grossPayable = false;   // 单据表 shows the payable before the discount (payable + discount)
    bool debtOfShownAmounts = false;  // 单据表's 欠款 is the difference of the amounts as shown (signed)
    QString auditedQuery;        // 单据表 headers ("Q_GhsDJ")
    QString auditedLinesQuery;   // lines of the selected audited document ("Q_GoodsList")
    QString summaryMovesQuery;   // ledger rows of the selected goods in 汇总表 ("Q_GoodsList")
    QStringList summaryFlags;    // the ledger kinds 汇总表 lists per goods ({"cj","ct"})
    QString queryTypeText;       // the type text of 单据表 rows ("采购入库")

    // Grid columns (field, caption, format, width) and footer sums.
    QList<GridColumn> entryColumns, pendingColumns, pendingLineColumns, auditedColumns, auditedLineColumns,
        summaryColumns, summaryMoveColumns, detailColumns, partnerColumns, partnerListColumns;
    QStringList entrySums, pendingSums, pendingLineSums, auditedSums, auditedLineSums, summarySums,
        summaryMoveSums, detailSums;

    // Texts.
    QStringList explanation;   // the three labels of tab 2
    QString noLinesMessage;    // save without lines
    QString saveQuestion;
    QString pendingListTitle, auditedListTitle, summaryListTitle, detailListTitle;  // list prints

    // Object names that differ from the base's role names (role name -> shown name). Applied once
    // to every named child after building, so two names may swap.
    QHash<QString, QString> objectNames;

    // ---- A kind without a partner and without money (the stock-take) ----------------------
    // Shared queries of tab 2 and of 明细表 (the data module's names).
    QString pendingQuery = QStringLiteral("Q_Shdj");
    QString pendingLinesQuery = QStringLiteral("Q_Shsp");
    QString detailQuery = QStringLiteral("Q_GoodsList");
    QString pendingKeyCaption = QStringLiteral("请输入单据相关信息进行查询：");
    QString queryDateCaption = QStringLiteral("查询时间：");
    // The key field of tab 3 of a kind without a partner: its caption in 单据表 and in 明细表.
    QString queryKeyCaption = QStringLiteral("单据编号信息："), detailKeyCaption = QStringLiteral("商品名称编号：");
    bool summaryView = true;      // 汇总表
    // Computed columns appended to the header lists (",a.pd_sl-a.kc_sl as cysl") and to the line
    // lists of tabs 2 and 3 over lines a and goods b; program text only.
    QString headExtra, lineExtra;
    bool linesNewestFirst = false;  // the line lists of tabs 2 and 3 in reverse line order
    // The two bottom fields show the sums of these line columns as quantities (read-only) instead of
    // the payable and paid amounts.
    QStringList bottomSums;
    // The entry tab's "删除" removes every line of the selected goods, not only the selected line.
    bool deleteRemovesGoods = false;
    // The single-audit item of tab 2's menu, and whether that menu also exports and prints.
    QString checkOneCaption = QStringLiteral("单据审核(&W)");
    bool pendingMenuExtras = true;
    // Without the extras: the view item's caption, and whether a delete item sits between.
    QString pendingViewCaption = QStringLiteral("查看单据(&X)");
    bool pendingMenuDelete = true;
    // Bulk audit and un-audit run by the engine as one batch; the refusals come back collected and
    // are shown in one message. Unset: document by document, each refusal shown.
    std::function<QString(const QStringList&)> bulkAudit, bulkUnaudit;
    // The print template base name of one document ("" : base, with base+"2" without the cost right).
    QString printBase;
    // List prints of tab 2, 单据表 and 明细表 (columns with "合计" sums); empty: the money lists.
    QList<ReportColumn> pendingPrintColumns, auditedPrintColumns, detailPrintColumns;

    // The partner picked from a combo box (role "comPartner") of every partner in entry order, whose
    // last item opens the partner add dialog (the departments); empty: the search field and panel.
    QString partnerComboAddText;
    bool partnerComboStartsEmpty = true;  // else the first partner is chosen
    // Tab 3 filters by one partner chosen from a combo box (role "comPartnerFilter") whose first
    // item means every partner; empty: no such combo.
    QString partnerFilterAllText, partnerFilterCaption;
    // Tab 3's key field matches the document number in 单据表 and the goods (code, initials, name) in
    // 汇总表 and 明细表, its caption lDisp following (queryKeyCaption, detailKeyCaption); the partner
    // is then chosen only in the filter combo.
    bool queryKeyFindsGoods = false;

    bool hasPartner() const { return !partner.table.isEmpty(); }
    bool partnerByCombo() const { return !partnerComboAddText.isEmpty(); }

    static DocWindowShape standard(DocKindId kind, const DocPartnerShape& partner);
    // The names of the windows whose number label is gldjh and whose query-tab controls carry the
    // suffixes 3 and 4 (tdate31, tkey3, rDjb3, btn_ChaKan4, cxGrid31View, ...).
    static QHash<QString, QString> suffixedNames();
};

class DocumentWindow : public QDialog {
    Q_OBJECT
public:
    explicit DocumentWindow(QWidget* parent = nullptr);
    const DocWindowShape& shape() const { return m_shape; }

    // Tabs.
    QTabWidget* cxPageControl1 = nullptr;
    QWidget* cxTabSheet1 = nullptr;
    QWidget* cxTabSheet2 = nullptr;
    QWidget* cxTabSheet3 = nullptr;

    // Entry tab.
    QLabel* jsn = nullptr;
    QLabel* partnerLabel = nullptr;
    QComboBox* comPartner = nullptr;  // with DocWindowShape::partnerComboAddText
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
    QLabel* settleLabel = nullptr;  // the fixed settlement text of kinds without the combo
    QLineEdit* tnote = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    // Partner panel of the entry tab.
    QFrame* RzPanelGhs = nullptr;
    DataGrid* cxGridGhsView = nullptr;
    QLineEdit* tkey = nullptr;
    QPushButton* btnGhsAdd = nullptr;
    QPushButton* btnGhsModi = nullptr;
    QPushButton* btnGhsOK = nullptr;
    QPushButton* btnGhsExit = nullptr;

    // Pending tab.
    QLineEdit* tchkKey = nullptr;
    QLabel* pendingPartnerLabel = nullptr;
    QLabel* pendingPartnerCaption = nullptr;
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

    // Query tab.
    QDateEdit* tdate1 = nullptr;
    QDateEdit* tdate2 = nullptr;
    QToolButton* btnMenu = nullptr;
    QMenu* PopupMenu_Date = nullptr;
    QComboBox* comPartnerFilter = nullptr;  // with DocWindowShape::partnerFilterAllText
    QLabel* lDisp = nullptr;  // the caption of the key field tGhsname3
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

    // Partner list panel of tabs 2 and 3.
    QFrame* RzPanel_Ghs2 = nullptr;
    QCheckBox* chkGhsAll = nullptr;
    QCheckBox* chkGhsCurr = nullptr;
    DataGrid* cxGrid4View = nullptr;
    QPushButton* btnGhs2OK = nullptr;
    QPushButton* btnGhs2Exit = nullptr;

    // Context menus and the items whose state changes.
    QMenu* menuLines = nullptr;         // cxGridView
    QAction* menuLinesModi = nullptr;
    QAction* menuLinesDel = nullptr;
    QAction* menuBarcode = nullptr;
    QMenu* menuPending = nullptr;       // cxGrid2View
    QMenu* menuPendingLines = nullptr;  // cxGrid3View
    QMenu* menuAudited = nullptr;       // cxGrid1View, cxGrid22View, cxGrid35View
    QAction* menuUnCheck = nullptr;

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

    // Partner list panel.
    void chkGhsAllClick();
    void chkGhsCurrClick();
    void btnGhs2OKClick();
    void btnGhs2ExitClick();

public:
    // Keys the window sees before its controls, from its key table (core/keytable.h). The default:
    // F2 adds lines (tab 1) or searches (tab 2); F5 confirms the panel shown or saves; F9 modifies the
    // partner (panel shown) or adds new goods; Esc hides the panel shown or closes. A kind refines or
    // replaces them in its constructor. True when the key was taken.
    bool handleKey(int key);

    // What the line dialogs and the tests use.
    QString number() const;  // the new document's number (jsn)
    QString partnerCode() const;  // the chosen partner of the new document
    QString partnerText() const;  // its name as shown
    void fillPartnerCombo();
    void updateBottomJe();
    void openGridViewData(const QString& djh);
    void updateCheckShdjYfje();
    void show_Add_Form();
    void setShspList();
    void setDjDetailList();
    void setGoodsList();
    void setLineButtons();
    bool checkDj(const QString& djh);
    bool unCheck(const QString& djh);
    void setPrinPara(Report& report);                        // variables of the new document
    void setPrinPara3(Report& report, const QString& djh);  // variables of a saved document
    void printDj(bool direct);
    void printGoodsDetail(const QString& djh);
    void ghsFilter(const QString& text);
    void filterGhs(const QString& text);
    void queryPending();
    void queryAudited();
    bool costRight() const;
    // Whether the operator may change documents of this kind: with `audit` the audit right (audit,
    // un-audit, the unaudited documents and their lines), else either right that opens the window
    // (saving a new document). A missing right is refused with its message; every handler that
    // changes the books asks, whatever control led to it.
    bool mayChange(bool audit) const;
    bool newDocumentHasLines() const;
    // Before a kit replaces the lines of the new document: asks when it has lines; false: keep them.
    bool kitMayReplaceLines();
    QString selectedPendingNumber() const;
    QString selectedPendingPartner() const;  // partner code of the selected unaudited document

protected:
    // Builds the window from the shape; a subclass calls it once from its constructor.
    void build(const DocWindowShape& shape);

    // ---- Hooks a kind overrides -------------------------------------------------------------
    // The kind's goods picker and line dialog (kept forms); null: the entry has no such step.
    virtual QDialog* pickerForm() { return nullptr; }
    virtual QDialog* lineForm() { return nullptr; }
    // The new-goods dialog of "新商品添加(F9)"; it hands the new code back in G.PassDocKind.
    virtual QDialog* newGoodsForm() { return nullptr; }
    // The partner add and modify dialogs of the partner panel.
    virtual QDialog* partnerAddForm() { return nullptr; }
    virtual QDialog* partnerModifyForm() { return nullptr; }
    // The document import of "单据导入" (a kind with DocWindowShape::import gives one) and the
    // single-document audit dialog of "单据审核(&W)", made for each use (the window deletes it
    // afterwards). No audit dialog: the single audit asks and audits the document as stored.
    virtual QDialog* makeImportDialog() { return nullptr; }
    virtual QDialog* makeAuditDialog() { return nullptr; }
    // Header columns a save writes besides the partner, date, amounts, note and settlement (given
    // already in `fields`); runs before the header is written, inside the save's transaction.
    virtual void addSaveFields(QVariantMap& fields) { Q_UNUSED(fields); }
    // The lines shown under 单据表 for the selected audited document, into shape.auditedLinesQuery.
    // Default: its ledger rows with sl/zje signed as the document books them.
    virtual void openAuditedLines(const QString& djh);
    // The row price of a line added by barcode (default: the goods' preset purchase price g_jj).
    virtual double barcodePrice(const QString& goods);

    int openChild(QDialog* w);

    DocWindowShape m_shape;

private:
    void buildEntryTab();
    void buildPendingTab();
    void buildQueryTab();
    void buildPartnerListPanel();
    void applyObjectNames();
    void resetForNew();
    void applyColumnRules();
    QString viewNumber() const;
    void queryAuditedWithoutPartner();
    DataGrid* viewGrid() const;
    QString partnerSearch(const QLineEdit* e) const;
    QString partnerLike(const QString& alias, bool withNumber, bool filtered = true) const;
    QString partnerFilterKey() const;  // the partner of tab 3's combo, "" for all
    void addPartnerFilter(QVariantMap& params) const;
    QString partnerFilterOnly(const QString& alias) const;  // "1=1" or the combo's partner on alias
    bool save();
    // The goods name of the line grids (goods alias, lines alias) and ",<lines>.price*rate as sj"
    // where the kind has a discount rate.
    QString lineGoodsColumns(const QString& goods, const QString& lines) const;
    QString discountedPrice(const QString& lines) const;
    QString printBaseFor(bool cost) const;
    Report documentReportFor(bool cost) const;
    void listPrintAudited();
    DataQuery* lineQ() const;
    DataQuery* partnerQ() const;
    QString allPartnersText() const { return QStringLiteral("全部") + m_shape.partner.caption; }
    QString currentPartnersText() const { return QStringLiteral("当前") + m_shape.partner.caption; }
    bool m_inChild = false;
    bool m_dateFilling = false;
    QString m_ghsPanelTarget;  // which search field the list panel fills: "tGhsName" / "tGhsname3"

protected:
    void done(int r) override;
};
