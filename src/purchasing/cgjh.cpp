#include "purchasing/cgjh.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "books/docengine.h"
#include "documents/docprint.h"
#include "documents/doclayouts.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/numberedit.h"
#include "books/balances.h"
#include "core/prompts.h"
#include "core/report.h"
#include "core/uikit.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_modi.h"
#include "masterdata/goodsops.h"
#include "purchasing/cgjh_add.h"
#include "purchasing/cgjh_goods_add.h"
#include "purchasing/cgjh_sele.h"
#include "core/docui.h"
#include "security/rights.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSuppliers = QStringLiteral("select * from jxc_ghsxx where ghs_forbid=0 order by id");
const QString kAllSuppliers = QStringLiteral("全部供货商");
const QString kCurrentSuppliers = QStringLiteral("当前供货商");

DataQuery* Q(const char* name) { return F_DataModule->query(QString::fromLatin1(name)); }

QToolButton* smallButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("…"));
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

DataGrid* grid(QWidget* parent, const char* name, const char* queryName, const QList<GridColumn>& cols,
               const QStringList& sums = {}) {
    auto* g = new DataGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setQuickFilterVisible(false);
    g->setQuery(Q(queryName));  // a model of its own: several grids show the same query
    g->setColumns(cols);
    g->setSumColumns(sums);
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The rows keep the order of the statement until the operator sorts by a column.
    g->view()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    return g;
}

using F = GridFormat;

QString trimmed(const QLineEdit* e) { return e->text().trimmed(); }

// The supplier search text: the two fixed texts mean every supplier.
QString supplierSearch(const QLineEdit* e) {
    QString s = trimmed(e);
    if (s == kAllSuppliers || s == kCurrentSuppliers) s.clear();
    return safeSqlText(s);
}

double editNumber(const QLineEdit* e) { return fieldNumber(e->text()); }

QString moneyEditText(double v) { return QString::number(roundHalfAway(v, qBound(0, G.cs_xsws, 6)), 'f', qBound(0, G.cs_xsws, 6)); }

void reopen(DataQuery* q) {
    if (q->isOpen()) q->open();
}

}  // namespace

std::function<QDialog*()> TF_Cgjh::importDialogHook;
std::function<QDialog*()> TF_Cgjh::auditDialogHook;

TF_Cgjh::TF_Cgjh(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Cgjh"));
    setWindowTitle(QStringLiteral("采购入库"));
    setFixedSize(974, 568);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    lay->addWidget(cxPageControl1);
    cxTabSheet1 = new QWidget;
    cxTabSheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    cxTabSheet2 = new QWidget;
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    cxTabSheet3 = new QWidget;
    cxTabSheet3->setObjectName(QStringLiteral("cxTabSheet3"));
    cxPageControl1->addTab(cxTabSheet1, QStringLiteral("采购入库"));
    cxPageControl1->addTab(cxTabSheet2, QStringLiteral("待审核采购单"));
    cxPageControl1->addTab(cxTabSheet3, QStringLiteral("采购入库查询"));
    buildEntryTab();
    buildPendingTab();
    buildQueryTab();
    buildSupplierListPanel();

    connect(cxPageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (m_dateFilling) return;
        QWidget* w = cxPageControl1->currentWidget();
        if (w == cxTabSheet2) guarded([this] { enterPendingTab(); });
        else if (w == cxTabSheet3) guarded([this] { enterQueryTab(); });
    });

    for (int key : {Qt::Key_F2, Qt::Key_F5, Qt::Key_F9, Qt::Key_Escape}) {
        auto* sc = new QShortcut(QKeySequence(key), this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, [this, key] { handleKey(key); });
    }
}

// ---------------------------------------------------------------------------------------------
// Building

void TF_Cgjh::buildEntryTab() {
    QWidget* t = cxTabSheet1;
    auto* v = new QVBoxLayout(t);
    v->setContentsMargins(6, 6, 6, 6);

    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("采购入库"), t);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;color:#1f4e79;"));
    top->addWidget(title);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("单号"), t));
    jsn = new QLabel(t);
    jsn->setObjectName(QStringLiteral("jsn"));
    jsn->setStyleSheet(QStringLiteral("color:red;font-weight:bold;font-size:14px;"));
    jsn->setMinimumWidth(160);
    top->addWidget(jsn);
    v->addLayout(top);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("供货商："), t));
    tghs = edit(t, "tghs", 32);
    tghs->setToolTip(QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询"));
    tghs->setPlaceholderText(tghs->toolTip());
    tghs->setMinimumWidth(300);
    refuseSearchCharacters(tghs);
    row->addWidget(tghs);
    btnSeleGhs = smallButton(t, "btnSeleGhs");
    row->addWidget(btnSeleGhs);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("入库日期："), t));
    dateCg = dateEdit(t, "dateCg");
    row->addWidget(dateCg);
    v->addLayout(row);

    auto* buttons = new QHBoxLayout;
    btnAddOld = namedButton(t, "btnAddOld", QStringLiteral("老商品添加(F2)"));
    btnAddNew = namedButton(t, "btnAddNew", QStringLiteral("新商品添加(F9)"));
    btnInOut = namedButton(t, "btnInOut", QStringLiteral("单据导入"));
    btnInOut->setToolTip(QStringLiteral("模板中标题为红色的列,要求必须输入！"));
    btnModi = namedButton(t, "btnModi", QStringLiteral("修改"));
    btnDel = namedButton(t, "btnDel", QStringLiteral("删除"));
    btnPrin = new QToolButton(t);
    btnPrin->setObjectName(QStringLiteral("btnPrin"));
    btnPrin->setText(QStringLiteral("打印"));
    btnPrin->setPopupMode(QToolButton::InstantPopup);
    auto* prinMenu = new QMenu(btnPrin);
    btnPrin_W = prinMenu->addAction(QStringLiteral("打印单据(&W)"));
    btnPrin_W->setObjectName(QStringLiteral("btnPrin_W"));
    btnPrin_X = prinMenu->addAction(QStringLiteral("预览单据(&X)"));
    btnPrin_X->setObjectName(QStringLiteral("btnPrin_X"));
    btnPrin->setMenu(prinMenu);
    for (QWidget* w : {static_cast<QWidget*>(btnAddOld), static_cast<QWidget*>(btnAddNew),
                       static_cast<QWidget*>(btnInOut), static_cast<QWidget*>(btnModi),
                       static_cast<QWidget*>(btnDel), static_cast<QWidget*>(btnPrin)})
        buttons->addWidget(w);
    buttons->addStretch();
    v->addLayout(buttons);

    cxGridView = grid(t, "cxGridView", "Q_Jhsp",
                      {{"g_name", "商品名称", F::Text, 200}, {"dw_name", "单位", F::Text, 60},
                       {"gg_name", "规格型号", F::Text, 120}, {"color_name", "颜色", F::Text, 70},
                       {"jh_dj", "单价", F::Money, 90}, {"jh_sl", "数量", F::Quantity, 80},
                       {"jh_zje", "总金额", F::Money, 100}, {"t_ph", "备注", F::Text, 150}},
                      {"jh_sl", "jh_zje"});
    v->addWidget(cxGridView, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("应付金额："), t));
    tyfje = edit(t, "tyfje");
    tyfje->setReadOnly(true);
    tyfje->setAlignment(Qt::AlignRight);
    tyfje->setFixedWidth(110);
    bottom->addWidget(tyfje);
    bottom->addWidget(new QLabel(QStringLiteral("实付金额："), t));
    tsfje = edit(t, "tsfje", 16);
    tsfje->setAlignment(Qt::AlignRight);
    setNumberValidator(tsfje, 6);
    tsfje->setFixedWidth(110);
    bottom->addWidget(tsfje);
    comJsfs = new QComboBox(t);
    comJsfs->setObjectName(QStringLiteral("comJsfs"));
    bottom->addWidget(comJsfs);
    bottom->addWidget(new QLabel(QStringLiteral("备         注："), t));
    tnote = edit(t, "tnote", 100);
    refuseSearchCharacters(tnote);
    bottom->addWidget(tnote, 1);
    btnOK = namedButton(t, "btnOK", QStringLiteral("保存(F5)"));
    btnCancel = namedButton(t, "btnCancel", QStringLiteral("退出(Esc)"));
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    v->addLayout(bottom);

    // Barcode panel, floating over the lines.
    auto* tm = new FloatingPanel(t);
    RzPanel_Tm = tm;
    RzPanel_Tm->setObjectName(QStringLiteral("RzPanel_Tm"));
    auto* tmLay = new QHBoxLayout(RzPanel_Tm);
    tmLay->setContentsMargins(6, 4, 4, 4);
    tmLay->addWidget(new QLabel(QStringLiteral("条码："), RzPanel_Tm));
    tSptm = edit(RzPanel_Tm, "tSptm", 32);
    tSptm->setFixedWidth(170);
    tmLay->addWidget(tSptm);
    auto* tmClose = new QToolButton(RzPanel_Tm);
    tmClose->setObjectName(QStringLiteral("btnTmClose"));
    tmClose->setText(QStringLiteral("×"));
    tmClose->setAutoRaise(true);
    tmLay->addWidget(tmClose);
    RzPanel_Tm->setStyleSheet(QStringLiteral("#RzPanel_Tm{background:#fff8dc;border:1px solid #c8a000;}"));
    RzPanel_Tm->setGeometry(700, 420, 250, 36);

    // Supplier panel over the tab.
    RzPanelGhs = new QFrame(t);
    RzPanelGhs->setObjectName(QStringLiteral("RzPanelGhs"));
    RzPanelGhs->setFrameShape(QFrame::StyledPanel);
    RzPanelGhs->setAutoFillBackground(true);
    auto* gv = new QVBoxLayout(RzPanelGhs);
    cxGridGhsView = grid(RzPanelGhs, "cxGridGhsView", "Q_Ghsxx",
                         {{"ghs_name", "供货商名称", F::Text, 200}, {"ghs_lxr", "联系人", F::Text, 90},
                          {"ghs_tele", "联系电话", F::Text, 120}, {"ghs_address", "联系地址", F::Text, 220},
                          {"gt_name", "供货商类型", F::Text, 100}});
    gv->addWidget(cxGridGhsView, 1);
    auto* gb = new QHBoxLayout;
    gb->addWidget(new QLabel(QStringLiteral("查找供货商(F2)："), RzPanelGhs));
    tkey = edit(RzPanelGhs, "tkey", 32);
    tkey->setToolTip(QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询"));
    refuseSearchCharacters(tkey);
    gb->addWidget(tkey, 1);
    btnGhsAdd = namedButton(RzPanelGhs, "btnGhsAdd", QStringLiteral("添加供货商(F8)"));
    btnGhsModi = namedButton(RzPanelGhs, "btnGhsModi", QStringLiteral("修改(F9)"));
    btnGhsOK = namedButton(RzPanelGhs, "btnGhsOK", QStringLiteral("确定(F5)"));
    btnGhsExit = namedButton(RzPanelGhs, "btnGhsExit", QStringLiteral("退出(Esc)"));
    for (QPushButton* b : {btnGhsAdd, btnGhsModi, btnGhsOK, btnGhsExit}) gb->addWidget(b);
    gv->addLayout(gb);
    RzPanelGhs->setGeometry(10, 60, 930, 380);
    RzPanelGhs->hide();

    // Context menu of the lines.
    menuLines = new QMenu(this);
    menuLines->setObjectName(QStringLiteral("PopupMenu1"));
    menuLines->addAction(QStringLiteral("新增商品(&U)"), this, [this] { btnAddOldClick(); });
    menuLinesModi = menuLines->addAction(QStringLiteral("修改商品(&V)"), this, [this] { btnModiClick(); });
    menuLinesDel = menuLines->addAction(QStringLiteral("删除商品(&W)"), this, [this] { btnDelClick(); });
    menuBarcode = menuLines->addAction(QStringLiteral("隐藏条码输入面板(&Z)"), this, [this] { toggleBarcodePanel(); });
    connect(cxGridView->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const bool rows = newDocumentHasLines();
        menuLinesModi->setEnabled(rows);
        menuLinesDel->setEnabled(rows);
        menuBarcode->setText(!RzPanel_Tm->isHidden() ? QStringLiteral("隐藏条码输入面板(&Z)")
                                                     : QStringLiteral("显示条码输入面板(&Z)"));
        menuLines->popup(cxGridView->view()->viewport()->mapToGlobal(p));
    });

    connect(tghs, &QLineEdit::textEdited, this, [this] { guarded([this] { tghsKeyUp(); }); });
    connect(btnSeleGhs, &QToolButton::clicked, this, [this] { guarded([this] { btnSeleGhsClick(); }); });
    connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
    connect(btnAddOld, &QPushButton::clicked, this, [this] { guarded([this] { btnAddOldClick(); }); });
    connect(btnAddNew, &QPushButton::clicked, this, [this] { guarded([this] { btnAddNewClick(); }); });
    connect(btnInOut, &QPushButton::clicked, this, [this] { guarded([this] { btnInOutClick(); }); });
    connect(btnModi, &QPushButton::clicked, this, [this] { guarded([this] { btnModiClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guarded([this] { btnDelClick(); }); });
    connect(btnPrin_W, &QAction::triggered, this, [this] { guarded([this] { btnPrin_WClick(); }); });
    connect(btnPrin_X, &QAction::triggered, this, [this] { guarded([this] { btnPrin_XClick(); }); });
    connect(tSptm, &QLineEdit::returnPressed, this, [this] { guarded([this] { tSptmKeyPress(); }); });
    connect(tmClose, &QToolButton::clicked, RzPanel_Tm, &QWidget::hide);
    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(cxGridView, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btnModiClick(); }); });
    connect(tkey, &QLineEdit::textChanged, this, [this] { guarded([this] { tkeyChange(); }); });
    connect(btnGhsAdd, &QPushButton::clicked, this, [this] { guarded([this] { btnGhsAddClick(); }); });
    connect(btnGhsModi, &QPushButton::clicked, this, [this] { guarded([this] { btnGhsModiClick(); }); });
    connect(btnGhsOK, &QPushButton::clicked, this, [this] { guarded([this] { btnGhsOKClick(); }); });
    connect(btnGhsExit, &QPushButton::clicked, this, [this] { btnGhsExitClick(); });
    connect(cxGridGhsView, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btnGhsOKClick(); }); });
}

void TF_Cgjh::buildPendingTab() {
    QWidget* t = cxTabSheet2;
    auto* v = new QVBoxLayout(t);
    v->setContentsMargins(6, 6, 6, 6);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("请输入单据相关信息进行查询："), t));
    tchkKey = edit(t, "tchkKey", 32);
    refuseSearchCharacters(tchkKey);
    row->addWidget(tchkKey);
    row->addWidget(new QLabel(QStringLiteral("供货商名称："), t));
    tGhsName = edit(t, "tGhsName", 32);
    refuseSearchCharacters(tGhsName);
    row->addWidget(tGhsName);
    btnSearchGhs = smallButton(t, "btnSearchGhs");
    row->addWidget(btnSearchGhs);
    btnSearch2 = namedButton(t, "btnSearch2", QStringLiteral("查询(F2)"));
    row->addWidget(btnSearch2);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("供货商："), t));
    ghsname = new QLabel(t);
    ghsname->setObjectName(QStringLiteral("ghsname"));
    ghsname->setStyleSheet(QStringLiteral("color:#1f4e79;font-weight:bold;"));
    row->addWidget(ghsname, 1);
    v->addLayout(row);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    cxGrid2View = grid(t, "cxGrid2View", "Q_Shdj",
                       {{"gl_djh", "单据号", F::Text, 140}, {"j_jhrq", "开单日期", F::Text, 85},
                        {"j_yfje", "应付金额", F::Money, 90}, {"j_sfje", "实付金额", F::Money, 90},
                        {"wfje", "未付金额", F::Money, 90}, {"ghs_name", "供货商", F::Text, 130},
                        {"a_name", "操作员", F::Text, 70}, {"j_note", "备注", F::Text, 120}},
                       {"j_yfje", "j_sfje", "wfje"});
    left->addWidget(cxGrid2View, 3);
    auto* lb = new QHBoxLayout;
    btnAdd = namedButton(t, "btnAdd", QStringLiteral("新增商品"));
    btnTab2Modi = namedButton(t, "btnTab2Modi", QStringLiteral("修改商品"));
    btnDele = namedButton(t, "btnDele", QStringLiteral("删除商品"));
    lb->addWidget(btnAdd);
    lb->addWidget(btnTab2Modi);
    lb->addWidget(btnDele);
    lb->addStretch();
    left->addLayout(lb);
    cxGrid3View = grid(t, "cxGrid3View", "Q_Shsp",
                       {{"gl_djh", "单据号", F::Text, 130}, {"g_sn", "商品编号", F::Text, 90},
                        {"g_name", "商品名称", F::Text, 150}, {"gg_name", "规格型号", F::Text, 90},
                        {"color_name", "颜色", F::Text, 60}, {"dw_name", "单位", F::Text, 50},
                        {"jh_dj", "单价", F::Money, 80}, {"jh_sl", "数量", F::Quantity, 70},
                        {"jh_zje", "总金额", F::Money, 90}, {"t_ph", "备注", F::Text, 100}},
                       {"jh_sl", "jh_zje"});
    left->addWidget(cxGrid3View, 2);
    body->addLayout(left, 1);

    auto* side = new QGroupBox(QStringLiteral("说明："), t);
    side->setObjectName(QStringLiteral("RzGroupBox_Sm"));
    side->setFixedWidth(200);
    auto* sv = new QVBoxLayout(side);
    for (const QString& s : {QStringLiteral("“待审核”的采购单只有变成“已审核”状态后，"),
                             QStringLiteral("才能使库存量、账务等信息发生变化。“已审核”状态"),
                             QStringLiteral("的单据不允许再修改，“待审核”的允许修改。")}) {
        auto* l = new QLabel(s, side);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("color:#7a0000;"));
        sv->addWidget(l);
    }
    sv->addStretch();
    btn_ChaKan = namedButton(side, "btn_ChaKan", QStringLiteral("查看单据"));
    btn_Dele = namedButton(side, "btn_Dele", QStringLiteral("删除单据"));
    btn_Prin = namedButton(side, "btn_Prin", QStringLiteral("打印"));
    btn_Export = namedButton(side, "btn_Export", QStringLiteral("导出"));
    btn_Check = namedButton(side, "btn_Check", QStringLiteral("审核数据"));
    btn_Exit = namedButton(side, "btn_Exit", QStringLiteral("退出"));
    for (QPushButton* b : {btn_ChaKan, btn_Dele, btn_Prin, btn_Export, btn_Check, btn_Exit}) sv->addWidget(b);
    body->addWidget(side);
    v->addLayout(body, 1);

    menuPending = new QMenu(this);
    menuPending->setObjectName(QStringLiteral("PopupMenu2"));
    menuPending->addAction(QStringLiteral("单据审核(&W)"), this, [this] { guarded([this] { menuCheckOneClick(); }); });
    menuPending->addAction(QStringLiteral("查看单据(&X)"), this, [this] { guarded([this] { btn_ChaKanClick(); }); });
    menuPending->addAction(QStringLiteral("删除单据(&Y)"), this, [this] { guarded([this] { btn_DeleClick(); }); });
    menuPending->addAction(QStringLiteral("导出Excel表(&E)"), this, [this] { guarded([this] { btn_ExportClick(); }); });
    menuPending->addAction(QStringLiteral("打印(&Z)"), this, [this] { guarded([this] { btn_PrinClick(); }); });
    connect(cxGrid2View->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        menuPending->popup(cxGrid2View->view()->viewport()->mapToGlobal(p));
    });
    menuPendingLines = new QMenu(this);
    menuPendingLines->setObjectName(QStringLiteral("PopupMenu3"));
    QAction* a1 = menuPendingLines->addAction(QStringLiteral("增加商品(&X)"), this, [this] { guarded([this] { btnAddClick(); }); });
    QAction* a2 = menuPendingLines->addAction(QStringLiteral("修改商品(&Y)"), this, [this] { guarded([this] { btnTab2ModiClick(); }); });
    QAction* a3 = menuPendingLines->addAction(QStringLiteral("删除商品 (&Z)"), this, [this] { guarded([this] { btnDeleClick(); }); });
    connect(cxGrid3View->view(), &QWidget::customContextMenuRequested, this, [this, a1, a2, a3](const QPoint& p) {
        for (QAction* a : {a1, a2, a3}) a->setEnabled(btnAdd->isEnabled());
        menuPendingLines->popup(cxGrid3View->view()->viewport()->mapToGlobal(p));
    });

    connect(btnSearch2, &QPushButton::clicked, this, [this] { guarded([this] { btnSearch2Click(); }); });
    connect(btnSearchGhs, &QToolButton::clicked, this, [this] { btnSearchGhsClick(); });
    connect(tGhsName, &QLineEdit::textEdited, this, [this] { guarded([this] { tGhsNameChange(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { guarded([this] { btnAddClick(); }); });
    connect(btnTab2Modi, &QPushButton::clicked, this, [this] { guarded([this] { btnTab2ModiClick(); }); });
    connect(btnDele, &QPushButton::clicked, this, [this] { guarded([this] { btnDeleClick(); }); });
    connect(btn_ChaKan, &QPushButton::clicked, this, [this] { guarded([this] { btn_ChaKanClick(); }); });
    connect(btn_Dele, &QPushButton::clicked, this, [this] { guarded([this] { btn_DeleClick(); }); });
    connect(btn_Exit, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btn_Prin, &QPushButton::clicked, this, [this] { guarded([this] { btn_PrinClick(); }); });
    connect(btn_Check, &QPushButton::clicked, this, [this] { guarded([this] { btn_CheckClick(); }); });
    connect(btn_Export, &QPushButton::clicked, this, [this] { guarded([this] { btn_ExportClick(); }); });
    connect(cxGrid2View, &DataGrid::currentRowChanged, this, [this](int) { guarded([this] { setShspList(); }); });
    connect(cxGrid2View, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btn_ChaKanClick(); }); });
    connect(cxGrid3View, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btnTab2ModiClick(); }); });
}

void TF_Cgjh::buildQueryTab() {
    QWidget* t = cxTabSheet3;
    auto* v = new QVBoxLayout(t);
    v->setContentsMargins(6, 6, 6, 6);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("查询时间："), t));
    tdate1 = dateEdit(t, "tdate1");
    row->addWidget(tdate1);
    row->addWidget(new QLabel(QStringLiteral("至"), t));
    tdate2 = dateEdit(t, "tdate2");
    row->addWidget(tdate2);
    btnMenu = smallButton(t, "btnMenu");
    btnMenu->setText(QStringLiteral("▼"));
    row->addWidget(btnMenu);
    PopupMenu_Date = makePeriodMenu(this, [this](int i) { guarded([this, i] { setPeriod(i); }); });
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("供货商名称："), t));
    tGhsname3 = edit(t, "tGhsname3", 32);
    refuseSearchCharacters(tGhsname3);
    row->addWidget(tGhsname3);
    btnGhsSele = smallButton(t, "btnGhsSele");
    row->addWidget(btnGhsSele);
    btnSearch3 = namedButton(t, "btnSearch3", QStringLiteral("查询(F2)"));
    row->addWidget(btnSearch3);
    row->addSpacing(8);
    rDjb = new QRadioButton(QStringLiteral("单据表"), t);
    rDjb->setObjectName(QStringLiteral("rDjb"));
    rHzb = new QRadioButton(QStringLiteral("汇总表"), t);
    rHzb->setObjectName(QStringLiteral("rHzb"));
    rMxb = new QRadioButton(QStringLiteral("明细表"), t);
    rMxb->setObjectName(QStringLiteral("rMxb"));
    rDjb->setChecked(true);
    row->addWidget(rDjb);
    row->addWidget(rHzb);
    row->addWidget(rMxb);
    row->addStretch();
    v->addLayout(row);

    auto* brow = new QHBoxLayout;
    btn_Chakan3 = namedButton(t, "btn_Chakan3", QStringLiteral("查看单据"));
    btn_Prin3 = namedButton(t, "btn_Prin3", QStringLiteral("打印"));
    btn_Export3 = namedButton(t, "btn_Export3", QStringLiteral("导出"));
    btn_UnChk = namedButton(t, "btn_UnChk", QStringLiteral("取消审核"));
    btn_Exit3 = namedButton(t, "btn_Exit3", QStringLiteral("退出"));
    for (QPushButton* b : {btn_Chakan3, btn_Prin3, btn_Export3, btn_UnChk, btn_Exit3}) brow->addWidget(b);
    brow->addStretch();
    v->addLayout(brow);

    queryPanels = new QStackedWidget(t);
    queryPanels->setObjectName(QStringLiteral("queryPanels"));
    // 单据表
    auto* p1 = new QWidget;
    p1->setObjectName(QStringLiteral("RzPanel_Djb"));
    auto* p1v = new QVBoxLayout(p1);
    p1v->setContentsMargins(0, 0, 0, 0);
    cxGrid1View = grid(p1, "cxGrid1View", "Q_GhsDJ",
                       {{"ghs_name", "供货商名称", F::Text, 130}, {"rq", "日期", F::Text, 80},
                        {"djh", "单据号", F::Text, 130}, {"yfje", "应付金额", F::Money, 85},
                        {"sfje", "实付金额", F::Money, 85}, {"wfje", "欠款金额", F::Money, 85},
                        {"yhje", "优惠金额", F::Money, 85}, {"a_name", "操作员", F::Text, 60},
                        {"dnote", "备注", F::Text, 100}, {"j_checker", "审核人", F::Text, 60},
                        {"j_chkrq", "审核日期", F::Text, 80}},
                       {"yfje", "sfje", "wfje", "yhje"});
    p1v->addWidget(cxGrid1View, 3);
    auto* p1row = new QHBoxLayout;
    p1row->addWidget(new QLabel(QStringLiteral("单据的详细信息："), p1));
    Label6 = new QLabel(p1);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setStyleSheet(QStringLiteral("color:#1f4e79;font-weight:bold;"));
    p1row->addWidget(Label6, 1);
    p1v->addLayout(p1row);
    cxGrid11View = grid(p1, "cxGrid11View", "Q_GoodsList",
                        {{"g_sn", "商品编号", F::Text, 90}, {"g_name", "商品名称", F::Text, 160},
                         {"dw_name", "单位", F::Text, 50}, {"gl_dj", "单价", F::Money, 80},
                         {"sl", "数量", F::Quantity, 70}, {"zje", "总金额", F::Money, 90},
                         {"gg_name", "产品规格", F::Text, 100}, {"t_ph", "备注", F::Text, 120}},
                        {"sl", "zje"});
    p1v->addWidget(cxGrid11View, 2);
    queryPanels->addWidget(p1);
    // 汇总表
    auto* p2 = new QWidget;
    p2->setObjectName(QStringLiteral("RzPanel_Hzb"));
    auto* p2v = new QVBoxLayout(p2);
    p2v->setContentsMargins(0, 0, 0, 0);
    cxGrid21View = grid(p2, "cxGrid21View", "Q_GoodsHZ",
                        {{"g_sn", "商品编号", F::Text, 90}, {"g_name", "商品名称", F::Text, 160},
                         {"dw_name", "单位", F::Text, 50}, {"sl", "数量", F::Quantity, 70},
                         {"zje", "总金额", F::Money, 90}, {"g_kc", "库存数量", F::Quantity, 80},
                         {"gg_name", "规格型号", F::Text, 100}, {"color_name", "颜色", F::Text, 60},
                         {"g_bz", "备注", F::Text, 100}},
                        {"sl", "zje", "g_kc"});
    p2v->addWidget(cxGrid21View, 3);
    auto* p2row = new QHBoxLayout;
    p2row->addWidget(new QLabel(QStringLiteral("单据详细信息："), p2));
    gname = new QLabel(p2);
    gname->setObjectName(QStringLiteral("gname"));
    gname->setStyleSheet(QStringLiteral("color:#1f4e79;font-weight:bold;"));
    p2row->addWidget(gname, 1);
    p2v->addLayout(p2row);
    cxGrid22View = grid(p2, "cxGrid22View", "Q_GoodsList",
                        {{"ghs_name", "供货商名称", F::Text, 130}, {"gl_kdrq", "开单日期", F::Text, 80},
                         {"gl_djh", "单据号", F::Text, 130}, {"gl_dj", "单价", F::Money, 80},
                         {"gl_sl", "数量", F::Quantity, 70}, {"gl_zje", "总金额", F::Money, 90},
                         {"dw_name", "单位", F::Text, 50}, {"gg_name", "规格型号", F::Text, 90},
                         {"color_name", "颜色", F::Text, 60}, {"gl_checker", "审核人", F::Text, 60},
                         {"gl_chkrq", "审核日期", F::Text, 80}, {"t_ph", "备注", F::Text, 100}},
                        {"gl_sl", "gl_zje"});
    p2v->addWidget(cxGrid22View, 2);
    queryPanels->addWidget(p2);
    // 明细表
    auto* p3 = new QWidget;
    p3->setObjectName(QStringLiteral("RzPanel_Mxb"));
    auto* p3v = new QVBoxLayout(p3);
    p3v->setContentsMargins(0, 0, 0, 0);
    cxGrid35View = grid(p3, "cxGrid35View", "Q_GoodsList",
                        {{"gl_kdrq", "开单日期", F::Text, 80}, {"gl_djh", "单据号", F::Text, 130},
                         {"g_sn", "商品编号", F::Text, 90}, {"g_name", "商品名称", F::Text, 150},
                         {"gl_dj", "单价", F::Money, 80}, {"gl_sl", "数量", F::Quantity, 70},
                         {"gl_zje", "总金额", F::Money, 90}, {"dw_name", "单位", F::Text, 50},
                         {"gg_name", "规格型号", F::Text, 90}, {"ghs_name", "供货商名称", F::Text, 120},
                         {"gl_checker", "审核人", F::Text, 60}, {"gl_chkrq", "审核日期", F::Text, 80},
                         {"t_ph", "备注", F::Text, 100}},
                        {"gl_sl", "gl_zje"});
    p3v->addWidget(cxGrid35View);
    queryPanels->addWidget(p3);
    v->addWidget(queryPanels, 1);

    menuAudited = new QMenu(this);
    menuAudited->setObjectName(QStringLiteral("PopupMenu4"));
    menuAudited->addAction(QStringLiteral("查看单据(&Y)"), this, [this] { guarded([this] { btn_Chakan3Click(); }); });
    menuUnCheck = menuAudited->addAction(QStringLiteral("取消审核(&Z)"), this, [this] { guarded([this] { menuUnCheckOneClick(); }); });
    for (DataGrid* g : {cxGrid1View, cxGrid22View, cxGrid35View}) {
        connect(g->view(), &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) {
            menuAudited->popup(g->view()->viewport()->mapToGlobal(p));
        });
    }
    for (DataGrid* g : {cxGrid1View, cxGrid11View, cxGrid22View, cxGrid35View})
        connect(g, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btn_Chakan3Click(); }); });
    connect(cxGrid1View, &DataGrid::currentRowChanged, this, [this](int) { guarded([this] { setDjDetailList(); }); });
    connect(cxGrid21View, &DataGrid::currentRowChanged, this, [this](int) { guarded([this] { setGoodsList(); }); });

    connect(btnMenu, &QToolButton::clicked, this, [this] { btnMenuClick(); });
    connect(tGhsname3, &QLineEdit::textEdited, this, [this] { guarded([this] { tGhsname3Change(); }); });
    connect(btnGhsSele, &QToolButton::clicked, this, [this] { btnGhsSeleClick(); });
    connect(btnSearch3, &QPushButton::clicked, this, [this] { guarded([this] { btnSearch3Click(); }); });
    connect(rDjb, &QRadioButton::clicked, this, [this] { guarded([this] { rDjbClick(); }); });
    connect(rHzb, &QRadioButton::clicked, this, [this] { guarded([this] { rHzbClick(); }); });
    connect(rMxb, &QRadioButton::clicked, this, [this] { guarded([this] { rMxbClick(); }); });
    connect(btn_Chakan3, &QPushButton::clicked, this, [this] { guarded([this] { btn_Chakan3Click(); }); });
    connect(btn_Exit3, &QPushButton::clicked, this, [this] { btn_Exit3Click(); });
    connect(btn_Prin3, &QPushButton::clicked, this, [this] { guarded([this] { btn_Prin3Click(); }); });
    connect(btn_Export3, &QPushButton::clicked, this, [this] { guarded([this] { btn_Export3Click(); }); });
    connect(btn_UnChk, &QPushButton::clicked, this, [this] { guarded([this] { btn_UnChkClick(); }); });
}

void TF_Cgjh::buildSupplierListPanel() {
    RzPanel_Ghs2 = new QFrame(this);
    RzPanel_Ghs2->setObjectName(QStringLiteral("RzPanel_Ghs2"));
    RzPanel_Ghs2->setFrameShape(QFrame::StyledPanel);
    RzPanel_Ghs2->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(RzPanel_Ghs2);
    auto* row = new QHBoxLayout;
    chkGhsAll = new QCheckBox(QStringLiteral("查询全部供货商"), RzPanel_Ghs2);
    chkGhsAll->setObjectName(QStringLiteral("chkGhsAll"));
    chkGhsCurr = new QCheckBox(QStringLiteral("查询当前列表中的供货商"), RzPanel_Ghs2);
    chkGhsCurr->setObjectName(QStringLiteral("chkGhsCurr"));
    row->addWidget(chkGhsAll);
    row->addWidget(chkGhsCurr);
    row->addStretch();
    v->addLayout(row);
    cxGrid4View = grid(RzPanel_Ghs2, "cxGrid4View", "Q_Ghsxx",
                       {{"ghs_sn", "编号", F::Text, 70}, {"ghs_name", "供货商名称", F::Text, 180},
                        {"ghs_lxr", "联系人", F::Text, 80}, {"ghs_tele", "联系电话", F::Text, 110},
                        {"ghs_address", "联系地址", F::Text, 180}});
    v->addWidget(cxGrid4View, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnGhs2OK = namedButton(RzPanel_Ghs2, "btnGhs2OK", QStringLiteral("确定(F5)"));
    btnGhs2Exit = namedButton(RzPanel_Ghs2, "btnGhs2Exit", QStringLiteral("退出(Esc)"));
    b->addWidget(btnGhs2OK);
    b->addWidget(btnGhs2Exit);
    v->addLayout(b);
    RzPanel_Ghs2->setGeometry(250, 75, 660, 320);
    RzPanel_Ghs2->hide();
    connect(chkGhsAll, &QCheckBox::clicked, this, [this] { guarded([this] { chkGhsAllClick(); }); });
    connect(chkGhsCurr, &QCheckBox::clicked, this, [this] { guarded([this] { chkGhsCurrClick(); }); });
    connect(btnGhs2OK, &QPushButton::clicked, this, [this] { guarded([this] { btnGhs2OKClick(); }); });
    connect(btnGhs2Exit, &QPushButton::clicked, this, [this] { btnGhs2ExitClick(); });
    connect(cxGrid4View, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btnGhs2OKClick(); }); });
}

// ---------------------------------------------------------------------------------------------
// Activation

bool TF_Cgjh::costRight() const { return checkRight(QStringLiteral("qtcz"), 13); }

int TF_Cgjh::openChild(QDialog* w) {
    // The child's return is not a new opening of this window: the document in hand stays.
    return showChildForm(w, m_inChild);
}

void TF_Cgjh::FormActivate() {
    if (m_inChild) return;
    resetForNew();
}

void TF_Cgjh::resetForNew() {
    const QDate today = AppClock::now().date();
    m_dateFilling = true;
    struct Clear {
        bool& f;
        ~Clear() { f = false; }
    } clear{m_dateFilling};
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(today);
    G.PassDocKind.clear();
    G.PassCaller = QStringLiteral("cgjh");
    cxPageControl1->setCurrentIndex(0);

    const bool auditRight = checkRight(QStringLiteral("cggl"), 2);
    cxPageControl1->setTabVisible(1, auditRight);
    btn_UnChk->setEnabled(auditRight);
    menuUnCheck->setEnabled(auditRight);

    RzPanelGhs->hide();
    RzPanel_Ghs2->hide();
    btnModi->hide();
    btnDel->hide();
    btnPrin->hide();

    tghs->setText(getDefaultGhsName());
    G.PassGhsSn = getDefaultGhsSn();
    tnote->clear();
    RzPanel_Tm->show();
    RzPanel_Tm->raise();
    tSptm->setFocus();

    applyColumnRules();

    jsn->setText(getNewDjh(QStringLiteral("jxc_jhd"), QStringLiteral("gl_djh"), QStringLiteral("CJ")));
    openGridViewData(number());
    tyfje->setText(moneyEditText(0));
    tsfje->setText(moneyEditText(0));
    if (newDocumentHasLines()) {
        setLineButtons();
        updateBottomJe();
    }

    fillJsfsCombo(comJsfs, QStringLiteral("cg"));
    comJsfs->setCurrentIndex(qBound(0, G.setting(QStringLiteral("cs_activatets")).toInt(), comJsfs->count() - 1));
    dateCg->setDate(today);

    openQuery(Q("Q_Ghsxx"), kSuppliers);
    queryPending();

    const bool cost = costRight();
    tyfje->setVisible(cost);
    tsfje->setVisible(cost);
    btn_Prin3->setEnabled(cost);
}

void TF_Cgjh::applyColumnRules() {
    const bool colour = G.isOn(QStringLiteral("cs_ys"));
    const bool note = G.isOn(QStringLiteral("cs_possk"));
    const bool cost = costRight();
    for (DataGrid* g : {cxGridView, cxGrid3View, cxGrid21View, cxGrid22View}) g->setColumnHidden(QStringLiteral("color_name"), !colour);
    for (DataGrid* g : {cxGridView, cxGrid3View, cxGrid11View, cxGrid22View, cxGrid35View})
        g->setColumnHidden(QStringLiteral("t_ph"), !note);
    cxGridView->setColumnHidden(QStringLiteral("jh_dj"), !cost);
    cxGridView->setColumnHidden(QStringLiteral("jh_zje"), !cost);
    cxGrid3View->setColumnHidden(QStringLiteral("jh_dj"), !cost);
    cxGrid3View->setColumnHidden(QStringLiteral("jh_zje"), !cost);
    cxGrid11View->setColumnHidden(QStringLiteral("gl_dj"), !cost);
    cxGrid21View->setColumnHidden(QStringLiteral("zje"), !cost);
    for (DataGrid* g : {cxGrid22View, cxGrid35View}) {
        g->setColumnHidden(QStringLiteral("gl_dj"), !cost);
        g->setColumnHidden(QStringLiteral("gl_zje"), !cost);
    }
}

QString TF_Cgjh::number() const { return jsn->text(); }

bool TF_Cgjh::newDocumentHasLines() const {
    DataQuery* q = Q("Q_Jhsp");
    return q->isOpen() && !q->isEmpty();
}

void TF_Cgjh::setLineButtons() {
    const bool rows = newDocumentHasLines();
    btnModi->setVisible(rows);
    btnDel->setVisible(rows);
    btnPrin->setVisible(rows);
}

void TF_Cgjh::openGridViewData(const QString& djh) {
    openQuery(Q("Q_Jhsp"),
              QStringLiteral("select b.*,a.g_name,a.g_jm,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_kc,a.g_bz "
                             "from jxc_goods a,jxc_jhsp b where a.g_sn=b.g_sn and b.gl_djh=:n and b.a_name=:a "
                             "order by b.id"),
              {{QStringLiteral("n"), djh}, {QStringLiteral("a"), G.CurrentAdmin}});
}

void TF_Cgjh::updateBottomJe() {
    const double total = lineTotal(DocKindId::Cgjh, number(), false);
    tyfje->setText(moneyEditText(total));
    tsfje->setText(tyfje->text());
}

// ---------------------------------------------------------------------------------------------
// Supplier of the new document

void TF_Cgjh::ghsFilter(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        openQuery(Q("Q_Ghsxx"), kSuppliers);
        return;
    }
    openQuery(Q("Q_Ghsxx"),
              QStringLiteral("select * from jxc_ghsxx where ghs_forbid=0 and (ghs_name like :k escape '\\' or "
                             "ghs_jm like :k escape '\\' or ghs_sn like :k escape '\\' or ghs_tele like :k escape '\\' "
                             "or ghs_address like :k escape '\\') order by id"),
              {{QStringLiteral("k"), likeAnywhere(t)}});
}

void TF_Cgjh::filterGhs(const QString& text) {
    QString t = text.trimmed();
    if (t == kAllSuppliers || t == kCurrentSuppliers) t.clear();
    ghsFilter(t);
}

void TF_Cgjh::tghsKeyUp() {
    RzPanelGhs->show();
    RzPanelGhs->raise();
    ghsFilter(tghs->text());
}

void TF_Cgjh::btnSeleGhsClick() {
    tkey->clear();
    ghsFilter(QString());
    RzPanelGhs->show();
    RzPanelGhs->raise();
    tkey->setFocus();
}

void TF_Cgjh::tkeyChange() {
    if (!RzPanelGhs->isHidden()) ghsFilter(tkey->text());
}

void TF_Cgjh::btnGhsOKClick() {
    DataQuery* q = Q("Q_Ghsxx");
    if (!q->isOpen() || q->isEmpty() || q->recNo() < 0) return;
    tghs->setText(q->asString(QStringLiteral("ghs_name")));
    G.PassGhsSn = q->asString(QStringLiteral("ghs_sn"));
    RzPanelGhs->hide();
}

void TF_Cgjh::btnGhsExitClick() { RzPanelGhs->hide(); }

void TF_Cgjh::btnGhsAddClick() {
    openChild(form<TF_Ghsgl_Add>());
    openQuery(Q("Q_Ghsxx"), kSuppliers);
}

void TF_Cgjh::btnGhsModiClick() {
    DataQuery* q = Q("Q_Ghsxx");
    if (!q->isOpen() || q->isEmpty()) return;
    openChild(form<TF_Ghsgl_Modi>());
    openQuery(Q("Q_Ghsxx"), kSuppliers);
}

// ---------------------------------------------------------------------------------------------
// Lines of the new document

void TF_Cgjh::dateCgChange() {
    if (m_dateFilling) return;
    // A failed renumbering keeps the old number.
    try {
        const QString oldNumber = number();
        const QString newNumber = getNewDjhForDate(QStringLiteral("jxc_jhd"), QStringLiteral("gl_djh"),
                                                   QStringLiteral("CJ"), dateCg->date());
        if (newNumber == oldNumber) return;
        renumberLines(DocKindId::Cgjh, oldNumber, newNumber);
        jsn->setText(newNumber);
        openGridViewData(newNumber);
    } catch (const std::exception&) {
    }
}

void TF_Cgjh::tSptmKeyPress() {
    const QString code = tSptm->text().trimmed();
    if (code.isEmpty()) return;
    const QVariantMap p{{QStringLiteral("g"), code}};
    if (getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=:g"), p).isEmpty()) {
        msgInfo(QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
        return;
    }
    if (!getSqlValue(QStringLiteral("select g_sn from jxc_jhsp where g_sn=:g and gl_djh=:n"),
                     {{QStringLiteral("g"), code}, {QStringLiteral("n"), number()}})
             .isEmpty()) {
        msgInfo(QStringLiteral("该商品已加入，不能重复加入！"));
        return;
    }
    const double price = getSqlValue(QStringLiteral("select g_jj from jxc_goods where g_sn=:g"), p).toDouble();
    execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name) values (:n,:p,1,:p,:g,:a)"),
            {{QStringLiteral("n"), number()},
             {QStringLiteral("p"), roundStored(price)},
             {QStringLiteral("g"), code},
             {QStringLiteral("a"), G.CurrentAdmin}});
    openGridViewData(number());
    DataQuery* q = Q("Q_Jhsp");
    q->last();
    cxGridView->selectRow(q->recNo());
    setLineButtons();
    updateBottomJe();
    tSptm->clear();
}

void TF_Cgjh::toggleBarcodePanel() {
    RzPanel_Tm->setVisible(RzPanel_Tm->isHidden());
    if (!RzPanel_Tm->isHidden()) {
        RzPanel_Tm->raise();
        tSptm->setFocus();
    }
}

void TF_Cgjh::show_Add_Form() { openChild(form<TF_Cgjh_Add>()); }

void TF_Cgjh::btnAddOldClick() {
    G.PassCaller = QStringLiteral("cgjh");
    show_Add_Form();
    openGridViewData(number());
    setLineButtons();
    updateBottomJe();
}

void TF_Cgjh::btnAddNewClick() {
    G.PassDocKind.clear();
    openChild(form<TF_Cgjh_Goods_Add>());
    if (!G.PassDocKind.isEmpty()) {
        G.PassGoodsSn = G.PassDocKind;
        G.FormMode = QStringLiteral("cgjh_new");
        openChild(form<TF_Cgjh_Sele>());
        G.PassGoodsSn.clear();
        G.FormMode.clear();
    }
    openGridViewData(number());
    setLineButtons();
    updateBottomJe();
}

void TF_Cgjh::btnInOutClick() {
    // The document import (its own dialog) adds lines to this number; afterwards the totals follow.
    QDialog* w = importDialogHook ? importDialogHook() : nullptr;
    if (!w) {
        msgInfo(QStringLiteral("该功能尚未开放！"));
        return;
    }
    openChild(w);
    openGridViewData(number());
    setLineButtons();
    updateBottomJe();
}

void TF_Cgjh::btnModiClick() {
    if (!newDocumentHasLines()) return;
    DataQuery* q = Q("Q_Jhsp");
    G.FormMode = QStringLiteral("cgjh");
    G.PassGoodsSn = q->asString(QStringLiteral("g_sn"));
    openChild(form<TF_Cgjh_Sele>());
    G.FormMode.clear();
    G.PassGoodsSn.clear();
    updateBottomJe();
}

void TF_Cgjh::btnDelClick() {
    if (!newDocumentHasLines()) return;
    if (!msgConfirm(QStringLiteral("您确定要删除当前选中的商品吗！"))) return;
    DataQuery* q = Q("Q_Jhsp");
    const DocResult r = deleteLine(DocKindId::Cgjh, number(), q->value(QStringLiteral("id")).toLongLong());
    if (!r.ok) msgInfo(r.message);
    openGridViewData(number());
    setLineButtons();
    updateBottomJe();
}

// ---------------------------------------------------------------------------------------------
// Save

bool TF_Cgjh::save() {
    if (!newDocumentHasLines()) {
        msgInfo(QStringLiteral("单据中没有业务发生，不能保存！"));
        return false;
    }
    if (trimmed(tghs).isEmpty()) {
        msgInfo(QStringLiteral("请选择供货商！"));
        return false;
    }
    if (!msgConfirm(QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的采购单，可以在“待审核采\r\n\r\n"
                                   "购单”面板中，进行修改及审核操作！")))
        return false;
    const QString djh = number();
    const double payable = roundStored(editNumber(tyfje));
    const double paid = roundStored(editNumber(tsfje));
    const int settle = comJsfs->currentIndex();
    const QString method = G.setting(QStringLiteral("cs_xsjgts"));
    const QVariantMap fields{
        {QStringLiteral("ghs_sn"), G.PassGhsSn},
        {QStringLiteral("ck_sn"), QString()},
        {QStringLiteral("j_jhrq"), dateText(dateCg->date())},
        {QStringLiteral("j_yfje"), settle == 0 && method == QLatin1String("0") ? paid : payable},
        {QStringLiteral("j_sfje"), paid},
        {QStringLiteral("u_sn"), QString()},
        {QStringLiteral("j_note"), trimmed(tnote)},
        {QStringLiteral("j_yhje"), 0.0},
        {QStringLiteral("j_th"), 0},
        {QStringLiteral("j_jsfs"), settle},
    };
    const int lines = Q("Q_Jhsp")->recordCount();
    DbTransaction tx;
    const DocResult r = saveHeader(DocKindId::Cgjh, djh, fields, lines);
    if (!r.ok) {
        msgInfo(r.message);
        return false;
    }
    if (settle == 0 && payable != paid) addZeroLine(QStringLiteral("cg"), djh, payable, paid);
    tx.commit();
    resetForNew();
    return true;
}

void TF_Cgjh::btnOKClick() { save(); }

void TF_Cgjh::btnCancelClick() { done(QDialog::Rejected); }

void TF_Cgjh::done(int r) {
    bool ok = true;
    guarded([&] {
        if (!newDocumentHasLines()) return;
        switch (msgYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？"))) {
        case MessageSeam::Answer::Yes:
            // A save that did not go through keeps the window and its lines.
            ok = save();
            break;
        case MessageSeam::Answer::No:
            deleteUnsavedLines(DocKindId::Cgjh, number(), G.CurrentAdmin);
            openGridViewData(number());
            break;
        case MessageSeam::Answer::Cancel:
            ok = false;
            break;
        }
    });
    if (!ok) return;
    for (const char* n : {"Q_Ghsxx", "Q_Jhsp", "Q_GoodsPrin", "Q_Shdj", "Q_Shsp", "Q_GhsDJ", "Q_GoodsHZ", "Q_GoodsList"})
        Q(n)->close();
    QDialog::done(r);
}

// ---------------------------------------------------------------------------------------------
// Pending documents

void TF_Cgjh::queryPending() {
    const QString s = likeAnywhere(supplierSearch(tGhsName));
    const QString k = likeAnywhere(safeSqlText(trimmed(tchkKey)));
    openQuery(Q("Q_Shdj"),
              QStringLiteral("select a.*,b.ghs_name,a.j_yfje-a.j_sfje as wfje from jxc_jhd a,jxc_ghsxx b "
                             "where a.ghs_sn=b.ghs_sn and a.j_status=0 and (b.ghs_name like :s escape '\\' or "
                             "b.ghs_jm like :s escape '\\' or b.ghs_sn like :s escape '\\') and "
                             "(a.gl_djh like :k escape '\\' or a.j_note like :k escape '\\') order by a.id desc"),
              {{QStringLiteral("s"), s}, {QStringLiteral("k"), k}});
    setShspList();
}

void TF_Cgjh::setShspList() {
    ghsname->clear();
    DataQuery* d = Q("Q_Shdj");
    if (d->isOpen() && !d->isEmpty() && d->recNo() >= 0) {
        ghsname->setText(d->asString(QStringLiteral("ghs_name")));
        openQuery(Q("Q_Shsp"),
                  QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz "
                                 "from jxc_jhsp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=:n order by a.id"),
                  {{QStringLiteral("n"), d->asString(QStringLiteral("gl_djh"))}});
    } else {
        Q("Q_Shsp")->close();
    }
}

QString TF_Cgjh::selectedPendingNumber() const {
    DataQuery* d = Q("Q_Shdj");
    if (!d->isOpen() || d->isEmpty() || d->recNo() < 0) return {};
    return d->asString(QStringLiteral("gl_djh"));
}

void TF_Cgjh::enterPendingTab() {
    RzPanel_Ghs2->hide();
    tchkKey->clear();
    tGhsName->clear();
    queryPending();
    const bool rows = !selectedPendingNumber().isEmpty();
    for (QPushButton* b : {btnAdd, btnTab2Modi, btnDele}) b->setEnabled(rows);
}

void TF_Cgjh::btnSearch2Click() {
    RzPanel_Ghs2->hide();
    queryPending();
}

void TF_Cgjh::btnSearchGhsClick() {
    m_ghsPanelTarget = QStringLiteral("tGhsName");
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    guarded([this] { filterGhs(QString()); });
    RzPanel_Ghs2->show();
    RzPanel_Ghs2->raise();
}

void TF_Cgjh::tGhsNameChange() {
    m_ghsPanelTarget = QStringLiteral("tGhsName");
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    RzPanel_Ghs2->show();
    RzPanel_Ghs2->raise();
    filterGhs(tGhsName->text());
}

void TF_Cgjh::updateCheckShdjYfje() {
    const QString djh = selectedPendingNumber();
    if (djh.isEmpty()) return;
    DataQuery* d = Q("Q_Shdj");
    const int row = d->recNo();
    updatePendingTotal(DocKindId::Cgjh, djh);
    d->open();
    if (row >= 0 && row < d->recordCount()) {
        d->setRecNo(row);
        cxGrid2View->selectRow(row);
    }
}

void TF_Cgjh::btnAddClick() {
    if (selectedPendingNumber().isEmpty()) return;
    G.PassCaller = QStringLiteral("cgjh_wsh");
    show_Add_Form();
    G.PassCaller = QStringLiteral("cgjh");
    updateCheckShdjYfje();
    setShspList();
}

void TF_Cgjh::btnTab2ModiClick() {
    DataQuery* s = Q("Q_Shsp");
    if (!s->isOpen() || s->isEmpty()) return;
    G.PassCaller = QStringLiteral("cgjh_wsh");
    G.FormMode = QStringLiteral("cgjh_modish");
    G.PassGoodsSn = s->asString(QStringLiteral("g_sn"));
    openChild(form<TF_Cgjh_Sele>());
    G.FormMode.clear();
    G.PassGoodsSn.clear();
    G.PassCaller = QStringLiteral("cgjh");
    updateCheckShdjYfje();
    setShspList();
}

void TF_Cgjh::btnDeleClick() {
    DataQuery* s = Q("Q_Shsp");
    const QString djh = selectedPendingNumber();
    if (djh.isEmpty() || !s->isOpen() || s->isEmpty()) return;
    if (!msgConfirm(QStringLiteral("您确定要删除当前选中的商品吗！"))) return;
    bool headerGone = false;
    const DocResult r = deleteLine(DocKindId::Cgjh, djh, s->value(QStringLiteral("id")).toLongLong(), &headerGone);
    if (!r.ok) msgInfo(r.message);
    if (headerGone || !r.ok) {
        queryPending();
    } else {
        updateCheckShdjYfje();
        setShspList();
    }
}

void TF_Cgjh::btn_DeleClick() {
    const QString djh = selectedPendingNumber();
    if (!djh.isEmpty() && msgConfirm(QStringLiteral("您确定要删除“待审核”单据吗！"))) {
        const DocResult r = deleteDocument(DocKindId::Cgjh, djh);
        if (!r.ok) msgInfo(r.message);
    }
    queryPending();
}

bool TF_Cgjh::checkDj(const QString& djh) {
    const DocResult r = auditDocument(DocKindId::Cgjh, djh);
    if (!r.ok) msgInfo(r.message);
    return r.ok;
}

void TF_Cgjh::btn_CheckClick() {
    DataQuery* d = Q("Q_Shdj");
    if (!d->isOpen() || d->isEmpty()) return;
    if (!msgConfirm(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）"))) return;
    QStringList numbers;
    for (int i = 0; i < d->recordCount(); ++i) numbers << d->valueAt(i, QStringLiteral("gl_djh")).toString();
    // Each document is audited in its own transaction; a refused or failed one is reported and skipped.
    for (const QString& n : numbers) guarded([&] { checkDj(n); });
    queryPending();
}

void TF_Cgjh::menuCheckOneClick() {
    const QString djh = selectedPendingNumber();
    if (djh.isEmpty()) return;
    if (QDialog* w = auditDialogHook ? auditDialogHook() : nullptr) {
        openChild(w);
        delete w;
    } else if (msgConfirm(QStringLiteral("您确定要审核当前选中的单据吗！"))) {
        checkDj(djh);
    }
    queryPending();
}

void TF_Cgjh::btn_ExportClick() {
    DataQuery* d = Q("Q_Shdj");
    if (!d->isOpen() || d->isEmpty()) return;
    cxGrid2View->exportToExcel();
}

// ---------------------------------------------------------------------------------------------
// Audited documents

TF_Cgjh::View TF_Cgjh::currentView() const {
    if (rHzb->isChecked()) return View::Hzb;
    if (rMxb->isChecked()) return View::Mxb;
    return View::Djb;
}

void TF_Cgjh::enterQueryTab() {
    RzPanel_Ghs2->hide();
    tGhsname3->clear();
    rDjb->setChecked(true);
    rDjbClick();
}

void TF_Cgjh::btnMenuClick() { PopupMenu_Date->popup(btnMenu->mapToGlobal(QPoint(0, 26))); }

void TF_Cgjh::setPeriod(int item) {
    const auto range = periodDates(item, AppClock::now().date());
    tdate1->setDate(range.first);
    tdate2->setDate(range.second);
    queryAudited();
}

void TF_Cgjh::rDjbClick() {
    queryPanels->setCurrentIndex(0);
    queryAudited();
}
void TF_Cgjh::rHzbClick() {
    queryPanels->setCurrentIndex(1);
    queryAudited();
}
void TF_Cgjh::rMxbClick() {
    queryPanels->setCurrentIndex(2);
    queryAudited();
}

void TF_Cgjh::btnSearch3Click() { queryAudited(); }

void TF_Cgjh::queryAudited() {
    Label6->clear();
    RzPanel_Ghs2->hide();
    cxGrid1View->setFilterText(QString());
    const QString s = likeAnywhere(supplierSearch(tGhsname3));
    const QString d1 = dateText(tdate1->date());
    const QString d2 = dateText(tdate2->date()) + QStringLiteral(" 23:59:59");
    const QVariantMap p{{QStringLiteral("s"), s}, {QStringLiteral("d1"), d1}, {QStringLiteral("d2"), d2}};
    switch (currentView()) {
    case View::Djb:
        openQuery(Q("Q_GhsDJ"),
                  QStringLiteral("select a.gl_djh as djh,a.ghs_sn,a.j_jhrq as rq,a.j_yfje as yfje,a.j_sfje as sfje,"
                                 "(a.j_yfje-a.j_sfje) as wfje,a.j_yhje as yhje,'采购入库' as zflx,a.j_note as dnote,"
                                 "a.a_name,b.ghs_name,b.ghs_jm,'1' as dsort,a.j_checker,a.j_chkrq from jxc_jhd a,"
                                 "jxc_ghsxx b where a.ghs_sn=b.ghs_sn and a.j_status=1 and a.j_jhrq>=:d1 and "
                                 "a.j_jhrq<=:d2 and (b.ghs_sn like :s escape '\\' or b.ghs_name like :s escape '\\' or "
                                 "b.ghs_jm like :s escape '\\') order by a.j_jhrq desc,a.gl_djh desc"),
                  p);
        setDjDetailList();
        break;
    case View::Hzb:
        openQuery(Q("Q_GoodsHZ"),
                  QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,"
                                 "b.sl,b.zje from jxc_goods a,(select c.g_sn,sum(c.jh_sl) as sl,sum(c.jh_zje) as zje "
                                 "from jxc_jhsp c,jxc_jhd d,jxc_ghsxx e where c.gl_djh=d.gl_djh and d.j_status=1 and "
                                 "d.ghs_sn=e.ghs_sn and d.j_jhrq>=:d1 and d.j_jhrq<=:d2 and (e.ghs_sn like :s escape '\\' "
                                 "or e.ghs_name like :s escape '\\' or e.ghs_jm like :s escape '\\') group by c.g_sn) b "
                                 "where a.g_sn=b.g_sn order by a.g_sn"),
                  p);
        setGoodsList();
        break;
    case View::Mxb:
        openQuery(Q("Q_GoodsList"),
                  QStringLiteral("select a.* from jxc_goodslist a,jxc_ghsxx b where a.gl_flag='cj' and "
                                 "a.ghs_sn=b.ghs_sn and a.gl_djh<>'' and (b.ghs_sn like :s escape '\\' or "
                                 "b.ghs_name like :s escape '\\' or b.ghs_jm like :s escape '\\') and "
                                 "a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 order by a.id"),
                  p);
        break;
    }
}

void TF_Cgjh::setDjDetailList() {
    Label6->clear();
    DataQuery* d = Q("Q_GhsDJ");
    if (!d->isOpen() || d->isEmpty() || d->recNo() < 0) {
        if (currentView() == View::Djb) Q("Q_GoodsList")->close();
        return;
    }
    const QString djh = d->asString(QStringLiteral("djh"));
    Label6->setText(djh + QLatin1Char(' ') + d->asString(QStringLiteral("ghs_name")));
    openQuery(Q("Q_GoodsList"),
              QStringLiteral("select *,case when gl_flag='ct' then -1*gl_sl else gl_sl end as sl,"
                             "case when gl_flag='ct' then -1*gl_zje else gl_zje end as zje from jxc_goodslist "
                             "where gl_djh=:n order by id"),
              {{QStringLiteral("n"), djh}});
}

void TF_Cgjh::setGoodsList() {
    gname->clear();
    DataQuery* h = Q("Q_GoodsHZ");
    if (!h->isOpen() || h->isEmpty() || h->recNo() < 0) {
        Q("Q_GoodsList")->close();
        return;
    }
    const QString g = h->asString(QStringLiteral("g_sn"));
    gname->setText(h->asString(QStringLiteral("g_name")));
    openQuery(Q("Q_GoodsList"),
              QStringLiteral("select a.* from jxc_goodslist a,jxc_ghsxx b where a.ghs_sn=b.ghs_sn and "
                             "(a.gl_flag='cj' or a.gl_flag='ct') and a.g_sn=:g and (b.ghs_sn like :s escape '\\' or "
                             "b.ghs_name like :s escape '\\' or b.ghs_jm like :s escape '\\') and a.gl_kdrq>=:d1 and "
                             "a.gl_kdrq<=:d2 order by a.id"),
              {{QStringLiteral("g"), g},
               {QStringLiteral("s"), likeAnywhere(supplierSearch(tGhsname3))},
               {QStringLiteral("d1"), dateText(tdate1->date())},
               {QStringLiteral("d2"), dateText(tdate2->date()) + QStringLiteral(" 23:59:59")}});
}

DataGrid* TF_Cgjh::viewGrid() const {
    switch (currentView()) {
    case View::Hzb: return cxGrid22View;
    case View::Mxb: return cxGrid35View;
    case View::Djb: break;
    }
    return cxGrid1View;
}

QString TF_Cgjh::viewNumber() const {
    DataQuery* q = currentView() == View::Djb ? Q("Q_GhsDJ") : Q("Q_GoodsList");
    if (!q->isOpen() || q->isEmpty() || q->recNo() < 0) return {};
    return q->asString(currentView() == View::Djb ? QStringLiteral("djh") : QStringLiteral("gl_djh"));
}

void TF_Cgjh::btn_Chakan3Click() {
    const QString djh = viewNumber();
    if (djh.isEmpty() || !djh.startsWith(QLatin1String("CJ"))) return;
    printGoodsDetail(djh);
}

void TF_Cgjh::btn_ChaKanClick() {
    const QString djh = selectedPendingNumber();
    if (djh.isEmpty()) return;
    printGoodsDetail(djh);
}

bool TF_Cgjh::unCheck(const QString& djh) {
    const DocResult r = unauditDocument(DocKindId::Cgjh, djh);
    if (!r.ok) msgInfo(r.message);
    return r.ok;
}

void TF_Cgjh::btn_UnChkClick() {
    if (currentView() != View::Djb) {
        msgInfo(QStringLiteral("批量取消只能在单据表进行！\r\n\r\n（如需取消审核某个单据，请按右键！）"));
        return;
    }
    DataQuery* d = Q("Q_GhsDJ");
    if (!d->isOpen() || d->isEmpty()) return;
    if (!msgConfirm(QStringLiteral("您的操作将取消当前所有已审核的单据，确认吗？\r\n\r\n（如需取消审核某个单据，请按右键！）")))
        return;
    QStringList numbers;
    for (int i = 0; i < d->recordCount(); ++i) numbers << d->valueAt(i, QStringLiteral("djh")).toString();
    for (const QString& n : numbers) guarded([&] { unCheck(n); });
    queryAudited();
}

void TF_Cgjh::menuUnCheckOneClick() {
    if (!menuUnCheck->isEnabled()) return;
    DataQuery* q = currentView() == View::Djb ? Q("Q_GhsDJ") : Q("Q_GoodsList");
    if (!q->isOpen() || q->isEmpty()) return;
    if (!msgConfirm(QStringLiteral("您确定要取消审核当前选中的单据吗！"))) return;
    const QString djh = viewNumber();
    if (djh.startsWith(QLatin1String("CJ"))) unCheck(djh);
    queryAudited();
}

void TF_Cgjh::btn_Export3Click() {
    DataGrid* g = currentView() == View::Hzb ? cxGrid21View : currentView() == View::Mxb ? cxGrid35View : cxGrid1View;
    DataQuery* q = g->query();
    if (!q || !q->isOpen() || q->isEmpty()) return;
    g->exportToExcel();
}

void TF_Cgjh::btn_Exit3Click() { btnCancelClick(); }

// ---------------------------------------------------------------------------------------------
// Supplier list panel

void TF_Cgjh::btnGhsSeleClick() {
    m_ghsPanelTarget = QStringLiteral("tGhsname3");
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    guarded([this] { filterGhs(QString()); });
    RzPanel_Ghs2->show();
    RzPanel_Ghs2->raise();
}

void TF_Cgjh::tGhsname3Change() {
    m_ghsPanelTarget = QStringLiteral("tGhsname3");
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    RzPanel_Ghs2->show();
    RzPanel_Ghs2->raise();
    filterGhs(tGhsname3->text());
}

void TF_Cgjh::chkGhsAllClick() {
    QLineEdit* field = m_ghsPanelTarget == QLatin1String("tGhsname3") ? tGhsname3 : tGhsName;
    field->setText(kAllSuppliers);
    RzPanel_Ghs2->hide();
    if (field == tGhsname3) queryAudited();
    else queryPending();
}

void TF_Cgjh::chkGhsCurrClick() {
    QLineEdit* field = m_ghsPanelTarget == QLatin1String("tGhsname3") ? tGhsname3 : tGhsName;
    field->setText(kCurrentSuppliers);
    RzPanel_Ghs2->hide();
    if (field == tGhsname3) queryAudited();
    else queryPending();
}

void TF_Cgjh::btnGhs2OKClick() {
    DataQuery* q = Q("Q_Ghsxx");
    if (!q->isOpen() || q->isEmpty() || q->recNo() < 0) return;
    QLineEdit* field = m_ghsPanelTarget == QLatin1String("tGhsname3") ? tGhsname3 : tGhsName;
    field->setText(q->asString(QStringLiteral("ghs_name")));
    RzPanel_Ghs2->hide();
    if (field == tGhsname3) queryAudited();
    else queryPending();
}

void TF_Cgjh::btnGhs2ExitClick() { RzPanel_Ghs2->hide(); }

// ---------------------------------------------------------------------------------------------
// Keys

bool TF_Cgjh::handleKey(int key) {
    QWidget* tab = cxPageControl1->currentWidget();
    bool handled = true;
    guarded([&] {
        switch (key) {
        case Qt::Key_F2:
            if (tab == cxTabSheet1) btnAddOldClick();
            else if (tab == cxTabSheet2) btnSearch2Click();
            else handled = false;
            break;
        case Qt::Key_F5:
            if (!RzPanelGhs->isHidden()) btnGhsOKClick();
            else if (!RzPanel_Ghs2->isHidden()) btnGhs2OKClick();
            else btnOKClick();
            break;
        case Qt::Key_F9:
            if (!RzPanelGhs->isHidden()) btnGhsModiClick();
            else btnAddNewClick();
            break;
        case Qt::Key_Escape:
            if (!RzPanelGhs->isHidden()) RzPanelGhs->hide();
            else if (!RzPanel_Ghs2->isHidden()) RzPanel_Ghs2->hide();
            else btnCancelClick();
            break;
        default: handled = false;
        }
    });
    return handled;
}

// ---------------------------------------------------------------------------------------------
// Printing

namespace {

Report receiptReport(bool cost) {
    return documentReport(DocKindId::Cgjh, cost ? QStringLiteral("cgjh") : QStringLiteral("cgjh2"), documentDefaultLayout(cost ? QStringLiteral("cgjh") : QStringLiteral("cgjh2")));
}

}  // namespace

void TF_Cgjh::setPrinPara(Report& r) {
    QVariantMap v = companyVariables();
    v.insert(QStringLiteral("ghsName"), trimmed(tghs));
    const QVariantMap pv = partnerVariables(DocPartner::Supplier, G.PassGhsSn);
    v.insert(QStringLiteral("ghsLxr"), pv.value(QStringLiteral("ghsLxr")));
    v.insert(QStringLiteral("ghsTele"), pv.value(QStringLiteral("ghsTele")));
    v.insert(QStringLiteral("ghsAddress"), pv.value(QStringLiteral("ghsAddress")));
    v.insert(QStringLiteral("jhDate"), dateText(dateCg->date()));
    v.insert(QStringLiteral("Note"), tnote->text());
    v.insert(QStringLiteral("yf"), moneyWords(editNumber(tyfje)));
    v.insert(QStringLiteral("sf"), moneyWords(editNumber(tsfje)));
    setReportVariables(r, v);
}

void TF_Cgjh::printDj(bool direct) {
    if (!newDocumentHasLines()) return;
    const QString djh = number();
    openQuery(Q("Q_GoodsPrin"),
              QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_jhsp a,jxc_goods b "
                             "where a.g_sn=b.g_sn and a.gl_djh=:n order by a.id"),
              {{QStringLiteral("n"), djh}});
    Report r = receiptReport(costRight());
    setPrinPara(r);
    outputReport(r, direct, this);
    if (direct) Q("Q_GoodsPrin")->close();
}

void TF_Cgjh::btnPrin_WClick() { printDj(true); }
void TF_Cgjh::btnPrin_XClick() { printDj(false); }

void TF_Cgjh::setPrinPara3(Report& r, const QString& djh) {
    r.clearVariables();
    setReportVariables(r, savedDocumentVariables(DocKindId::Cgjh, djh));
}

void TF_Cgjh::printGoodsDetail(const QString& djh) {
    const bool cost = costRight();
    printSavedDocument(DocKindId::Cgjh, djh, cost ? QStringLiteral("cgjh") : QStringLiteral("cgjh2"), documentDefaultLayout(cost ? QStringLiteral("cgjh") : QStringLiteral("cgjh2")),
                       false, this);
}

void TF_Cgjh::btn_PrinClick() {
    DataQuery* d = Q("Q_Shdj");
    if (!d->isOpen() || d->isEmpty()) return;
    ListReport l;
    l.title = QStringLiteral("采购审核单据清单");
    l.columns = {{"gl_djh", "单据号", 16}, {"j_jhrq", "开单日期", 10}, {"ghs_name", "供货商", 16},
                 {"j_yfje", "应付金额", 10, GridFormat::Money, true}, {"j_sfje", "实付金额", 10, GridFormat::Money, true},
                 {"a_name", "操作员", 8}, {"wfje", "未付金额", 10, GridFormat::Money, true}};
    previewListReport(l, d, this);
}

void TF_Cgjh::btn_Prin3Click() {
    if (!costRight()) return;
    const QString d1 = dateText(tdate1->date()), d2 = dateText(tdate2->date());
    ListReport l;
    switch (currentView()) {
    case View::Djb: {
        DataQuery* q = Q("Q_GhsDJ");
        if (!q->isOpen() || q->isEmpty()) return;
        l.title = QStringLiteral("供货商") + QStringLiteral("采购业务单据表");
        l.periodLine = QStringLiteral("统计日期：%1 至 %2").arg(d1, d2);
        l.columns = {{"rq", "日期", 10}, {"ghs_name", "供货商名称", 16}, {"djh", "单据号", 16}, {"zflx", "类型", 8},
                     {"yfje", "应付金额", 10, GridFormat::Money}, {"sfje", "实付金额", 10, GridFormat::Money},
                     {"a_name", "操作员", 8}, {"dnote", "备注", 12}};
        l.sumRow = false;
        l.footerLines = {QStringLiteral("应付合计金额：{{sum:yfje|money}}"), QStringLiteral("实付合计金额：{{sum:sfje|money}}"),
                         QStringLiteral("欠款合计金额：{{sum:wfje|money}}")};
        // Only the rows the grid shows.
        QVector<int> rows;
        for (int i = 0; i < cxGrid1View->shownRowCount(); ++i) rows << cxGrid1View->queryRowAt(i);
        previewListReport(l, q, this, &rows);
        return;
    }
    case View::Hzb: {
        DataQuery* q = Q("Q_GoodsHZ");
        if (!q->isOpen() || q->isEmpty()) return;
        l.title = QStringLiteral("商品采购进货汇总表");
        l.periodLine = QStringLiteral("查询日期：%1 至 %2").arg(d1, d2);
        l.printTimeCaption = QStringLiteral("打印日期：");
        l.columns = {{"g_sn", "商品编号", 12}, {"g_name", "商品名称", 18}, {"dw_name", "单位", 6},
                     {"sl", "数量", 10, GridFormat::Quantity, true}, {"zje", "总金额", 10, GridFormat::Money, true},
                     {"g_kc", "库存数量", 10, GridFormat::Quantity}, {"gg_name", "规格型号", 12}};
        l.recordCount = true;
        previewListReport(l, q, this);
        return;
    }
    case View::Mxb: {
        DataQuery* q = Q("Q_GoodsList");
        if (!q->isOpen() || q->isEmpty()) return;
        l.title = QStringLiteral("商品采购进货明细表");
        l.periodLine = QStringLiteral("查询日期：%1 至 %2").arg(d1, d2);
        l.printTimeCaption = QStringLiteral("打印日期：");
        l.columns = {{"gl_kdrq", "开单日期", 10}, {"gl_djh", "进货单号", 16}, {"g_name", "商品名称", 16},
                     {"gl_dj", "单价", 9, GridFormat::Money}, {"gl_sl", "数量", 9, GridFormat::Quantity, true},
                     {"gl_zje", "总金额", 10, GridFormat::Money, true}, {"dw_name", "单位", 6}, {"gg_name", "规格型号", 10}};
        l.recordCount = true;
        previewListReport(l, q, this);
        return;
    }
    }
}
