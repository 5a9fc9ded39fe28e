/*
 * Builds the dialogs that list partner balances and hand-entered account rows for one side, either
 * receivables or payables. AccountWindow owns the date range, the partner name field and a
 * floating picker grid over the side's partner query, and each user action goes through guarded()
 * into the virtual runQuery(). AccountReportForm switches between a detail grid and a summary
 * grid, while AccountEntryListForm lists one kind of entry and opens a child dialog to add or
 * modify it. The windows share state through named queries from the data module and the global G
 * fields passSn and FormMode. FormActivate must reset the filter before querying, and done()
 * closes the queries the window opened.
 */
#include "accounts/accounts_forms.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/numberedit.h"
#include "core/prompts.h"
#include "core/report.h"
#include "core/uikit.h"
#include "core/docui.h"
#include "security/rights.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using F = GridFormat;

// Every window here reaches its data only through these query names, so the list, report and
// picker grids all read the data module's queries.
DataQuery* Q(const QString& name) { return F_DataModule->query(name); }
DataQuery* Q(const char* name) { return Q(QString::fromLatin1(name)); }

// Builds a grid bound to a named query, with its columns and the fields totalled in its footer,
// and with the quick filter bar hidden.
DataGrid* makeGrid(QWidget* parent, const QString& name, const QString& queryName, const QList<GridColumn>& cols,
                   const QStringList& sums) {
    auto* g = new DataGrid(parent);
    g->setObjectName(name);
    g->setQuickFilterVisible(false);
    // A model of its own: the windows of both sides show the same shared queries under other captions.
    g->setQuery(F_DataModule->query(queryName));
    g->setColumns(cols);
    g->setSumColumns(sums);
    return g;
}

// ---- Print layouts ------------------------------------------------------------------------------------

struct PrintCol {
    QString field;
    QString caption;
    int width;
    bool money = false;
    bool sum = false;
};

// A list print: title, period and print time, the table with its rows, an optional totals row whose
// caption spans the columns before the first sum, and lines under the table (which may name sums).
QString printLayout(const QString& title, const QList<PrintCol>& cols, const QString& totalCaption,
                    const QStringList& footer) {
    // The sum of the weights is the divisor for each column's percentage. It is clamped to 1
    // below, so an empty list or all-zero weights never divide by zero.
    int total = 0;
    for (const PrintCol& c : cols) total += c.width;
    QString h = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><meta name=\"orientation\" content=\"portrait\">"
        "<style>body{font-family:'Noto Sans CJK SC';font-size:9pt;}"
        "h1{font-size:16pt;text-align:center;margin-bottom:4pt;}p.head{margin:0;}"
        "th{font-weight:bold;background-color:#eeeeee;}td.num{text-align:right;}tr.sum td{font-weight:bold;}"
        "</style></head><body>");
    h += QStringLiteral("<h1>%1</h1>").arg(reportEscape(title));
    h += QStringLiteral("<p class=\"head\">统计日期：{{date1}} 至 {{date2}}&nbsp;&nbsp;&nbsp;&nbsp;"
                        "打印日期：{{打印时间}}</p>");
    h += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                        "style=\"border-collapse:collapse;border-color:#000000;\"><thead><tr>");
    // Each header gets its weight as a rounded percentage, at least 1%. For example, the
    // entry-list print without a payment column has weights summing to 89, so a weight of 11 gives
    // 11*100/89 = 12.36, which rounds to 12%.
    for (const PrintCol& c : cols)
        h += QStringLiteral("<th width=\"%1%\">%2</th>")
                 .arg(qMax(1, qRound(c.width * 100.0 / qMax(1, total))))
                 .arg(reportEscape(c.caption));
    // The one row tagged as the detail band holds a placeholder per column, {{field}} or
    // {{field|money}}. No literal data rows are written.
    h += QStringLiteral("</tr></thead><tr data-band=\"detail\">");
    for (const PrintCol& c : cols)
        h += c.money ? QStringLiteral("<td class=\"num\" align=\"right\">{{%1|money}}</td>").arg(c.field)
                     : QStringLiteral("<td>{{%1}}</td>").arg(c.field);
    h += QStringLiteral("</tr>");
    // A totals row is added only when a caption is given. lead counts the columns before the first
    // sum column, and the caption spans them. In the summary print, code and name are not sums, so
    // lead=2 and three sum cells follow. If the first column is a sum, lead=0 is raised to a span
    // of 1, and that column's total is not printed. If no column is a sum, the caption spans every
    // column.
    if (!totalCaption.isEmpty()) {
        int lead = 0;
        while (lead < cols.size() && !cols[lead].sum) ++lead;
        h += QStringLiteral("<tr class=\"sum\"><td colspan=\"%1\">%2</td>").arg(qMax(1, lead)).arg(reportEscape(totalCaption));
        for (int i = qMax(1, lead); i < cols.size(); ++i)
            h += cols[i].sum ? QStringLiteral("<td class=\"num\" align=\"right\">{{sum:%1|money}}</td>").arg(cols[i].field)
                             : QStringLiteral("<td></td>");
        h += QStringLiteral("</tr>");
    }
    h += QStringLiteral("</table>");
    // Footer lines are not passed through reportEscape, so they may carry markup and placeholders
    // such as {{sum:k_yfje|money}}.
    for (const QString& l : footer) h += QStringLiteral("<p class=\"head\">%1</p>").arg(l);
    h += QStringLiteral("</body></html>");
    return h;
}

// Both period variables are stored wrapped in single quotes, and the head line shows them through
// {{date1}} and {{date2}}.
void setPeriodVariables(Report& r, const QString& d1, const QString& d2) {
    r.setVariable(QStringLiteral("date1"), QLatin1Char('\'') + d1 + QLatin1Char('\''));
    r.setVariable(QStringLiteral("date2"), QLatin1Char('\'') + d2 + QLatin1Char('\''));
}

}  // namespace

// ---- Filter bar and partner picker ----------------------------------------------------------------------

AccountWindow::AccountWindow(const AccountSide& side, QWidget* parent) : QDialog(parent), m_side(side) {
    // Each handler returns false when its condition fails, and keyPressEvent then passes the key
    // on to QDialog. F2 searches only while the picker is hidden. F5 picks only while it is shown.
    // Escape closes an open picker and returns focus to the name field; with no picker, QDialog's
    // own Escape handling rejects the window.
    keyTable(this)
        ->onWhen(Qt::Key_F2, QStringLiteral("查询"),
                 [this] {
                     if (pickerShown()) return false;
                     btnSearchClick();
                     return true;
                 })
        .onWhen(Qt::Key_F5, QStringLiteral("选定所选单位（单位面板打开时）"),
                [this] {
                    if (!pickerShown()) return false;
                    btnPickerOKClick();
                    return true;
                })
        .onWhen(Qt::Key_Escape, QStringLiteral("关闭单位面板，没有面板时关闭窗口"), [this] {
            if (!pickerShown()) return false;
            btnPickerExitClick();
            partnerEdit->setFocus();
            return true;
        });

    resize(1040, 620);
    const ButtonAndFilterRows rows = makeButtonAndFilterRows(this);
    m_main = rows.main;
    m_buttons = rows.buttons;
    m_filter = rows.filter;
    QFrame* bar = rows.bar;
    m_filter->addWidget(new QLabel(QStringLiteral("查询日期："), bar));
    tdate11 = makeDateEdit(bar, QStringLiteral("tdate11"));
    tdate12 = makeDateEdit(bar, QStringLiteral("tdate12"));
    m_filter->addWidget(tdate11);
    m_filter->addWidget(new QLabel(QStringLiteral("至"), bar));
    m_filter->addWidget(tdate12);
    // Each period menu item runs setPeriod inside guarded(), because setPeriod itself does not
    // guard its query.
    PopupMenu_Date = makePeriodMenu(this, [this](int i) { guarded([this, i] { setPeriod(i); }); });
    btnMenu = makePeriodButton(bar, PopupMenu_Date);
    m_filter->addWidget(btnMenu);
    m_filter->addSpacing(10);
    m_filter->addWidget(new QLabel(side.filterLabel, bar));
    partnerEdit = new QLineEdit(bar);
    partnerEdit->setObjectName(side.nameEdit);
    partnerEdit->setMaxLength(64);
    partnerEdit->setMinimumWidth(180);
    partnerEdit->setToolTip(QStringLiteral("回车键开始查询"));
    partnerEdit->setPlaceholderText(QStringLiteral("回车键开始查询"));
    // Filters the name field's keys so that Down can move into the picker, see eventFilter.
    partnerEdit->installEventFilter(this);
    m_filter->addWidget(partnerEdit);
    btnPartnerSele = new QToolButton(bar);
    btnPartnerSele->setObjectName(QStringLiteral("btn%1Sele").arg(side.pickerTag));
    btnPartnerSele->setText(QStringLiteral("…"));
    btnPartnerSele->setToolTip(QStringLiteral("选择") + side.noun);
    m_filter->addWidget(btnPartnerSele);
    btnSearch = namedButton(bar, QStringLiteral("btnSearch"), QStringLiteral("查询(F2)"));
    btnSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_filter->addWidget(btnSearch);
    m_main->addWidget(bar);

    // The picker floats over the window under the name field.
    pickerPanel = new FloatingPanel(this);
    pickerPanel->setObjectName(QStringLiteral("RzPanel%1").arg(side.pickerTag));
    pickerPanel->setStyleSheet(QStringLiteral("#RzPanel%1{background:#f4f8fc;border:1px solid #6a8fb5;}").arg(side.pickerTag));
    auto* pv = new QVBoxLayout(pickerPanel);
    pv->setContentsMargins(6, 6, 6, 6);
    pickerGrid = makeGrid(pickerPanel, QStringLiteral("cxGrid%1").arg(side.pickerTag), side.partnerQuery,
                          {{side.snCol(), QStringLiteral("编号"), F::Text, 70},
                           {side.nameCol(), side.nameCaption(), F::Text, 170},
                           {side.col(QStringLiteral("lxr")), QStringLiteral("联系人"), F::Text, 80},
                           {side.col(QStringLiteral("tele")), QStringLiteral("联系电话"), F::Text, 110},
                           {side.col(QStringLiteral("address")), QStringLiteral("联系地址"), F::Text, 180}},
                          {});
    pickerGrid->setFooterVisible(false);
    // Filters the grid view's keys so that Enter inside the picker takes the partner.
    pickerGrid->view()->installEventFilter(this);
    pv->addWidget(pickerGrid, 1);
    auto* pb = new QHBoxLayout;
    pb->addStretch(1);
    btnPickerOK = namedButton(pickerPanel, QStringLiteral("btn%1OK").arg(side.pickerTag), QStringLiteral("确定(F5)"));
    btnPickerExit = namedButton(pickerPanel, QStringLiteral("btn%1Exit").arg(side.pickerTag), QStringLiteral("退出(Esc)"));
    pb->addWidget(btnPickerOK);
    pb->addWidget(btnPickerExit);
    pv->addLayout(pb);
    pickerPanel->hide();

    // textEdited fires only on user edits and not on setText, so btnPickerOKClick writing the
    // chosen name does not clear the partner it has just chosen.
    connect(partnerEdit, &QLineEdit::textEdited, this, [this] { guarded([this] { partnerEditChange(); }); });
    connect(partnerEdit, &QLineEdit::returnPressed, this, &AccountWindow::partnerEditReturn);
    connect(btnPartnerSele, &QToolButton::clicked, this, &AccountWindow::btnPartnerSeleClick);
    connect(btnSearch, &QPushButton::clicked, this, &AccountWindow::btnSearchClick);
    connect(btnPickerOK, &QPushButton::clicked, this, &AccountWindow::btnPickerOKClick);
    connect(btnPickerExit, &QPushButton::clicked, this, &AccountWindow::btnPickerExitClick);
    // Double-clicking a picker row takes that partner, the same as F5.
    connect(pickerGrid, &DataGrid::rowDoubleClicked, this, [this](int) { btnPickerOKClick(); });
}

// icon is cast to QStyle::StandardPixmap. Turning off autoDefault keeps Enter in the dialog from
// pressing these buttons, so Enter stays with the name field and the picker.
QPushButton* AccountWindow::addToolButton(const QString& text, const QString& name, int icon) {
    auto* b = new QPushButton(style()->standardIcon(QStyle::StandardPixmap(icon)), text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumWidth(76);
    b->setMinimumHeight(30);
    m_buttons->addWidget(b);
    return b;
}

// Both bounds come from the date edits through dateText, with no check that the start is before
// the end.
QString AccountWindow::d1() const { return dateText(tdate11->date()); }
QString AccountWindow::d2() const { return dateText(tdate12->date()); }

// Gives an empty filter, meaning every partner, when the field is blank or only spaces. A picked
// partner wins over the text. For example, after picking a partner, typing one more letter clears
// m_chosenSn, and the filter then uses the typed text.
PartnerFilter AccountWindow::partnerFilter() const {
    PartnerFilter f;
    const QString text = partnerEdit->text().trimmed();
    if (text.isEmpty()) return f;
    if (!m_chosenSn.isEmpty()) f.sn = m_chosenSn;
    else f.text = text;
    return f;
}

// isVisibleTo(this) asks whether the panel is shown relative to the dialog, so the answer holds
// even before the dialog itself is on screen.
bool AccountWindow::pickerShown() const { return pickerPanel->isVisibleTo(this); }

// Sets the period from the first of the current month to today, so on 15 March it covers 1 to 15
// March. It also clears the partner and reopens the partner query with no text, so the picker
// lists every partner.
void AccountWindow::resetFilter() {
    pickerPanel->hide();
    const QDate today = AppClock::now().date();
    tdate11->setDate(QDate(today.year(), today.month(), 1));
    tdate12->setDate(today);
    partnerEdit->clear();
    m_chosenSn.clear();
    m_chosenName.clear();
    openPartnerPicker(Q(m_side.partnerQuery), m_side, QString());
    partnerEdit->setFocus();
}

// Closes the shared partner query when the window ends.
void AccountWindow::closePartners() {
    pickerPanel->hide();
    if (DataQuery* q = Q(m_side.partnerQuery)) q->close();
}

void AccountWindow::btnSearchClick() {
    guarded([this] {
        pickerPanel->hide();
        runQuery();
    });
}

// periodDates maps the menu item and today's date to a start and end date. The query runs at once,
// and the caller supplies the guard.
void AccountWindow::setPeriod(int item) {
    const auto range = periodDates(item, AppClock::now().date());
    tdate11->setDate(range.first);
    tdate12->setDate(range.second);
    pickerPanel->hide();
    runQuery();
}

// While a picked partner's name fills the field, the picker opens unfiltered, because filtering by
// that name would hide the other partners.
void AccountWindow::btnPartnerSeleClick() {
    guarded([this] { showPicker(m_chosenSn.isEmpty() ? partnerEdit->text() : QString()); });
}

// Any user edit cancels the pick and filters the picker by the new text.
void AccountWindow::partnerEditChange() {
    // The name no longer shows the chosen partner.
    m_chosenSn.clear();
    m_chosenName.clear();
    showPicker(partnerEdit->text());
}

// Enter takes the picker's current partner only when the picker is open, the field holds text and
// rows are shown. Otherwise it hides the picker and queries with the typed text as the filter.
void AccountWindow::partnerEditReturn() {
    guarded([this] {
        const bool pick = pickerShown() && !partnerEdit->text().trimmed().isEmpty() && pickerGrid->shownRowCount() > 0;
        if (pick) {
            btnPickerOKClick();
            return;
        }
        pickerPanel->hide();
        runQuery();
    });
}

// Reopens the partner query filtered by text, places and raises the panel above the grids, and
// selects the first row when there is one.
void AccountWindow::showPicker(const QString& text) {
    DataQuery* q = Q(m_side.partnerQuery);
    openPartnerPicker(q, m_side, text);
    placePicker();
    pickerPanel->show();
    pickerPanel->raise();
    if (!q->isEmpty()) pickerGrid->selectRow(0);
}

// Before the first show, the layouts have not yet set the field's position, so they are activated
// to give partnerEdit real geometry.
void AccountWindow::placePicker() {
    if (!isVisible()) {  // the field's place before the first show
        layout()->activate();
        m_filter->activate();
    }
    // The panel opens 2 px under the field. Its width is capped at 660 and kept 12 px inside the
    // window, and its height runs to 8 px above the bottom, capped at 320 but never below 160. x
    // starts 40 px left of the field and is kept between 6 and width-w-6. For example, in a
    // 1040-wide window a field at x=500 gives 460, which is clamped to 374.
    const QPoint at = partnerEdit->mapTo(this, QPoint(0, partnerEdit->height() + 2));
    const int w = qMin(660, width() - 12);
    const int h = qMin(320, height() - at.y() - 8);
    const int x = qBound(6, at.x() - 40, qMax(6, width() - w - 6));
    pickerPanel->setGeometry(x, at.y(), w, qMax(160, h));
}

// An open picker follows the window when it is resized.
void AccountWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (pickerPanel->isVisible()) placePicker();
}

// Uses the grid's current row, falling back to the query's record position. It returns silently
// when there is no valid row. The partner number is also written to the side's global field
// through the passSn member pointer, where other forms can read it.
void AccountWindow::btnPickerOKClick() {
    guarded([this] {
        DataQuery* q = Q(m_side.partnerQuery);
        int row = pickerGrid->currentRow();
        if (row < 0 && q->isOpen() && !q->isEmpty()) row = q->recNo();
        if (row < 0 || !q->isOpen() || row >= q->recordCount()) return;
        const QString sn = q->valueAt(row, m_side.snCol()).toString();
        const QString name = q->valueAt(row, m_side.nameCol()).toString();
        m_chosenSn = sn;
        m_chosenName = name;
        G.*(m_side.passSn) = sn;
        partnerEdit->setText(name);
        pickerPanel->hide();
        runQuery();
    });
}

void AccountWindow::btnPickerExitClick() { pickerPanel->hide(); }

// The key table gets the first look at each key, and unhandled keys fall through to QDialog.
void AccountWindow::keyPressEvent(QKeyEvent* e) {
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}

// Acts only while the picker is shown. Down from the name field moves focus into the grid and
// selects the first row if none is current. Enter in the grid takes the partner. All other keys
// pass through.
bool AccountWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && pickerShown()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Down from the name field walks the picker; Enter in the picker takes the partner.
        if (watched == partnerEdit && key == Qt::Key_Down) {
            pickerGrid->view()->setFocus();
            if (pickerGrid->currentRow() < 0) pickerGrid->selectRow(0);
            return true;
        }
        if (watched == pickerGrid->view() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            btnPickerOKClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Report window ------------------------------------------------------------------------------------

AccountReportForm::AccountReportForm(const AccountSide& side, QWidget* parent) : AccountWindow(side, parent) {
    setWindowTitle(side.reportCaption);
    resize(1120, 640);
    btn_Prin = addToolButton(QStringLiteral("打印"), QStringLiteral("btn_Prin"), QStyle::SP_FileIcon);
    btn_Export = addToolButton(QStringLiteral("导出"), QStringLiteral("btn_Export"), QStyle::SP_DialogSaveButton);
    btn_Exit = addToolButton(QStringLiteral("退出"), QStringLiteral("btn_Exit"), QStyle::SP_DialogCloseButton);
    m_buttons->addStretch(1);

    m_filter->addSpacing(10);
    rMxb = new QRadioButton(QStringLiteral("明细表"), this);
    rMxb->setObjectName(QStringLiteral("rMxb"));
    rHzb = new QRadioButton(QStringLiteral("汇总表"), this);
    rHzb->setObjectName(QStringLiteral("rHzb"));
    // The detail page is the default, and it matches gridPages index 0.
    rMxb->setChecked(true);
    m_filter->addWidget(rMxb);
    m_filter->addWidget(rHzb);
    m_filter->addStretch(1);

    gridPages = new QStackedWidget(this);
    gridPages->setObjectName(QStringLiteral("gridPages"));
    // The detail grid sums the opening, due and paid columns in its footer, but not k_ljje.
    cxGrid1 = makeGrid(gridPages, QStringLiteral("cxGrid1"), QStringLiteral("Q_Ysk"),
                       {{QStringLiteral("k_ghskh"), side.codeCaption(), F::Text, 80},
                        {side.nameCol(), side.nameCaption(), F::Text, 140},
                        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), F::Text, 130},
                        {QStringLiteral("k_rq"), QStringLiteral("开单日期"), F::Text, 82},
                        {QStringLiteral("k_fkfs"), side.wayCaption, F::Text, 70},
                        {QStringLiteral("k_djtxt"), QStringLiteral("单据类型"), F::Text, 90},
                        {QStringLiteral("k_qcje"), side.openingText, F::Money, 82},
                        {QStringLiteral("k_yfje"), side.dueCaption, F::Money, 82},
                        {QStringLiteral("k_sfje"), side.paidCaption, F::Money, 82},
                        {QStringLiteral("k_ljje"), side.closingCaption, F::Money, 82},
                        {QStringLiteral("k_note"), QStringLiteral("备注"), F::Text, 120}},
                       {QStringLiteral("k_qcje"), QStringLiteral("k_yfje"), QStringLiteral("k_sfje")});
    cxGrid2 = makeGrid(gridPages, QStringLiteral("cxGrid2"), QStringLiteral("Q_Yskhz"),
                       {{QStringLiteral("k_ghskh"), side.codeCaption(), F::Text, 90},
                        {side.nameCol(), side.nameCaption(), F::Text, 220},
                        {QStringLiteral("yfje"), side.sumDueCaption, F::Money, 110},
                        {QStringLiteral("sfje"), side.sumPaidCaption, F::Money, 110},
                        {QStringLiteral("wfje"), side.closingCaption, F::Money, 110}},
                       {QStringLiteral("yfje"), QStringLiteral("sfje"), QStringLiteral("wfje")});
    gridPages->addWidget(cxGrid1);
    gridPages->addWidget(cxGrid2);
    m_main->addWidget(gridPages, 1);
    // Raised again because the grids were added after the panel, and later sibling widgets stack
    // above earlier ones.
    pickerPanel->raise();

    connect(rMxb, &QRadioButton::clicked, this, &AccountReportForm::rMxbClick);
    connect(rHzb, &QRadioButton::clicked, this, &AccountReportForm::rHzbClick);
    connect(btn_Prin, &QPushButton::clicked, this, &AccountReportForm::btn_PrinClick);
    connect(btn_Export, &QPushButton::clicked, this, &AccountReportForm::btn_ExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &AccountReportForm::btn_ExitClick);
}

// Page 0 is the detail grid over Q_Ysk, and page 1 is the summary grid over Q_Yskhz.
bool AccountReportForm::detailShown() const { return gridPages->currentIndex() == 0; }

// Each activation returns to this month, no partner and the detail page before querying.
void AccountReportForm::FormActivate() {
    resetFilter();
    rMxb->setChecked(true);
    gridPages->setCurrentIndex(0);
    runQuery();
}

// Fills only the query behind the visible page. The other page keeps whatever it last loaded until
// it is chosen.
void AccountReportForm::runQuery() {
    pickerPanel->hide();
    if (detailShown()) openDetailReport(Q("Q_Ysk"), m_side, d1(), d2(), partnerFilter());
    else openSummaryReport(Q("Q_Yskhz"), m_side, d1(), d2(), partnerFilter());
}

// Switching pages always requeries with the current filter.
void AccountReportForm::rMxbClick() {
    guarded([this] {
        rMxb->setChecked(true);
        gridPages->setCurrentIndex(0);
        runQuery();
    });
}

void AccountReportForm::rHzbClick() {
    guarded([this] {
        rHzb->setChecked(true);
        gridPages->setCurrentIndex(1);
        runQuery();
    });
}

// The detail print names a template file and also gives a built-in layout. It has no totals row;
// its sums are in a footer line instead. The summary sets no template name, and its totals caption
// spans the code and name columns. Both print only the rows their grid shows, through
// setRowSelection.
void AccountReportForm::preparePrint(Report& r) const {
    if (detailShown()) {
        r.setBaseName(m_side.detailTemplate);
        const QString name = m_side.nameCol();
        r.setDefaultLayout(printLayout(
            m_side.detailTitle,
            {{QStringLiteral("k_rq"), QStringLiteral("发生日期"), 10},
             {name, m_side.nameCaption(), 16},
             {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 17},
             {QStringLiteral("k_djtxt"), QStringLiteral("单据类型"), 11},
             {QStringLiteral("k_qcje"), m_side.openingText, 11, true},
             {QStringLiteral("k_yfje"), m_side.dueCaption, 11, true},
             {QStringLiteral("k_sfje"), m_side.paidCaption, 11, true},
             {QStringLiteral("k_ljje"), m_side.closingCaption, 11, true}},
            QString(),
            {m_side.dueTotalCaption + QStringLiteral("{{sum:k_yfje|money}}&nbsp;&nbsp;&nbsp;&nbsp;") +
             m_side.paidTotalCaption + QStringLiteral("{{sum:k_sfje|money}}")}));
        r.setDataSet(Q("Q_Ysk"));
        r.setRowSelection(cxGrid1->shownQueryRows());
        for (const char* f : {"k_qcje", "k_yfje", "k_sfje", "k_ljje"}) r.setFieldFormat(QString::fromLatin1(f), F::Money);
    } else {
        r.setDefaultLayout(printLayout(m_side.summaryTitle,
                                       {{QStringLiteral("k_ghskh"), m_side.codeCaption(), 14},
                                        {m_side.nameCol(), m_side.nameCaption(), 32},
                                        {QStringLiteral("yfje"), m_side.sumDueCaption, 18, true, true},
                                        {QStringLiteral("sfje"), m_side.sumPaidCaption, 18, true, true},
                                        {QStringLiteral("wfje"), m_side.closingCaption, 18, true, true}},
                                       QStringLiteral("金额合计："), {}));
        r.setDataSet(Q("Q_Yskhz"));
        r.setRowSelection(cxGrid2->shownQueryRows());
        for (const char* f : {"yfje", "sfje", "wfje"}) r.setFieldFormat(QString::fromLatin1(f), F::Money);
    }
    // Both prints fill the period placeholders from the date edits.
    setPeriodVariables(r, d1(), d2());
}

void AccountReportForm::btn_PrinClick() {
    guarded([this] {
        Report r;
        preparePrint(r);
        r.preview(this);
    });
}

// Exports the grid of the visible page only.
void AccountReportForm::btn_ExportClick() {
    guarded([this] { (detailShown() ? cxGrid1 : cxGrid2)->exportToExcel(); });
}

void AccountReportForm::btn_ExitClick() { reject(); }

// accept, reject and Escape all end in done(), so the partner and report queries are closed on
// every way out.
void AccountReportForm::done(int r) {
    closePartners();
    Q("Q_Ysk")->close();
    Q("Q_Yskhz")->close();
    QDialog::done(r);
}

// ---- List of hand-entered rows ------------------------------------------------------------------------

AccountEntryListForm::AccountEntryListForm(const AccountSide& side, const EntryKind& kind, QWidget* parent)
    : AccountWindow(side, parent), m_kind(kind) {
    setWindowTitle(kind.caption);
    resize(980, 600);
    btn_Add = addToolButton(QStringLiteral("增加"), QStringLiteral("btn_Add"), QStyle::SP_FileDialogNewFolder);
    btn_Modi = addToolButton(QStringLiteral("修改"), QStringLiteral("btn_Modi"), QStyle::SP_FileDialogDetailedView);
    btn_Dele = addToolButton(QStringLiteral("删除"), QStringLiteral("btn_Dele"), QStyle::SP_TrashIcon);
    btn_Prin = addToolButton(QStringLiteral("打印"), QStringLiteral("btn_Prin"), QStyle::SP_FileIcon);
    btn_Export = addToolButton(QStringLiteral("导出"), QStringLiteral("btn_Export"), QStyle::SP_DialogSaveButton);
    btn_Exit = addToolButton(QStringLiteral("退出"), QStringLiteral("btn_Exit"), QStyle::SP_DialogCloseButton);
    m_buttons->addStretch(1);
    m_filter->addStretch(1);

    // The amount column and its caption come from the entry kind. The payment-way column is added
    // only for kinds with paid set, and the footer sums only the amount.
    QList<GridColumn> cols{{QStringLiteral("gl_djh"), QStringLiteral("单据编号"), F::Text, 140},
                           {QStringLiteral("k_rq"), QStringLiteral("开单日期"), F::Text, 90},
                           {side.nameCol(), side.nameCaption(), F::Text, 200},
                           {kind.amountColumn(), kind.amountCaption, F::Money, 110}};
    if (kind.paid) cols << GridColumn(QStringLiteral("k_fkfs"), side.wayCaption, F::Text, 80);
    cols << GridColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), F::Text, 80)
         << GridColumn(QStringLiteral("k_note"), QStringLiteral("备注"), F::Text, 220);
    cxGrid1 = makeGrid(this, QStringLiteral("cxGrid1"), QStringLiteral("Q_Yskdj"), cols, {kind.amountColumn()});
    m_main->addWidget(cxGrid1, 1);
    pickerPanel->raise();

    // Double-clicking a row opens it for modification.
    connect(cxGrid1, &DataGrid::rowDoubleClicked, this, [this](int) { btn_ModiClick(); });
    connect(btn_Add, &QPushButton::clicked, this, &AccountEntryListForm::btn_AddClick);
    connect(btn_Modi, &QPushButton::clicked, this, &AccountEntryListForm::btn_ModiClick);
    connect(btn_Dele, &QPushButton::clicked, this, &AccountEntryListForm::btn_DeleClick);
    connect(btn_Prin, &QPushButton::clicked, this, &AccountEntryListForm::btn_PrinClick);
    connect(btn_Export, &QPushButton::clicked, this, &AccountEntryListForm::btn_ExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &AccountEntryListForm::btn_ExitClick);
}

// m_inChild is true while the entry dialog is open, so reactivation on its return does not reset
// the period or the picked partner.
void AccountEntryListForm::FormActivate() {
    if (m_inChild) return;  // back from the dialog: the filter and the chosen partner stay
    resetFilter();
    runQuery();
}

void AccountEntryListForm::runQuery() {
    pickerPanel->hide();
    openEntryList(Q("Q_Yskdj"), m_side, m_kind, d1(), d2(), partnerFilter());
}

// Searches the loaded records linearly for the id and returns the grid's selectRow result, or
// false when no record has that id.
bool AccountEntryListForm::selectId(qint64 id) {
    DataQuery* q = Q("Q_Yskdj");
    for (int r = 0; r < q->recordCount(); ++r)
        if (q->valueAt(r, QStringLiteral("id")).toLongLong() == id) return cxGrid1->selectRow(r);
    return false;
}

// FormMode is set for the dialog only while it runs and is cleared afterwards. The list is always
// requeried, even after a cancel. After an accept that saved a row, the selection moves to that
// row by id, because its position may have changed.
void AccountEntryListForm::openDialog(const QString& mode) {
    G.FormMode = mode;
    auto* dlg = qobject_cast<AccountEntryForm*>(entryDialog());
    const int result = showChildForm(dlg, m_inChild);
    G.FormMode.clear();
    runQuery();
    if (result == QDialog::Accepted && dlg && dlg->savedId() > 0) selectId(dlg->savedId());
}

// Adding needs a partner picked through the picker, and typed text alone is refused. The partner
// number goes to the global field for the dialog.
void AccountEntryListForm::btn_AddClick() {
    guarded([this] {
        if (m_chosenSn.isEmpty()) {
            msgInfo(m_side.msgNoPartner);
            return;
        }
        G.*(m_side.passSn) = m_chosenSn;
        openDialog(QStringLiteral("add"));
    });
}

// Modification opens only when the list holds a current row.
void AccountEntryListForm::btn_ModiClick() {
    guarded([this] {
        DataQuery* q = Q("Q_Yskdj");
        if (!q->isOpen() || q->isEmpty() || q->recNo() < 0) return;
        openDialog(QStringLiteral("modi"));
    });
}

// The right of hand entries of one kind: 应收登记 1, 收款登记 2, 应付登记 4, 付款登记 5 of wlzk.
bool mayEnter(const AccountSide& side, const EntryKind& kind) {
    // The side whose kType is "kh" uses 1 and 2, and any other side uses 4 and 5. The kind is
    // compared by address, so it must be the side's own registration object to count as
    // registration; any other object gets base+1.
    const int base = side.kType == QLatin1String("kh") ? 1 : 4;
    return requireRight(QStringLiteral("wlzk"), &kind == &side.registration ? base : base + 1);
}

// Order: check the right, require a current row, read its id, confirm, delete, requery, then
// reselect the same position clamped to the last row. For example, deleting row 5 of 6 leaves 5
// rows, and row min(5,4)=4 is selected.
void AccountEntryListForm::btn_DeleClick() {
    guarded([this] {
        if (!mayEnter(m_side, m_kind)) return;
        DataQuery* q = Q("Q_Yskdj");
        if (!q->isOpen() || q->isEmpty() || q->recNo() < 0) return;
        const qint64 id = q->asString(QStringLiteral("id")).toLongLong();
        if (!msgConfirm(m_kind.msgConfirmDelete)) return;
        const int row = q->recNo();
        deleteEntry(m_side, id);
        runQuery();
        if (!q->isEmpty()) cxGrid1->selectRow(qMin(row, q->recordCount() - 1));
    });
}

// The amount is the only sum column, so the totals caption spans date, number and name, and the
// later columns print empty cells. The weights total 89, or 98 with the payment column.
void AccountEntryListForm::preparePrint(Report& r) const {
    QList<PrintCol> cols{{QStringLiteral("k_rq"), QStringLiteral("发生日期"), 11},
                         {QStringLiteral("gl_djh"), QStringLiteral("单据编号"), 17},
                         {m_side.nameCol(), m_side.nameCaption(), 20},
                         {m_kind.amountColumn(), m_kind.amountCaption, 12, true, true}};
    if (m_kind.paid) cols << PrintCol{QStringLiteral("k_fkfs"), m_side.wayCaption, 9};
    cols << PrintCol{QStringLiteral("k_note"), QStringLiteral("备注"), 20}
         << PrintCol{QStringLiteral("a_name"), QStringLiteral("操作员"), 9};
    r.setDefaultLayout(printLayout(m_kind.printTitle, cols, QStringLiteral("金额合计："), {}));
    r.setDataSet(Q("Q_Yskdj"));
    // Prints only the rows the grid shows, in their shown order and filter.
    r.setRowSelection(cxGrid1->shownQueryRows());
    r.setFieldFormat(m_kind.amountColumn(), F::Money);
    setPeriodVariables(r, d1(), d2());
}

void AccountEntryListForm::btn_PrinClick() {
    guarded([this] {
        Report r;
        preparePrint(r);
        r.preview(this);
    });
}

void AccountEntryListForm::btn_ExportClick() {
    guarded([this] { cxGrid1->exportToExcel(); });
}

void AccountEntryListForm::btn_ExitClick() { reject(); }

// Closes the partner and entry queries on every way out, as the report form does.
void AccountEntryListForm::done(int r) {
    closePartners();
    Q("Q_Yskdj")->close();
    QDialog::done(r);
}
