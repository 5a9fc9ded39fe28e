/*
 * Lists stock ledger rows of the kinds a LedgerListShape names, for a period, one trading partner
 * or department, and a goods key. FormActivate resets the period and partner, loads the partner
 * list and calls runQuery, which builds one statement into the shared Q_Rktj query that the grid
 * (and, with monthChart, the chart) shows. The floating partner panel is filtered as the name is
 * typed; picking a row sets m_partnerSn and queries again. The kind filter, the chart and the
 * document preview work on the loaded rows and never query the ledger again.
 */
#include "statistics/ledgerlist.h"
#include "core/keytable.h"

#include "books/docengine.h"
#include "core/gridtips.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/uikit.h"
#include "documents/doclayouts.h"
#include "documents/docprint.h"
#include "schema/ledgerrows.h"
#include "statistics/statchart.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looks the named shared query up in the data module on each call; the window keeps no pointer of
// its own.
DataQuery* Q(const char* name) { return F_DataModule->query(QString::fromLatin1(name)); }

// The document kinds a ledger row can be previewed as, by number prefix (the ledger kind in capitals),
// with the print base names their windows use with and without the cost right.
struct PreviewKind {
    DocKindId kind;
    QString base;
    QString baseWithoutCost;
};
// Built once on first use; keys are upper case, so every lookup must upper-case the two-letter
// number prefix first.
const QMap<QString, PreviewKind>& previewKinds() {
    static const QMap<QString, PreviewKind> m{
        {QStringLiteral("CJ"), {DocKindId::Cgjh, QStringLiteral("cgjh"), QStringLiteral("cgjh2")}},
        {QStringLiteral("CT"), {DocKindId::Cgth, QStringLiteral("cgth"), QStringLiteral("cgth2")}},
        {QStringLiteral("SC"), {DocKindId::Scrk, QStringLiteral("scrkd"), QStringLiteral("scrkd")}},
        {QStringLiteral("ST"), {DocKindId::Sctk, QStringLiteral("sctkd"), QStringLiteral("sctkd")}},
        {QStringLiteral("XS"), {DocKindId::Spxs, QStringLiteral("spxs"), QStringLiteral("spxs")}},
        {QStringLiteral("XT"), {DocKindId::Xsth, QStringLiteral("xsth"), QStringLiteral("xsth")}},
        {QStringLiteral("LY"), {DocKindId::Bmly, QStringLiteral("bmlyd"), QStringLiteral("bmlyd")}},
        {QStringLiteral("LT"), {DocKindId::Bmth, QStringLiteral("bmthd"), QStringLiteral("bmthd")}},
    };
    return m;
}

// Quotes each kind for an SQL in-list, e.g. {"cj","sc"} gives 'cj','sc'; the text is pasted into
// the statement, not bound, so only the program's own kind codes may pass through here.
QString kindList(const QStringList& kinds) {
    QStringList quoted;
    for (const QString& k : kinds) quoted << QLatin1Char('\'') + k + QLatin1Char('\'');  // the program's own kinds
    return quoted.join(QLatin1Char(','));
}

}  // namespace

// Upper-cases the prefix before the lookup, so "cj" and "CJ" both give cgjh with the cost right
// and cgjh2 without; an unknown prefix gives an empty string.
QString documentPrintBase(const QString& prefix, bool costRight) {
    const auto it = previewKinds().find(prefix.toUpper());
    if (it == previewKinds().end()) return {};
    return costRight ? it->base : it->baseWithoutCost;
}

// m_shape is a reference to the caller's shape, so that shape must outlive the window.
LedgerListWindow::LedgerListWindow(const LedgerListShape& shape, QWidget* parent) : StatWindow(parent), m_shape(shape) {
    // While the panel is hidden the handler reports false, so F5 is taken only when there is a
    // partner to pick.
    keyTable(this)->onWhen(Qt::Key_F5, QStringLiteral("选定所选单位（单位面板打开时）"), [this] {
        if (!RzPanel_Ghs->isVisible()) return false;
        btnGhsOKClick();
        return true;
    });
    setObjectName(shape.formName);
    setWindowTitle(shape.caption);
    resize(shape.width, shape.height);

    btn_ChaKan = addButton(QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"), QStyle::SP_FileDialogDetailedView);
    btn_GuoLv = addButton(QStringLiteral("btn_GuoLv"), QStringLiteral("数据过滤"), QStyle::SP_FileDialogListView);
    filterMenu = new QMenu(btn_GuoLv);
    filterMenu->setObjectName(QStringLiteral("PopupMenu_Filter"));
    for (const auto& [text, kind] : shape.filterItems) {
        // The structured binding is copied into k because a lambda cannot capture a structured
        // binding before C++20.
        const QString k = kind;
        connect(filterMenu->addAction(text), &QAction::triggered, this, [this, k] { setKindFilter(k); });
    }
    btn_GuoLv->setMenu(filterMenu);
    btn_Prin = addButton(QStringLiteral("btn_Prin"), QStringLiteral("打印"), QStyle::SP_DialogSaveButton);
    btn_Export = addButton(QStringLiteral("btn_Export"), QStringLiteral("导出"), QStyle::SP_DriveFDIcon);
    btn_Exit = addButton(QStringLiteral("btn_Exit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    m_buttons->addStretch(1);

    addFilterLabel(shape.partnerLabel);
    tGhsName = new QLineEdit(this);
    tGhsName->setObjectName(QStringLiteral("tGhsName"));
    tGhsName->setMaxLength(64);
    tGhsName->setMinimumWidth(150);
    // The filter lets the name field move focus into the partner grid with Down and route F5
    // through the key table.
    tGhsName->installEventFilter(this);
    m_filter->addWidget(tGhsName);
    btnGhsSele = new QToolButton(this);
    btnGhsSele->setObjectName(QStringLiteral("btnGhsSele"));
    btnGhsSele->setText(QStringLiteral("…"));
    m_filter->addWidget(btnGhsSele);
    m_filter->addSpacing(8);
    addFilterLabel(QStringLiteral("商品名称或编码："));
    m_filter->addWidget(tKey);
    m_filter->addWidget(btnSearch2);
    m_filter->addStretch(1);

    cxGrid1View = new DataGrid(this);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    cxGrid1View->setQuickFilterVisible(false);
    // A model of its own: the seven windows show the shared query under their own captions.
    cxGrid1View->setQuery(Q("Q_Rktj"));
    // redrawChart skips while the query is still loading, so the chart is drawn from this signal
    // once every row is in.
    connect(Q("Q_Rktj"), &DataQuery::loaded, this, &LedgerListWindow::redrawChart);
    cxGrid1View->setColumns(shape.columns);
    cxGrid1View->setSumColumns(shape.sumColumns);
    // The tips explain the two computed profit columns, which exist only when the shape asks for
    // them.
    if (shape.profit)
        setColumnTips(cxGrid1View, {{QStringLiteral("gl_pjjj"), QStringLiteral("库存台帐记录的该笔销售时的结存单价（移动加权平均成本）")},
                                    {QStringLiteral("glcbj"), QStringLiteral("数量 × 成本价")}});
    cxGrid1View->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    gridMenu = new QMenu(this);
    connect(gridMenu->addAction(QStringLiteral("复制单据号(&Z)")), &QAction::triggered, this, &LedgerListWindow::copyDjh);
    // The menu pops up only when the grid shows rows, so 复制单据号 always has a row to read from.
    connect(cxGrid1View->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (cxGrid1View->shownRowCount() > 0) gridMenu->popup(cxGrid1View->view()->viewport()->mapToGlobal(p));
    });
    // The grid and chart share the height 3:2 in a vertical splitter; without monthChart, chart
    // stays null and redrawChart does nothing.
    if (shape.monthChart) {
        auto* split = new QSplitter(Qt::Vertical, this);
        split->addWidget(cxGrid1View);
        chart = new StatBarChart(QStringLiteral("每月销售额与毛利"), split);
        chart->setObjectName(QStringLiteral("chartMonths"));
        split->addWidget(chart);
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
        m_main->addWidget(split, 1);
    } else {
        m_main->addWidget(cxGrid1View, 1);
    }

    // The partner panel floats over the grid under the name field.
    RzPanel_Ghs = new FloatingPanel(this);
    RzPanel_Ghs->setObjectName(QStringLiteral("RzPanel_Ghs"));
    RzPanel_Ghs->setStyleSheet(QStringLiteral("#RzPanel_Ghs{background:#f4f8fc;border:1px solid #6a8fb5;}"));
    auto* pv = new QVBoxLayout(RzPanel_Ghs);
    pv->setContentsMargins(6, 6, 6, 6);
    // The prefix selects the column set: kh_* from the customer table or ghs_* from the supplier
    // table.
    const QString p = shape.customers ? QStringLiteral("kh") : QStringLiteral("ghs");
    cxGridGhsView = new DataGrid(RzPanel_Ghs);
    cxGridGhsView->setObjectName(QStringLiteral("cxGridGhsView"));
    cxGridGhsView->setQuickFilterVisible(false);
    cxGridGhsView->setQuery(F_DataModule->query(shape.customers ? QStringLiteral("Q_Khxx") : QStringLiteral("Q_Ghsxx")));
    cxGridGhsView->setColumns({{p + QStringLiteral("_sn"), QStringLiteral("编号"), GridFormat::Text, 70},
                               {p + QStringLiteral("_name"), shape.customers ? QStringLiteral("客户名称") : QStringLiteral("供货商名称"),
                                GridFormat::Text, 170},
                               {p + QStringLiteral("_lxr"), QStringLiteral("联系人"), GridFormat::Text, 70},
                               {p + QStringLiteral("_tele"), QStringLiteral("联系电话"), GridFormat::Text, 100},
                               {p + QStringLiteral("_address"), QStringLiteral("联系地址"), GridFormat::Text, 160}});
    // Watching the panel grid's view lets Return or Enter pick the current partner.
    cxGridGhsView->view()->installEventFilter(this);
    pv->addWidget(cxGridGhsView, 1);
    auto* pb = new QHBoxLayout;
    pb->addStretch(1);
    btnGhsOK = namedButton(RzPanel_Ghs, QStringLiteral("btnGhsOK"), QStringLiteral("确定(F5)"));
    btnGhsExit = namedButton(RzPanel_Ghs, QStringLiteral("btnGhsExit"), QStringLiteral("退出(Esc)"));
    pb->addWidget(btnGhsOK);
    pb->addWidget(btnGhsExit);
    pv->addLayout(pb);
    RzPanel_Ghs->hide();

    // textEdited fires only on user edits, not on the setText in btnGhsOKClick, so picking a
    // partner does not reopen the panel.
    connect(tGhsName, &QLineEdit::textEdited, this, [this] { guarded([this] { tGhsNameChange(); }); });
    connect(btnGhsSele, &QToolButton::clicked, this, &LedgerListWindow::btnGhsSeleClick);
    connect(btnGhsOK, &QPushButton::clicked, this, &LedgerListWindow::btnGhsOKClick);
    connect(btnGhsExit, &QPushButton::clicked, this, &LedgerListWindow::btnGhsExitClick);
    connect(cxGridGhsView, &DataGrid::rowDoubleClicked, this, [this](int) { btnGhsOKClick(); });
    connect(cxGrid1View, &DataGrid::rowDoubleClicked, this, [this](int) { btn_ChaKanClick(); });
    connect(btn_ChaKan, &QPushButton::clicked, this, &LedgerListWindow::btn_ChaKanClick);
    connect(btn_Prin, &QPushButton::clicked, this, &LedgerListWindow::btn_PrinClick);
    connect(btn_Export, &QPushButton::clicked, this, &LedgerListWindow::btn_ExportClick);
    // Exit closes the window as a rejected dialog.
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void LedgerListWindow::setCaption(const QString& caption) { setWindowTitle(caption); }

// Clears the partner before runQuery, so every activation starts with an unrestricted query over
// every partner.
void LedgerListWindow::FormActivate() {
    guarded([this] {
        resetPeriod();
        tGhsName->clear();
        m_partnerSn.clear();
        RzPanel_Ghs->hide();
        cxGridGhsView->setRowFilter({});
        const QString p = m_shape.customers ? QStringLiteral("kh") : QStringLiteral("ghs");
        const QString table = m_shape.customers ? QStringLiteral("jxc_khxx") : QStringLiteral("jxc_ghsxx");
        // Forbidden partners are left out. Department rows are coded "d" + de_sn with empty
        // contact fields, so runQuery can tell them apart; union drops duplicate rows and "order
        // by 1" sorts by code.
        QString sql = QStringLiteral("select %1_sn,%1_name,%1_tele,%1_address,%1_lxr,%1_jm from %2 where %1_forbid=0").arg(p, table);
        if (m_shape.departments)
            sql += QStringLiteral(" union select 'd'||de_sn,de_name,'','','','' from jxc_dept");
        openQuery(F_DataModule->query(m_shape.customers ? QStringLiteral("Q_Khxx") : QStringLiteral("Q_Ghsxx")),
                  sql + QStringLiteral(" order by 1"));
        runQuery();
        const bool cost = costRight();
        // Without the cost right the cost columns are hidden and printing is disabled, matching
        // the check in btn_PrinClick.
        for (const QString& f : m_shape.costColumns) cxGrid1View->setColumnHidden(f, !cost);
        btn_Prin->setEnabled(cost);
        cxGrid1View->setColumnHidden(QStringLiteral("color_name"), !G.isOn(QStringLiteral("cs_ys")));
        cxGrid1View->setColumnHidden(QStringLiteral("t_ph"), !G.isOn(QStringLiteral("cs_possk")));
        redrawChart();
    });
}

void LedgerListWindow::runQuery() {
    RzPanel_Ghs->hide();
    // A name field emptied by hand drops the chosen partner, so the query covers every partner
    // again.
    if (tGhsName->text().trimmed().isEmpty()) m_partnerSn.clear();
    cxGrid1View->setRowFilter({});
    QStringList kinds = m_shape.tradingKinds + m_shape.deptKinds;
    QVariantMap params{{QStringLiteral("d1"), d1()}, {QStringLiteral("d2"), d2()}, {QStringLiteral("k"), keyPattern()}};
    QString partner;
    // A partner narrows the kinds to its side, e.g. m_partnerSn "d3" lists only deptKinds with :p
    // = "3", while a supplier or customer code lists tradingKinds with the code unchanged; both
    // match on ghs_sn.
    if (!m_partnerSn.isEmpty()) {
        const bool dept = m_partnerSn.startsWith(QLatin1Char('d'));
        kinds = dept ? m_shape.deptKinds : m_shape.tradingKinds;
        params.insert(QStringLiteral("p"), dept ? m_partnerSn.mid(1) : m_partnerSn);
        partner = QStringLiteral(" and ghs_sn=:p");
    }
    // One partner's rows are found along its own index and sorted; every partner's walk the id index
    // over the period's span, so that the first rows come at once.
    const PeriodWalk walk = partner.isEmpty() ? ledgerPeriodWalk(QStringLiteral("l"), QStringLiteral("gl_flag in (%1)").arg(kindList(kinds)))
                                              : PeriodWalk::sorted(QStringLiteral("jxc_goodslist"), QStringLiteral("l"));
    // Rows without a document number are skipped, and the newest id comes first. With profit,
    // glcbj = gl_pjjj × gl_sl and xslr = gl_zje − glcbj, e.g. 2 sold at average cost 10 for 30
    // give glcbj 20 and xslr 10.
    const QString sql =
        QStringLiteral("select *%1 from %4 where %5 and gl_djh<>'' and gl_kdrq>=:d1 and gl_kdrq<=:d2"
                       " and (g_sn like :k escape '\\' or g_name like :k escape '\\' or g_jm like :k escape '\\')"
                       " and gl_flag in (%2)%3 order by id desc")
            .arg(m_shape.profit ? QStringLiteral(",round(gl_pjjj*gl_sl,6) as glcbj,round(gl_zje-gl_pjjj*gl_sl,6) as xslr")
                               : QString(),
                 kindList(kinds), partner, walk.from, walk.span);
    // The rows arrive progressively; the redraw here only clears the chart's wait, and the loaded
    // signal draws it when the last row is in.
    openQueryProgressive(Q("Q_Rktj"), sql, params);
    redrawChart();
}

// Filters only the shown rows of the loaded query by exact gl_flag and redraws the chart; nothing
// is queried again.
void LedgerListWindow::setKindFilter(const QString& kind) {
    guarded([this, kind] {
        if (kind.isEmpty()) {
            cxGrid1View->setRowFilter({});
        } else {
            DataQuery* q = Q("Q_Rktj");
            // The column index is looked up once, outside the per-row filter.
            const int col = q->fieldIndex(QStringLiteral("gl_flag"));
            cxGrid1View->setRowFilter([q, col, kind](int row) { return q->valueAt(row, col).toString() == kind; });
        }
        redrawChart();
    });
}

// Sums gl_zje and xslr of the shown rows per "yyyy-MM" (the first seven characters of gl_kdrq),
// e.g. two rows of one month with 100/20 and 50/5 give 150 and 25; QMap keeps the months in
// ascending key order, and the profit series is added only with the cost right.
void LedgerListWindow::redrawChart() {
    if (!chart) return;
    DataQuery* q = Q("Q_Rktj");
    if (q->isLoading()) return;  // drawn when the last row is in
    QMap<QString, QPair<double, double>> months;  // yyyy-MM → sales, profit
    if (q->isOpen()) {
        for (int row : cxGrid1View->shownQueryRows()) {
            auto& m = months[q->valueAt(row, QStringLiteral("gl_kdrq")).toString().left(7)];
            m.first += q->valueAt(row, QStringLiteral("gl_zje")).toDouble();
            m.second += q->valueAt(row, QStringLiteral("xslr")).toDouble();
        }
    }
    StatBarChart::Series sales{QStringLiteral("销售额"), {}}, profit{QStringLiteral("毛利"), {}};
    for (const auto& m : months) {
        sales.values << roundStored(m.first);
        profit.values << roundStored(m.second);
    }
    QList<StatBarChart::Series> series{sales};
    if (costRight()) series << profit;
    chart->setFigures(months.keys(), series);
}

void LedgerListWindow::btnGhsSeleClick() {
    placePanel();
    RzPanel_Ghs->show();
    RzPanel_Ghs->raise();
}

// Matches the trimmed text case-insensitively as a substring of the name, the initials and, with
// pickerMatchesCode, the code; an empty text shows every partner. The panel is then shown at its
// place under the field.
void LedgerListWindow::tGhsNameChange() {
    const QString text = tGhsName->text().trimmed();
    DataQuery* q = cxGridGhsView->query();
    const QString p = m_shape.customers ? QStringLiteral("kh") : QStringLiteral("ghs");
    QStringList fields{p + QStringLiteral("_name"), p + QStringLiteral("_jm")};
    if (m_shape.pickerMatchesCode) fields << p + QStringLiteral("_sn");
    if (text.isEmpty()) {
        cxGridGhsView->setRowFilter({});
    } else {
        cxGridGhsView->setRowFilter([q, fields, text](int row) {
            for (const QString& f : fields)
                if (q->valueAt(row, f).toString().contains(text, Qt::CaseInsensitive)) return true;
            return false;
        });
    }
    btnGhsSeleClick();
}

// Without a current row nothing changes; otherwise the code (a department's with its "d") becomes
// the partner, its name fills the field, and the list is queried again.
void LedgerListWindow::btnGhsOKClick() {
    guarded([this] {
        const int row = cxGridGhsView->currentRow();
        if (row < 0) return;
        DataQuery* q = cxGridGhsView->query();
        const QString p = m_shape.customers ? QStringLiteral("kh") : QStringLiteral("ghs");
        m_partnerSn = q->valueAt(row, p + QStringLiteral("_sn")).toString();
        tGhsName->setText(q->valueAt(row, p + QStringLiteral("_name")).toString());
        RzPanel_Ghs->hide();
        runQuery();
    });
}

void LedgerListWindow::btnGhsExitClick() { RzPanel_Ghs->hide(); }

void LedgerListWindow::btn_ChaKanClick() {
    guarded([this] {
        const QString djh = cxGrid1View->currentValue(QStringLiteral("gl_djh")).toString();
        // The window checks the first two characters of the document number, upper-cased, against
        // its own kinds, so a row of any other kind opens nothing.
        const QString prefix = djh.left(2).toUpper();
        // Only the kinds this window lists (their prefixes are the kinds in capitals).
        bool listed = false;
        for (const QString& k : m_shape.tradingKinds + m_shape.deptKinds) listed = listed || k.toUpper() == prefix;
        if (djh.isEmpty() || !listed) return;
        const PreviewKind& pk = previewKinds()[prefix];
        const QString base = costRight() ? pk.base : pk.baseWithoutCost;
        // The saved document is previewed under the print base its own window uses, chosen by the
        // cost right.
        printSavedDocument(pk.kind, djh, base, documentDefaultLayout(base), false, this);
    });
}

// Prints every loaded row, not only those the kind filter shows, in landscape when the shape asks
// for it; the title variable is passed as a quoted string.
void LedgerListWindow::preparePrint(Report& report) const {
    ListReport list;
    list.title = windowTitle();
    list.periodLine = QStringLiteral("统计日期：%1 至 %2").arg(dateText(tdate1->date()), dateText(tdate2->date()));
    list.columns = m_shape.printColumns;
    list.recordCount = true;
    list.landscape = m_shape.printLandscape;
    report.setBaseName(m_shape.printTemplate);
    report.setList(list);
    if (m_shape.printLandscape) report.setOrientation(QPageLayout::Landscape);
    report.setDataSet(F_DataModule->query(QStringLiteral("Q_Rktj")));
    report.clearRowSelection();  // every loaded row: the kind filter is the screen's only
    setPeriodVariables(report);
    if (m_shape.titleVariable)
        report.setVariable(QStringLiteral("title"), QLatin1Char('\'') + windowTitle() + QLatin1Char('\''));
}

void LedgerListWindow::btn_PrinClick() {
    // The cost right is checked again here because the button is not the only way to reach this
    // slot.
    if (!requireCostRight()) return;
    guarded([this] {
        Report r;
        preparePrint(r);
        r.preview(this);
    });
}

// Export runs only when the grid shows rows.
void LedgerListWindow::btn_ExportClick() {
    if (cxGrid1View->shownRowCount() > 0) cxGrid1View->exportToExcel();
}

void LedgerListWindow::copyDjh() {
    const QString djh = cxGrid1View->currentValue(QStringLiteral("gl_djh")).toString();
    if (!djh.isEmpty()) QApplication::clipboard()->setText(djh);
}

// Return or Enter in the partner grid picks the partner first. F5 from any watched widget goes to
// the key table. Down in the name field moves into the panel's grid only while the panel is open.
bool LedgerListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == cxGridGhsView->view() && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            btnGhsOKClick();
            return true;
        }
        if (k->key() == Qt::Key_F5 && keyTable(this)->dispatch(k)) return true;
        if (watched == tGhsName && k->key() == Qt::Key_Down && RzPanel_Ghs->isVisible()) {
            cxGridGhsView->view()->setFocus();
            return true;
        }
    }
    return StatWindow::eventFilter(watched, event);
}

// A shown panel is placed again so that it stays under the name field and inside the window.
void LedgerListWindow::resizeEvent(QResizeEvent* e) {
    StatWindow::resizeEvent(e);
    if (RzPanel_Ghs->isVisible()) placePanel();
}

// The panel is up to 620 wide and 300 high, 2 below the name field, and its x is clamped to keep a
// margin of 6 on each side: in an 800-wide window with the field at x 700, w = 620 and x = max(6,
// min(700, 174)) = 174.
void LedgerListWindow::placePanel() {
    const QPoint at = tGhsName->mapTo(this, QPoint(0, tGhsName->height() + 2));
    const int w = std::min(620, width() - 12);
    RzPanel_Ghs->setGeometry(std::max(6, std::min(at.x(), width() - w - 6)), at.y(), w, std::min(300, height() - at.y() - 6));
}
