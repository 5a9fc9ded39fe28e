/*
 * Builds the two stock-flow statistic windows, the summary on Q_Jxchz and the detail on Q_Jxcmx,
 * on one JxcWindow base that owns the filter bar, the floating goods-class picker, the grid and
 * the print and export buttons. FormActivate resets the filters, loads Q_GClass5 into the class
 * tree, ticks 统计本期 and applies the cost right, then calls runQuery. runQuery collects a JxcFilter,
 * builds SQL and parameters with jxcSummarySql or jxcDetailSql, opens the named query and calls
 * the afterQuery hook. The summary adds a bar chart drawn from its rows, and the detail adds a
 * context menu that copies a document number. Each subclass supplies its grid columns and bands,
 * its cost-only columns and its print layout.
 */
#include "statistics/jxc.h"

#include "books/monthbalances.h"
#include "core/gridtips.h"
#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/report.h"
#include "core/uikit.h"
#include "documents/goodsclasstree.h"
#include "statistics/statchart.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace {
using F = GridFormat;
// Short lookup of a named query in the data module; Q_Jxchz, Q_Jxcmx and Q_GClass5 are all reached
// through it.
DataQuery* Q(const QString& name) { return F_DataModule->query(name); }

// Builds the landscape list layout that both print previews use, with the period line taken from
// the window's two date edits as formatted by dateText.
ListReport landscapeList(const QString& title, const StatWindow* w, const QList<ReportColumn>& columns) {
    ListReport l;
    l.title = title;
    l.periodLine = QStringLiteral("统计日期：%1 至 %2").arg(dateText(w->tdate1->date()), dateText(w->tdate2->date()));
    l.columns = columns;
    l.landscape = true;
    return l;
}
}  // namespace

// queryName names the query the grid shows and also picks runQuery's SQL builder and open mode:
// Q_Jxchz runs as the summary, and any other name runs as the detail. runText only labels
// btnSearch2.
JxcWindow::JxcWindow(const QString& formName, const QString& caption, const QString& queryName, const QString& runText,
                     QWidget* parent)
    : StatWindow(parent), m_queryName(queryName) {
    setObjectName(formName);
    setWindowTitle(caption);
    resize(1100, 640);
    btn_Prin = addButton(QStringLiteral("btn_Prin"), QStringLiteral("打印"), QStyle::SP_DialogSaveButton);
    btn_Export = addButton(QStringLiteral("btn_Export"), QStringLiteral("导出"), QStyle::SP_DriveFDIcon);
    btn_Exit = addButton(QStringLiteral("btn_Exit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    m_buttons->addStretch(1);

    addFilterLabel(QStringLiteral("商品类别："));
    tsplb = new QLineEdit(this);
    tsplb->setObjectName(QStringLiteral("tsplb"));
    // Read-only, so the class can be set only through the panel. The event filter installed next
    // turns a mouse press into tsplbClick.
    tsplb->setReadOnly(true);
    tsplb->setMaximumWidth(130);
    tsplb->installEventFilter(this);
    m_filter->addWidget(tsplb);
    addFilterLabel(QStringLiteral("商品相关信息："));
    // tKey and btnSearch2 belong to StatWindow; here they are only renamed, sized and placed in
    // this filter bar.
    tKey->setObjectName(QStringLiteral("tkey"));
    tKey->setMaximumWidth(150);
    m_filter->addWidget(tKey);
    chkBq = new QCheckBox(QStringLiteral("统计本期"), this);
    chkBq->setObjectName(QStringLiteral("chkBq"));
    m_filter->addWidget(chkBq);
    btnSearch2->setText(runText);
    m_filter->addWidget(btnSearch2);
    m_filter->addStretch(1);

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setQuickFilterVisible(false);
    // The grid shows the named query's rows. The subclass constructors add the columns and bands
    // after this constructor returns.
    cxGrid1->setQuery(Q(queryName));

    // The class picker floats over the window instead of sitting in a layout. tsplbClick places it
    // under tsplb each time it is shown, and it starts hidden.
    RzPanel_Class = new FloatingPanel(this);
    RzPanel_Class->setObjectName(QStringLiteral("RzPanel_Class"));
    RzPanel_Class->setStyleSheet(QStringLiteral("#RzPanel_Class{background:#f4f8fc;border:1px solid #6a8fb5;}"));
    auto* pv = new QVBoxLayout(RzPanel_Class);
    treeClass = new GoodsClassTree(RzPanel_Class);
    treeClass->setObjectName(QStringLiteral("treeClass"));
    pv->addWidget(treeClass, 1);
    auto* pb = new QHBoxLayout;
    pb->addStretch(1);
    btnClassOK = namedButton(RzPanel_Class, QStringLiteral("btnClassOK"), QStringLiteral("确定"));
    btnClassExit = namedButton(RzPanel_Class, QStringLiteral("btnClassExit"), QStringLiteral("退出"));
    pb->addWidget(btnClassOK);
    pb->addWidget(btnClassExit);
    pv->addLayout(pb);
    RzPanel_Class->hide();

    // Toggling 统计本期 reruns the query at once. FormActivate blocks this signal while it ticks the
    // box, so activation runs the query only once.
    connect(chkBq, &QCheckBox::toggled, this, [this] { btnSearch2Click(); });
    connect(btnClassOK, &QPushButton::clicked, this, &JxcWindow::btnClassOKClick);
    connect(btnClassExit, &QPushButton::clicked, this, &JxcWindow::btnClassExitClick);
    // A double click in the tree acts as 确定.
    connect(treeClass, &QTreeWidget::itemDoubleClicked, this, [this] { btnClassOKClick(); });
    connect(btn_Prin, &QPushButton::clicked, this, &JxcWindow::btn_PrinClick);
    connect(btn_Export, &QPushButton::clicked, this, &JxcWindow::btn_ExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Collects the current filter. d1, d2 and keyPattern come from StatWindow, and the class code
// comes from the last 确定 in the class panel; it is empty for every class.
JxcFilter JxcWindow::filter() const {
    JxcFilter f;
    f.d1 = d1();
    f.d2 = d2();
    f.keyPattern = keyPattern();
    f.classSn = m_classSn;
    f.periodOnly = chkBq->isChecked();
    return f;
}

void JxcWindow::FormActivate() {
    guarded([this] {
        tsplb->clear();
        tKey->clear();
        m_classSn.clear();
        resetPeriod();
        RzPanel_Class->hide();
        // Q_GClass5 is opened again on every activation, and the tree is rebuilt from it.
        openQuery(Q(QStringLiteral("Q_GClass5")), QStringLiteral("select * from jxc_goodsclass order by id"));
        treeClass->setClassQuery(Q(QStringLiteral("Q_GClass5")));
        treeClass->rebuild();
        treeClass->expandAll();
        // Selects the first item, the root that btnClassOKClick treats as every class, which
        // matches the cleared m_classSn.
        treeClass->selectNth(0);
        {
            const QSignalBlocker b(chkBq);
            chkBq->setChecked(true);
        }
        // Without the cost right, the cost columns are hidden and printing is disabled. The rows
        // are still queried.
        const bool cost = costRight();
        for (const QString& f : costColumns()) cxGrid1->setColumnHidden(f, !cost);
        btn_Prin->setEnabled(cost);
        runQuery();
    });
}

// Hides the class panel first, because a run can start from the panel's 确定 or from the filter bar
// while the panel is open.
void JxcWindow::runQuery() {
    RzPanel_Class->hide();
    QVariantMap params;
    JxcFilter f = filter();
    // Only the summary sets openingMonth and closingFromGoods, from prepareOpeningMonth(d1) and
    // ledgerEndsBy(d2). The detail SQL is built with both left at JxcFilter's defaults.
    if (m_queryName == QLatin1String("Q_Jxchz")) {
        f.openingMonth = prepareOpeningMonth(f.d1);
        f.closingFromGoods = ledgerEndsBy(f.d2);
    }
    const QString sql = m_queryName == QLatin1String("Q_Jxchz") ? jxcSummarySql(f, params) : jxcDetailSql(f, params);
    // The detail runs to a million rows over all time: shown from its first rows. The summary's chart
    // needs all of its rows at once.
    if (m_queryName == QLatin1String("Q_Jxchz")) openQuery(Q(m_queryName), sql, params);
    else openQueryProgressive(Q(m_queryName), sql, params);
    // afterQuery runs after either open mode; only the summary overrides it.
    afterQuery();
}

void JxcWindow::tsplbClick() {
    // Maps the point 2 pixels below tsplb's bottom-left corner into window coordinates, so the
    // panel opens just under the field.
    const QPoint at = tsplb->mapTo(this, QPoint(0, tsplb->height() + 2));
    // The panel is 260 wide and at most 340 tall, shortened to end 6 pixels above the window's
    // bottom edge. In a window 640 high, a panel top at 100 gives min(340, 534) = 340, and a top
    // at 400 gives 234.
    RzPanel_Class->setGeometry(at.x(), at.y(), 260, std::min(340, height() - at.y() - 6));
    RzPanel_Class->show();
    RzPanel_Class->raise();
}

void JxcWindow::btnClassOKClick() {
    guarded([this] {
        // Compares the current item with the first tree item. Choosing the root clears the class
        // filter and the field text instead of storing the root's code.
        const bool root = treeClass->currentItem() == treeClass->nthItem(0);
        m_classSn = root ? QString() : treeClass->selectedSn();
        tsplb->setText(root ? QString() : treeClass->selectedName());
        runQuery();
    });
}

void JxcWindow::btnClassExitClick() { RzPanel_Class->hide(); }

void JxcWindow::btn_PrinClick() {
    if (!requireCostRight()) return;
    guarded([this] {
        // An empty result opens no preview.
        if (Q(m_queryName)->isEmpty()) return;
        Report r;
        // The subclass fills in the list layout first; the orientation, data set and period
        // variables are then set on the same report.
        preparePrint(r);
        r.setOrientation(QPageLayout::Landscape);
        r.setDataSet(Q(m_queryName));
        setPeriodVariables(r);
        r.preview(this);
    });
}

void JxcWindow::btn_ExportClick() {
    // When the grid shows no row, nothing is exported.
    if (cxGrid1->shownRowCount() > 0) cxGrid1->exportToExcel();
}

bool JxcWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only a mouse press on tsplb opens the panel. Every event still goes on to StatWindow, so
    // nothing is swallowed here.
    if (watched == tsplb && event->type() == QEvent::MouseButtonPress) tsplbClick();
    return StatWindow::eventFilter(watched, event);
}

// ---- 进销存汇总表 ----------------------------------------------------------------------------------

TF_Jxchz::TF_Jxchz(QWidget* parent)
    : JxcWindow(QStringLiteral("F_Jxchz"), QStringLiteral("进销存汇总表"), QStringLiteral("Q_Jxchz"),
                QStringLiteral("汇总(F2)"), parent) {
    // The goods columns are followed by four 数量/金额 pairs with repeated headers; the bands set
    // below tell the pairs apart.
    cxGrid1->setColumns({{QStringLiteral("g_sn"), QStringLiteral("商品编号"), F::Text, 80},
                         {QStringLiteral("g_name"), QStringLiteral("商品名称"), F::Text, 130},
                         {QStringLiteral("dw_name"), QStringLiteral("单位"), F::Text, 40},
                         {QStringLiteral("gg_name"), QStringLiteral("规格型号"), F::Text, 70},
                         {QStringLiteral("color_name"), QStringLiteral("颜色"), F::Text, 50},
                         {QStringLiteral("gc_name"), QStringLiteral("类别名称"), F::Text, 80},
                         {QStringLiteral("gl_kc"), QStringLiteral("数量"), F::Quantity, 60},
                         {QStringLiteral("gl_kczje"), QStringLiteral("金额"), F::Money, 75},
                         {QStringLiteral("rksl"), QStringLiteral("数量"), F::Quantity, 60},
                         {QStringLiteral("rkzje"), QStringLiteral("金额"), F::Money, 75},
                         {QStringLiteral("cksl"), QStringLiteral("数量"), F::Quantity, 60},
                         {QStringLiteral("ckzje"), QStringLiteral("金额"), F::Money, 75},
                         {QStringLiteral("glkc"), QStringLiteral("数量"), F::Quantity, 60},
                         {QStringLiteral("glkczje"), QStringLiteral("金额"), F::Money, 75}});
    // color_name starts hidden but stays in the goods band.
    cxGrid1->setColumnHidden(QStringLiteral("color_name"), true);
    cxGrid1->setBands({{QStringLiteral("商品信息"), {"g_sn", "g_name", "dw_name", "gg_name", "color_name", "gc_name"}},
                       {QStringLiteral("上期结存"), {"gl_kc", "gl_kczje"}},
                       {QStringLiteral("本期入库"), {"rksl", "rkzje"}},
                       {QStringLiteral("本期出库"), {"cksl", "ckzje"}},
                       {QStringLiteral("期末存量"), {"glkc", "glkczje"}}});
    // Every quantity and money column in the four period bands is summed.
    cxGrid1->setSumColumns({"gl_kc", "gl_kczje", "rksl", "rkzje", "cksl", "ckzje", "glkc", "glkczje"});
    // The grid and the chart share a vertical splitter with roughly a 3:2 split of the height.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(cxGrid1);
    chart = new StatBarChart(QStringLiteral("本期出库最多的商品"), split);
    chart->setObjectName(QStringLiteral("chartTop"));
    split->addWidget(chart);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    m_main->addWidget(split, 1);
}

// These are hidden without the cost right: the incoming, outgoing and closing money. The
// brought-forward money gl_kczje stays visible.
QStringList TF_Jxchz::costColumns() const { return {"rkzje", "ckzje", "glkczje"}; }

void TF_Jxchz::afterQuery() {
    DataQuery* q = Q(QStringLiteral("Q_Jxchz"));
    // Row indices are sorted instead of the query, so the grid's order and cursor are left
    // untouched.
    QVector<int> rows(q->recordCount());
    std::iota(rows.begin(), rows.end(), 0);
    const int cs = q->fieldIndex(QStringLiteral("cksl")), sn = q->fieldIndex(QStringLiteral("g_sn"));
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const double x = q->valueAt(a, cs).toDouble(), y = q->valueAt(b, cs).toDouble();
        // Equal cksl values fall back to g_sn ascending. For example, rows (C, 5), (B, 9) and (A,
        // 9) rank as A, B, C.
        if (x != y) return x > y;
        return q->valueAt(a, sn).toString() < q->valueAt(b, sn).toString();
    });
    // Keeps at most ten rows: 25 rows give 10 bars, 4 rows give 4, and an empty result gives no
    // bars.
    rows.resize(std::min<qsizetype>(10, rows.size()));
    QStringList names;
    StatBarChart::Series in{QStringLiteral("本期入库"), {}}, out{QStringLiteral("本期出库"), {}};
    for (int r : rows) {
        // Bars are labelled by goods name, so two goods with the same name carry the same label.
        names << q->valueAt(r, QStringLiteral("g_name")).toString();
        in.values << q->valueAt(r, QStringLiteral("rksl")).toDouble();
        out.values << q->valueAt(r, cs).toDouble();
    }
    chart->setFigures(names, {in, out});
}

// Prints the grid's columns except color_name, with each band title folded into its column title.
// The trailing true is on exactly the eight columns the grid sums.
void TF_Jxchz::preparePrint(Report& report) const {
    report.setList(landscapeList(QStringLiteral("进销存汇总表"), this,
                                 {{QStringLiteral("gc_name"), QStringLiteral("商品类别"), 9},
                                  {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 9},
                                  {QStringLiteral("g_name"), QStringLiteral("商品名称"), 14},
                                  {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 8},
                                  {QStringLiteral("dw_name"), QStringLiteral("单位"), 4},
                                  // What the window shows: the balance brought forward too.
                                  {QStringLiteral("gl_kc"), QStringLiteral("上期结存数量"), 8, F::Quantity, true},
                                  {QStringLiteral("gl_kczje"), QStringLiteral("上期结存金额"), 9, F::Money, true},
                                  {QStringLiteral("rksl"), QStringLiteral("本期入库数量"), 8, F::Quantity, true},
                                  {QStringLiteral("rkzje"), QStringLiteral("本期入库金额"), 9, F::Money, true},
                                  {QStringLiteral("cksl"), QStringLiteral("本期出库数量"), 8, F::Quantity, true},
                                  {QStringLiteral("ckzje"), QStringLiteral("本期出库金额"), 9, F::Money, true},
                                  {QStringLiteral("glkc"), QStringLiteral("期末存量数量"), 8, F::Quantity, true},
                                  {QStringLiteral("glkczje"), QStringLiteral("期末存量金额"), 9, F::Money, true}}));
}

// ---- 进销存明细表 ----------------------------------------------------------------------------------

TF_Jxcmx::TF_Jxcmx(QWidget* parent)
    : JxcWindow(QStringLiteral("F_Jxcmx"), QStringLiteral("进销存明细表"), QStringLiteral("Q_Jxcmx"),
                QStringLiteral("查询(F2)"), parent) {
    // The three price/quantity/money groups repeat the same headers; the bands set below tell them
    // apart.
    cxGrid1->setColumns({{QStringLiteral("gc_name"), QStringLiteral("商品类别"), F::Text, 70},
                         {QStringLiteral("gl_djh"), QStringLiteral("单据号"), F::Text, 125},
                         {QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), F::Text, 80},
                         {QStringLiteral("g_sn"), QStringLiteral("商品编号"), F::Text, 75},
                         {QStringLiteral("g_name"), QStringLiteral("商品名称"), F::Text, 110},
                         {QStringLiteral("dw_name"), QStringLiteral("单位"), F::Text, 40},
                         {QStringLiteral("rkdj"), QStringLiteral("单价"), F::Money, 60},
                         {QStringLiteral("rksl"), QStringLiteral("数量"), F::Quantity, 55},
                         {QStringLiteral("rkje"), QStringLiteral("金额"), F::Money, 70},
                         {QStringLiteral("ckdj"), QStringLiteral("单价"), F::Money, 60},
                         {QStringLiteral("cksl"), QStringLiteral("数量"), F::Quantity, 55},
                         {QStringLiteral("ckje"), QStringLiteral("金额"), F::Money, 70},
                         {QStringLiteral("gl_kc"), QStringLiteral("数量"), F::Quantity, 55},
                         {QStringLiteral("gl_pjjj"), QStringLiteral("单价"), F::Money, 60},
                         {QStringLiteral("gl_kczje"), QStringLiteral("金额"), F::Money, 70},
                         {QStringLiteral("gl_checker"), QStringLiteral("审核人"), F::Text, 60},
                         {QStringLiteral("gl_chkrq"), QStringLiteral("审核日期"), F::Text, 80},
                         {QStringLiteral("a_name"), QStringLiteral("操作员"), F::Text, 60},
                         {QStringLiteral("ghs_name"), QStringLiteral("相关单位"), F::Text, 110},
                         {QStringLiteral("gg_name"), QStringLiteral("规格型号"), F::Text, 70},
                         {QStringLiteral("color_name"), QStringLiteral("颜色"), F::Text, 50},
                         {QStringLiteral("dnote"), QStringLiteral("单据类型"), F::Text, 80},
                         {QStringLiteral("t_ph"), QStringLiteral("备注"), F::Text, 100}});
    cxGrid1->setColumnHidden(QStringLiteral("color_name"), true);
    cxGrid1->setBands({{QStringLiteral("商品信息"), {"gc_name", "gl_djh", "gl_kdrq", "g_sn", "g_name", "dw_name"}},
                       {QStringLiteral("入库"), {"rkdj", "rksl", "rkje"}},
                       {QStringLiteral("出库"), {"ckdj", "cksl", "ckje"}},
                       {QStringLiteral("结存"), {"gl_kc", "gl_pjjj", "gl_kczje"}},
                       {QStringLiteral("其他信息"),
                        {"gl_checker", "gl_chkrq", "a_name", "ghs_name", "gg_name", "color_name", "dnote", "t_ph"}}});
    // The balance columns gl_kc and gl_kczje, and all the prices, are left out of the sums.
    cxGrid1->setSumColumns({"rksl", "rkje", "cksl", "ckje"});
    setColumnTips(cxGrid1, {{QStringLiteral("gl_pjjj"), QStringLiteral("库存台帐的结存单价（移动加权平均成本），不是库存查询的成本价")},
                            {QStringLiteral("gl_kczje"), QStringLiteral("库存台帐的结存金额：结存数量 × 结存单价")}});
    m_main->addWidget(cxGrid1, 1);
    // A custom context menu on the grid view offers 复制单据号 only while rows are shown, and pops up
    // at the click point mapped from the viewport.
    cxGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    gridMenu = new QMenu(this);
    connect(gridMenu->addAction(QStringLiteral("复制单据号(&Z)")), &QAction::triggered, this, &TF_Jxcmx::copyDjh);
    connect(cxGrid1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (cxGrid1->shownRowCount() > 0) gridMenu->popup(cxGrid1->view()->viewport()->mapToGlobal(p));
    });
}

// These are hidden without the cost right: the incoming price and money. The outgoing and balance
// columns stay visible.
QStringList TF_Jxcmx::costColumns() const { return {"rkdj", "rkje"}; }

void TF_Jxcmx::copyDjh() {
    // Reads gl_djh from the grid's current row. An empty number leaves the clipboard unchanged.
    const QString djh = cxGrid1->currentValue(QStringLiteral("gl_djh")).toString();
    if (!djh.isEmpty()) QApplication::clipboard()->setText(djh);
}

// The detail print drops the class, goods code, unit and the other-information columns except
// 相关单位. Only the incoming and outgoing quantity and money carry the trailing true, the same four
// columns the grid sums.
void TF_Jxcmx::preparePrint(Report& report) const {
    report.setList(landscapeList(QStringLiteral("进销存明细表"), this,
                                 {{QStringLiteral("gl_djh"), QStringLiteral("单据号"), 14},
                                  {QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 9},
                                  {QStringLiteral("ghs_name"), QStringLiteral("相关单位"), 12},
                                  {QStringLiteral("g_name"), QStringLiteral("商品名称"), 14},
                                  {QStringLiteral("rkdj"), QStringLiteral("入库单价"), 7, F::Money},
                                  {QStringLiteral("rksl"), QStringLiteral("入库数量"), 7, F::Quantity, true},
                                  {QStringLiteral("rkje"), QStringLiteral("入库金额"), 8, F::Money, true},
                                  {QStringLiteral("ckdj"), QStringLiteral("出库单价"), 7, F::Money},
                                  {QStringLiteral("cksl"), QStringLiteral("出库数量"), 7, F::Quantity, true},
                                  {QStringLiteral("ckje"), QStringLiteral("出库金额"), 8, F::Money, true},
                                  {QStringLiteral("gl_pjjj"), QStringLiteral("结存单价"), 7, F::Money},
                                  {QStringLiteral("gl_kc"), QStringLiteral("结存数量"), 7, F::Quantity},
                                  {QStringLiteral("gl_kczje"), QStringLiteral("结存金额"), 8, F::Money}}));
}
