/*
 * Builds a document dialog's whole widget tree from one DocWindowShape: an entry tab, a pending
 * tab and a query tab, a partner-list frame over the window, floating barcode and partner panels,
 * the grids' context menus and the function keys. build must be called once after construction. It
 * stores the shape first, because every builder reads m_shape. It then builds the tabs in order
 * and the partner-list panel, which hides search buttons the pending and query tabs created, and
 * it renames objects last, once every child exists. Most widget signals reach their handlers
 * through guarded(...); the exit and cancel paths, the date change and the panel-select buttons
 * call theirs directly.
 */
#include "documents/docwindow.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/numberedit.h"
#include "core/uikit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <cmath>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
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

// Returns a tool button whose text is "…"; callers may overwrite it, as the query tab does with
// "▼" for btnMenu.
QToolButton* smallButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("…"));
    return b;
}

// A maxLength of zero or less leaves QLineEdit's own limit. For example, edit(t, "tghs", 32) stops
// input at 32 characters.
QLineEdit* edit(QWidget* parent, const char* name, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// Delegates to makeDateEdit, so every date field of the window is made the same way and only the
// name differs.
QDateEdit* dateEdit(QWidget* parent, const char* name) { return makeDateEdit(parent, QString::fromLatin1(name)); }

// Each grid hides its quick filter and takes a custom context menu policy, so the tab builders can
// pop their own menus on customContextMenuRequested. An empty sums list means the grid gets no sum
// columns.
DataGrid* grid(QWidget* parent, const char* name, const QString& queryName, const QList<GridColumn>& cols,
               const QStringList& sums = {}) {
    auto* g = new DataGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setQuickFilterVisible(false);
    // A model of its own: several grids show the same query. A kind without a partner has no partner grids' query.
    if (!queryName.isEmpty()) g->setQuery(F_DataModule->query(queryName));
    g->setColumns(cols);
    g->setSumColumns(sums);
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The rows keep the order of the statement until the operator sorts by a column.
    g->view()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    return g;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building

DocumentWindow::DocumentWindow(QWidget* parent) : QDialog(parent) {}

// Called once per window. Each field the handlers use is created here, so no handler may run
// before build returns.
void DocumentWindow::build(const DocWindowShape& shape) {
    m_shape = shape;
    setObjectName(m_shape.objectName);
    setWindowTitle(m_shape.title);
    setFixedSize(m_shape.size);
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
    // value(i) yields an empty caption when the shape lists fewer than three, so all three tabs
    // are always added, possibly untitled.
    cxPageControl1->addTab(cxTabSheet1, m_shape.tabCaptions.value(0));
    cxPageControl1->addTab(cxTabSheet2, m_shape.tabCaptions.value(1));
    cxPageControl1->addTab(cxTabSheet3, m_shape.tabCaptions.value(2));
    // The order matters: buildPartnerListPanel hides btnSearchGhs and btnGhsSele, which only exist
    // after the pending and query tabs are built, and applyObjectNames must see every child, menus
    // and actions included.
    buildEntryTab();
    buildPendingTab();
    buildQueryTab();
    buildPartnerListPanel();
    applyObjectNames();

    // Reacts to every tab change, whether by mouse, keyboard or code. The entry tab has no enter
    // step; only the pending and query tabs load their data on entry.
    connect(cxPageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        // A tab the operator's rights hide is never shown, whatever way led to it.
        if (i >= 0 && (!cxPageControl1->isTabVisible(i) || !cxPageControl1->isTabEnabled(i))) {
            // Falls back to the entry tab. This setCurrentIndex emits currentChanged again with
            // index 0, which then runs through this same handler.
            cxPageControl1->setCurrentIndex(0);
            return;
        }
        // While m_dateFilling is set, tab changes skip the enter steps, so the grids are not
        // reloaded in the middle of that fill.
        if (m_dateFilling) return;
        QWidget* w = cxPageControl1->currentWidget();
        if (w == cxTabSheet2) guarded([this] { enterPendingTab(); });
        else if (w == cxTabSheet3) guarded([this] { enterQueryTab(); });
    });

    // F2 uses onWhen: its callback returns false on the query tab, where it does nothing, and true
    // when it handled the key. These key callbacks call the handlers directly, not through
    // guarded.
    keyTable(this)
        ->onWhen(Qt::Key_F2, QStringLiteral("录入页：添加商品；待审核页：查询"),
                 [this] {
                     QWidget* tab = cxPageControl1->currentWidget();
                     if (tab == cxTabSheet1) btnAddOldClick();
                     else if (tab == cxTabSheet2) btnSearch2Click();
                     else return false;
                     return true;
                 })
        .on(Qt::Key_F5, QStringLiteral("保存单据（往来单位面板打开时：选定所选单位）"),
            [this] {
                // The supplier panel on the entry tab is checked before the window-wide partner
                // list, so when both are open, F5 confirms the supplier panel. Only with neither
                // open does F5 save the document.
                if (!RzPanelGhs->isHidden()) btnGhsOKClick();
                else if (!RzPanel_Ghs2->isHidden()) btnGhs2OKClick();
                else btnOKClick();
            })
        .on(Qt::Key_F9, QStringLiteral("新商品添加（往来单位面板打开时：修改所选单位）"),
            [this] {
                // F9 has only one panel case: the partner-list frame has no modify button, so with
                // it open F9 still adds new goods.
                if (!RzPanelGhs->isHidden()) btnGhsModiClick();
                else btnAddNewClick();
            })
        .on(Qt::Key_Escape, QStringLiteral("关闭打开的面板，没有面板时关闭窗口"), [this] {
            // Esc closes one layer per press: the supplier panel, then the partner list, and only
            // then the window through btnCancelClick.
            if (!RzPanelGhs->isHidden()) RzPanelGhs->hide();
            else if (!RzPanel_Ghs2->isHidden()) RzPanel_Ghs2->hide();
            else btnCancelClick();
        });
    // Taken before the focused control sees them (an edit would keep Esc, a grid F2).
    for (int key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F5, Qt::Key_F9, Qt::Key_Escape}) {
        // With Qt::WindowShortcut each sequence fires while focus is anywhere inside this window.
        // Each shortcut passes its own key to handleKey; F3 is among them, though the key table
        // above binds no action to it.
        auto* sc = new QShortcut(QKeySequence(key), this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, [this, key] { handleKey(key); });
    }
}

// m_shape.objectNames maps a built name to the name the document kind wants. findChildren walks
// all descendants, grids' inner widgets, menus and actions included, but not the window itself.
void DocumentWindow::applyObjectNames() {
    // With no map, every object keeps the name given in the builders.
    if (m_shape.objectNames.isEmpty()) return;
    // Collected first, renamed after: two roles may swap their names.
    QList<QPair<QObject*, QString>> renames;
    for (QObject* o : findChildren<QObject*>()) {
        // Lookup is by the name an object carries now. For example, with the map {"cxGridView" →
        // "X"}, only the object named cxGridView becomes X, and an object already named X is left
        // as it is.
        const auto it = m_shape.objectNames.constFind(o->objectName());
        if (it != m_shape.objectNames.constEnd()) renames.append({o, it.value()});
    }
    for (const auto& r : renames) r.first->setObjectName(r.second);
}

// Lays out the entry tab top to bottom: a title with the document number jsn, the partner and date
// row, the action buttons, the line grid, and the totals and save row. Over that it places the
// barcode and supplier panels, then the lines' menu and all signal connections.
void DocumentWindow::buildEntryTab() {
    QWidget* t = cxTabSheet1;
    auto* v = new QVBoxLayout(t);
    v->setContentsMargins(6, 6, 6, 6);

    auto* top = new QHBoxLayout;
    auto* title = new QLabel(m_shape.title, t);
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
    partnerLabel = new QLabel(m_shape.partner.caption + QStringLiteral("："), t);
    row->addWidget(partnerLabel);
    comPartner = new QComboBox(t);
    comPartner->setObjectName(QStringLiteral("comPartner"));
    comPartner->setMinimumWidth(200);
    row->addWidget(comPartner);
    // Three partner cases: with no partner, the label, tghs and btnSeleGhs are hidden; with a
    // combo, the label and comPartner show; otherwise the label, tghs and btnSeleGhs show. The
    // combo's visibility depends only on partnerByCombo.
    comPartner->setVisible(m_shape.partnerByCombo());
    tghs = edit(t, "tghs", 32);
    tghs->setToolTip(QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询"));
    // The placeholder repeats the tooltip, so the searchable fields stay readable in the empty
    // box.
    tghs->setPlaceholderText(tghs->toolTip());
    tghs->setMinimumWidth(300);
    refuseSearchCharacters(tghs);
    row->addWidget(tghs);
    btnSeleGhs = smallButton(t, "btnSeleGhs");
    row->addWidget(btnSeleGhs);
    if (!m_shape.hasPartner())
        for (QWidget* w : {static_cast<QWidget*>(partnerLabel), static_cast<QWidget*>(tghs), static_cast<QWidget*>(btnSeleGhs)})
            w->hide();
    if (m_shape.partnerByCombo()) {
        tghs->hide();
        btnSeleGhs->hide();
    }
    row->addStretch();
    row->addWidget(new QLabel(m_shape.dateCaption, t));
    dateCg = dateEdit(t, "dateCg");
    row->addWidget(dateCg);
    v->addLayout(row);

    auto* buttons = new QHBoxLayout;
    btnAddOld = namedButton(t, "btnAddOld", m_shape.addOldCaption);
    btnAddNew = namedButton(t, "btnAddNew", QStringLiteral("新商品添加(F9)"));
    btnInOut = namedButton(t, "btnInOut", QStringLiteral("单据导入"));
    btnInOut->setToolTip(QStringLiteral("模板中标题为红色的列,要求必须输入！"));
    btnModi = namedButton(t, "btnModi", QStringLiteral("修改"));
    btnDel = namedButton(t, "btnDel", QStringLiteral("删除"));
    // InstantPopup makes a click open the menu at once, so the button itself runs no action;
    // printing and preview are its two menu actions.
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

    // The lines' grid takes stretch factor 1, so it gets all the height the fixed rows leave.
    cxGridView = grid(t, "cxGridView", m_shape.lineQuery, m_shape.entryColumns, m_shape.entrySums);
    v->addWidget(cxGridView, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(m_shape.payableCaption, t));
    tyfje = edit(t, "tyfje");
    // The payable amount is only filled in by code.
    tyfje->setReadOnly(true);
    tyfje->setAlignment(Qt::AlignRight);
    tyfje->setFixedWidth(110);
    bottom->addWidget(tyfje);
    bottom->addWidget(new QLabel(m_shape.paidCaption, t));
    tsfje = edit(t, "tsfje", 16);
    tsfje->setAlignment(Qt::AlignRight);
    // Totals of quantities are the lines' sums, never typed.
    tsfje->setReadOnly(!m_shape.bottomSums.isEmpty());
    setNumberValidator(tsfje, 6);
    // A typed amount is shown in the money format, as the program shows the amounts it fills in.
    connect(tsfje, &QLineEdit::editingFinished, this, [this] {
        if (!m_shape.bottomSums.isEmpty()) return;
        bool ok = false;
        const double x = tsfje->text().trimmed().toDouble(&ok);
        // The decimals come from G.cs_xsws, clamped to 0..6. For example, with G.cs_xsws = 2,
        // "3.5" becomes "3.50"; with a value of -1, zero decimals are used.
        const int d = qBound(0, G.cs_xsws, 6);
        // Text that does not parse, and infinite or NaN values, stay as typed.
        if (ok && std::isfinite(x)) tsfje->setText(QString::number(roundHalfAway(x, d), 'f', d));
    });
    tsfje->setFixedWidth(110);
    bottom->addWidget(tsfje);
    comJsfs = new QComboBox(t);
    comJsfs->setObjectName(QStringLiteral("comJsfs"));
    bottom->addWidget(comJsfs);
    settleLabel = new QLabel(m_shape.settleText, t);
    settleLabel->setObjectName(QStringLiteral("settleLabel"));
    bottom->addWidget(settleLabel);
    // At most one settlement control shows: the combo when settleKind is set; otherwise the fixed
    // label, and only if settleText is non-empty.
    comJsfs->setVisible(!m_shape.settleKind.isEmpty());
    settleLabel->setVisible(m_shape.settleKind.isEmpty() && !m_shape.settleText.isEmpty());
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
    // It shows partner.listQuery, the same query name as cxGrid4View in the partner-list frame.
    cxGridGhsView = grid(RzPanelGhs, "cxGridGhsView", m_shape.partner.listQuery, m_shape.partnerColumns);
    gv->addWidget(cxGridGhsView, 1);
    auto* gb = new QHBoxLayout;
    gb->addWidget(new QLabel(QStringLiteral("查找") + m_shape.partner.caption + QStringLiteral("(F2)："), RzPanelGhs));
    tkey = edit(RzPanelGhs, "tkey", 32);
    tkey->setToolTip(QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询"));
    refuseSearchCharacters(tkey);
    gb->addWidget(tkey, 1);
    btnGhsAdd = namedButton(RzPanelGhs, "btnGhsAdd", QStringLiteral("添加") + m_shape.partner.caption + QStringLiteral("(F8)"));
    btnGhsModi = namedButton(RzPanelGhs, "btnGhsModi", QStringLiteral("修改(F9)"));
    btnGhsOK = namedButton(RzPanelGhs, "btnGhsOK", QStringLiteral("确定(F5)"));
    btnGhsExit = namedButton(RzPanelGhs, "btnGhsExit", QStringLiteral("退出(Esc)"));
    for (QPushButton* b : {btnGhsAdd, btnGhsModi, btnGhsOK, btnGhsExit}) gb->addWidget(b);
    gv->addLayout(gb);
    RzPanelGhs->setGeometry(10, 60, 930, 380);
    RzPanelGhs->hide();
    // Each shape flag only hides a button; its signal is still connected below.
    btnGhsAdd->setVisible(m_shape.partnerAdd);
    btnAddNew->setVisible(m_shape.newGoods);
    btnInOut->setVisible(m_shape.import);

    // Context menu of the lines.
    menuLines = new QMenu(this);
    menuLines->setObjectName(QStringLiteral("PopupMenu1"));
    menuLines->addAction(QStringLiteral("新增商品(&U)"), this, [this] { btnAddOldClick(); });
    menuLinesModi = menuLines->addAction(QStringLiteral("修改商品(&V)"), this, [this] { btnModiClick(); });
    menuLinesDel = menuLines->addAction(QStringLiteral("删除商品(&W)"), this, [this] { btnDelClick(); });
    // The first caption says "hide" because the barcode panel starts shown; the popup handler
    // resets it each time.
    menuBarcode = menuLines->addAction(QStringLiteral("隐藏条码输入面板(&Z)"), this, [this] { toggleBarcodePanel(); });
    menuBarcode->setVisible(m_shape.barcode);
    // Enabling is redone on each right-click, so modify and delete are greyed out whenever
    // newDocumentHasLines reports no lines.
    connect(cxGridView->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const bool rows = newDocumentHasLines();
        menuLinesModi->setEnabled(rows);
        menuLinesDel->setEnabled(rows);
        menuBarcode->setText(!RzPanel_Tm->isHidden() ? QStringLiteral("隐藏条码输入面板(&Z)")
                                                     : QStringLiteral("显示条码输入面板(&Z)"));
        // For a scroll-area view, the request point is in viewport coordinates, hence the mapping
        // through viewport().
        menuLines->popup(cxGridView->view()->viewport()->mapToGlobal(p));
    });

    // textEdited fires only on the operator's typing, so code that fills tghs does not start
    // tghsKeyUp.
    connect(tghs, &QLineEdit::textEdited, this, [this] { guarded([this] { tghsKeyUp(); }); });
    // activated fires only on the operator's choice. An item whose key is "-1" is the
    // add-a-partner entry; any other choice is left as chosen.
    connect(comPartner, &QComboBox::activated, this, [this](int i) {
        if (getComboKey(comPartner, i) != QLatin1String("-1")) return;
        // The last item adds a partner; the box is refilled and left for the operator to choose.
        comPartner->setCurrentIndex(-1);
        guarded([this] {
            if (QDialog* w = partnerAddForm()) openChild(w);
            // The key is read after the add form closes and before fillPartnerCombo rebuilds the
            // items, then the selection is restored by key. If the key is empty or "-1", no item
            // is reselected by this loop.
            const QString chosen = getComboKey(comPartner, comPartner->currentIndex());
            fillPartnerCombo();
            for (int j = 0; j < comPartner->count(); ++j)
                if (!chosen.isEmpty() && chosen != QLatin1String("-1") && getComboKey(comPartner, j) == chosen)
                    comPartner->setCurrentIndex(j);
        });
    });
    connect(btnSeleGhs, &QToolButton::clicked, this, [this] { guarded([this] { btnSeleGhsClick(); }); });
    // dateChanged also fires on dates set by code, and dateCgChange is called without guarded.
    connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
    connect(btnAddOld, &QPushButton::clicked, this, [this] { guarded([this] { btnAddOldClick(); }); });
    connect(btnAddNew, &QPushButton::clicked, this, [this] { guarded([this] { btnAddNewClick(); }); });
    connect(btnInOut, &QPushButton::clicked, this, [this] { guarded([this] { btnInOutClick(); }); });
    connect(btnModi, &QPushButton::clicked, this, [this] { guarded([this] { btnModiClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guarded([this] { btnDelClick(); }); });
    connect(btnPrin_W, &QAction::triggered, this, [this] { guarded([this] { btnPrin_WClick(); }); });
    connect(btnPrin_X, &QAction::triggered, this, [this] { guarded([this] { btnPrin_XClick(); }); });
    connect(tSptm, &QLineEdit::returnPressed, this, [this] { guarded([this] { tSptmKeyPress(); }); });
    // The × only hides the panel; the same panel can be shown again from the lines' menu.
    connect(tmClose, &QToolButton::clicked, RzPanel_Tm, &QWidget::hide);
    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(cxGridView, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btnModiClick(); }); });
    // Unlike tghs, tkey uses textChanged, so text set by code also runs tkeyChange.
    connect(tkey, &QLineEdit::textChanged, this, [this] { guarded([this] { tkeyChange(); }); });
    connect(btnGhsAdd, &QPushButton::clicked, this, [this] { guarded([this] { btnGhsAddClick(); }); });
    connect(btnGhsModi, &QPushButton::clicked, this, [this] { guarded([this] { btnGhsModiClick(); }); });
    connect(btnGhsOK, &QPushButton::clicked, this, [this] { guarded([this] { btnGhsOKClick(); }); });
    connect(btnGhsExit, &QPushButton::clicked, this, [this] { btnGhsExitClick(); });
    // Double-clicking a supplier row confirms it, like btnGhsOK or F5.
    connect(cxGridGhsView, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btnGhsOKClick(); }); });
}

// Lays out the pending tab: a search row, the pending documents over their lines (3:2 in height),
// and a side box with the kind's explanation and the document buttons. It then builds the two
// menus and the connections.
void DocumentWindow::buildPendingTab() {
    QWidget* t = cxTabSheet2;
    auto* v = new QVBoxLayout(t);
    v->setContentsMargins(6, 6, 6, 6);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(m_shape.pendingKeyCaption, t));
    tchkKey = edit(t, "tchkKey", 32);
    refuseSearchCharacters(tchkKey);
    row->addWidget(tchkKey);
    pendingPartnerLabel = new QLabel(m_shape.partner.caption + QStringLiteral("名称："), t);
    row->addWidget(pendingPartnerLabel);
    tGhsName = edit(t, "tGhsName", 32);
    refuseSearchCharacters(tGhsName);
    row->addWidget(tGhsName);
    btnSearchGhs = smallButton(t, "btnSearchGhs");
    row->addWidget(btnSearchGhs);
    btnSearch2 = namedButton(t, "btnSearch2", QStringLiteral("查询(F2)"));
    row->addWidget(btnSearch2);
    row->addSpacing(12);
    pendingPartnerCaption = new QLabel(m_shape.partner.caption + QStringLiteral("："), t);
    row->addWidget(pendingPartnerCaption);
    ghsname = new QLabel(t);
    ghsname->setObjectName(QStringLiteral("ghsname"));
    ghsname->setStyleSheet(QStringLiteral("color:#1f4e79;font-weight:bold;"));
    row->addWidget(ghsname, 1);
    // Without a partner, the five partner widgets are hidden and a stretch keeps the key field and
    // search button at the left. With a partner, ghsname's stretch fills the row instead.
    if (!m_shape.hasPartner()) {
        for (QWidget* w : {static_cast<QWidget*>(pendingPartnerLabel), static_cast<QWidget*>(tGhsName),
                           static_cast<QWidget*>(btnSearchGhs), static_cast<QWidget*>(pendingPartnerCaption),
                           static_cast<QWidget*>(ghsname)})
            w->hide();
        row->addStretch();
    }
    v->addLayout(row);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    cxGrid2View = grid(t, "cxGrid2View", m_shape.pendingQuery, m_shape.pendingColumns, m_shape.pendingSums);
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
    cxGrid3View = grid(t, "cxGrid3View", m_shape.pendingLinesQuery, m_shape.pendingLineColumns, m_shape.pendingLineSums);
    left->addWidget(cxGrid3View, 2);
    body->addLayout(left, 1);

    auto* side = new QGroupBox(QStringLiteral("说明："), t);
    side->setObjectName(QStringLiteral("RzGroupBox_Sm"));
    side->setFixedWidth(200);
    auto* sv = new QVBoxLayout(side);
    // Each explanation line gets its own word-wrapped label. With an empty list, the stretch
    // pushes the buttons to the bottom of the box.
    for (const QString& s : m_shape.explanation) {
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
    // Shared because the single-check action is added first when pendingMenuExtras is set and last
    // otherwise.
    const auto checkOne = [this] { guarded([this] { menuCheckOneClick(); }); };
    // With extras, the menu reads: check one, view (&X), delete, export, print. Without them: view
    // under pendingViewCaption, delete only if pendingMenuDelete, then check one.
    if (m_shape.pendingMenuExtras) menuPending->addAction(m_shape.checkOneCaption, this, checkOne);
    menuPending->addAction(m_shape.pendingMenuExtras ? QStringLiteral("查看单据(&X)") : m_shape.pendingViewCaption, this,
                           [this] { guarded([this] { btn_ChaKanClick(); }); });
    if (m_shape.pendingMenuExtras || m_shape.pendingMenuDelete)
        menuPending->addAction(QStringLiteral("删除单据(&Y)"), this, [this] { guarded([this] { btn_DeleClick(); }); });
    if (m_shape.pendingMenuExtras) {
        menuPending->addAction(QStringLiteral("导出Excel表(&E)"), this, [this] { guarded([this] { btn_ExportClick(); }); });
        menuPending->addAction(QStringLiteral("打印(&Z)"), this, [this] { guarded([this] { btn_PrinClick(); }); });
    } else {
        menuPending->addAction(m_shape.checkOneCaption, this, checkOne);
    }
    connect(cxGrid2View->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        menuPending->popup(cxGrid2View->view()->viewport()->mapToGlobal(p));
    });
    menuPendingLines = new QMenu(this);
    menuPendingLines->setObjectName(QStringLiteral("PopupMenu3"));
    QAction* a1 = menuPendingLines->addAction(QStringLiteral("增加商品(&X)"), this, [this] { guarded([this] { btnAddClick(); }); });
    QAction* a2 = menuPendingLines->addAction(QStringLiteral("修改商品(&Y)"), this, [this] { guarded([this] { btnTab2ModiClick(); }); });
    QAction* a3 = menuPendingLines->addAction(QStringLiteral("删除商品 (&Z)"), this, [this] { guarded([this] { btnDeleClick(); }); });
    // The three line actions follow btnAdd's enabled state at the moment of the right-click. The
    // local action pointers are captured by value, since the lambda outlives this function.
    connect(cxGrid3View->view(), &QWidget::customContextMenuRequested, this, [this, a1, a2, a3](const QPoint& p) {
        for (QAction* a : {a1, a2, a3}) a->setEnabled(btnAdd->isEnabled());
        menuPendingLines->popup(cxGrid3View->view()->viewport()->mapToGlobal(p));
    });

    connect(btnSearch2, &QPushButton::clicked, this, [this] { guarded([this] { btnSearch2Click(); }); });
    // btnSearchGhsClick is called without guarded.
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
    // Moving the current pending document reloads cxGrid3View's lines through setShspList.
    connect(cxGrid2View, &DataGrid::currentRowChanged, this, [this](int) { guarded([this] { setShspList(); }); });
    connect(cxGrid2View, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btn_ChaKanClick(); }); });
    connect(cxGrid3View, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btnTab2ModiClick(); }); });
}

// Lays out the query tab: a date range with a period menu, an optional partner filter, a key
// field, three radio views and the audited-document buttons. Above them sit the stacked pages of
// grids the views switch between, followed by the menu and the connections.
void DocumentWindow::buildQueryTab() {
    QWidget* t = cxTabSheet3;
    auto* v = new QVBoxLayout(t);
    v->setContentsMargins(6, 6, 6, 6);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(m_shape.queryDateCaption, t));
    tdate1 = dateEdit(t, "tdate1");
    row->addWidget(tdate1);
    row->addWidget(new QLabel(QStringLiteral("至"), t));
    tdate2 = dateEdit(t, "tdate2");
    row->addWidget(tdate2);
    btnMenu = smallButton(t, "btnMenu");
    btnMenu->setText(QStringLiteral("▼"));
    row->addWidget(btnMenu);
    // The menu passes the chosen item's index to setPeriod.
    PopupMenu_Date = makePeriodMenu(this, [this](int i) { guarded([this, i] { setPeriod(i); }); });
    row->addSpacing(8);
    // Caption cases: with no partner, or when the key finds goods, it is queryKeyCaption;
    // otherwise it is the partner caption plus "/单据号：" when the key also matches document numbers,
    // else the partner caption plus "名称：". lDisp is created here but added after the filter combo.
    lDisp = new QLabel(!m_shape.hasPartner() || m_shape.queryKeyFindsGoods ? m_shape.queryKeyCaption
                       : m_shape.queryKeyMatchesNumber ? m_shape.partner.caption + QStringLiteral("/单据号：")
                                                       : m_shape.partner.caption + QStringLiteral("名称："),
                       t);
    lDisp->setObjectName(QStringLiteral("lDisp"));
    comPartnerFilter = new QComboBox(t);
    comPartnerFilter->setObjectName(QStringLiteral("comPartnerFilter"));
    comPartnerFilter->setMinimumWidth(120);
    // The filter combo is placed only when the shape gives an "all" text; otherwise it stays a
    // hidden child outside the layout.
    if (!m_shape.partnerFilterAllText.isEmpty()) {
        row->addWidget(new QLabel(m_shape.partnerFilterCaption, t));
        row->addWidget(comPartnerFilter);
        row->addSpacing(8);
    } else {
        comPartnerFilter->hide();
    }
    row->addWidget(lDisp);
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
    // Radio buttons sharing a parent are exclusive. The document view starts checked to match the
    // stack's first page, and the summary view can be hidden.
    rDjb->setChecked(true);
    rHzb->setVisible(m_shape.summaryView);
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

    // Pages are added in the radio buttons' order: documents, summary, detail.
    queryPanels = new QStackedWidget(t);
    queryPanels->setObjectName(QStringLiteral("queryPanels"));
    // 单据表
    auto* p1 = new QWidget;
    p1->setObjectName(QStringLiteral("RzPanel_Djb"));
    auto* p1v = new QVBoxLayout(p1);
    p1v->setContentsMargins(0, 0, 0, 0);
    // Documents take three parts of the page's height and their lines two.
    cxGrid1View = grid(p1, "cxGrid1View", m_shape.auditedQuery, m_shape.auditedColumns, m_shape.auditedSums);
    p1v->addWidget(cxGrid1View, 3);
    auto* p1row = new QHBoxLayout;
    p1row->addWidget(new QLabel(QStringLiteral("单据的详细信息："), p1));
    Label6 = new QLabel(p1);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setStyleSheet(QStringLiteral("color:#1f4e79;font-weight:bold;"));
    p1row->addWidget(Label6, 1);
    p1v->addLayout(p1row);
    cxGrid11View = grid(p1, "cxGrid11View", m_shape.auditedLinesQuery, m_shape.auditedLineColumns, m_shape.auditedLineSums);
    p1v->addWidget(cxGrid11View, 2);
    queryPanels->addWidget(p1);
    // 汇总表
    auto* p2 = new QWidget;
    p2->setObjectName(QStringLiteral("RzPanel_Hzb"));
    auto* p2v = new QVBoxLayout(p2);
    p2v->setContentsMargins(0, 0, 0, 0);
    // The summary grid's query name is fixed, not taken from the shape.
    cxGrid21View = grid(p2, "cxGrid21View", QStringLiteral("Q_GoodsHZ"), m_shape.summaryColumns, m_shape.summarySums);
    p2v->addWidget(cxGrid21View, 3);
    auto* p2row = new QHBoxLayout;
    p2row->addWidget(new QLabel(QStringLiteral("单据详细信息："), p2));
    gname = new QLabel(p2);
    gname->setObjectName(QStringLiteral("gname"));
    gname->setStyleSheet(QStringLiteral("color:#1f4e79;font-weight:bold;"));
    p2row->addWidget(gname, 1);
    p2v->addLayout(p2row);
    cxGrid22View = grid(p2, "cxGrid22View", m_shape.summaryMovesQuery, m_shape.summaryMoveColumns, m_shape.summaryMoveSums);
    p2v->addWidget(cxGrid22View, 2);
    queryPanels->addWidget(p2);
    // 明细表
    auto* p3 = new QWidget;
    p3->setObjectName(QStringLiteral("RzPanel_Mxb"));
    auto* p3v = new QVBoxLayout(p3);
    p3v->setContentsMargins(0, 0, 0, 0);
    cxGrid35View = grid(p3, "cxGrid35View", m_shape.detailQuery, m_shape.detailColumns, m_shape.detailSums);
    p3v->addWidget(cxGrid35View);
    queryPanels->addWidget(p3);
    v->addWidget(queryPanels, 1);

    menuAudited = new QMenu(this);
    menuAudited->setObjectName(QStringLiteral("PopupMenu4"));
    menuAudited->addAction(QStringLiteral("查看单据(&Y)"), this, [this] { guarded([this] { btn_Chakan3Click(); }); });
    menuUnCheck = menuAudited->addAction(QStringLiteral("取消审核(&Z)"), this, [this] { guarded([this] { menuUnCheckOneClick(); }); });
    // The audited menu pops on the documents, summary-moves and detail grids, but not on
    // cxGrid11View or cxGrid21View. Double-click viewing also covers cxGrid11View.
    for (DataGrid* g : {cxGrid1View, cxGrid22View, cxGrid35View}) {
        connect(g->view(), &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) {
            menuAudited->popup(g->view()->viewport()->mapToGlobal(p));
        });
    }
    for (DataGrid* g : {cxGrid1View, cxGrid11View, cxGrid22View, cxGrid35View})
        connect(g, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btn_Chakan3Click(); }); });
    // Master-detail links: the current document fills cxGrid11View through setDjDetailList, and
    // the current summary row fills the moves through setGoodsList.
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
    // The query tab's exit runs btn_Exit3Click, while the pending tab's exit shares btnCancelClick
    // with Esc.
    connect(btn_Exit3, &QPushButton::clicked, this, [this] { btn_Exit3Click(); });
    connect(btn_Prin3, &QPushButton::clicked, this, [this] { guarded([this] { btn_Prin3Click(); }); });
    connect(btn_Export3, &QPushButton::clicked, this, [this] { guarded([this] { btn_Export3Click(); }); });
    connect(btn_UnChk, &QPushButton::clicked, this, [this] { guarded([this] { btn_UnChkClick(); }); });
}

// The partner list is a child of the window itself, not of a tab, so it can cover any tab. It
// starts hidden, and F5 and Esc check it after the supplier panel.
void DocumentWindow::buildPartnerListPanel() {
    RzPanel_Ghs2 = new QFrame(this);
    RzPanel_Ghs2->setObjectName(QStringLiteral("RzPanel_Ghs2"));
    RzPanel_Ghs2->setFrameShape(QFrame::StyledPanel);
    RzPanel_Ghs2->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(RzPanel_Ghs2);
    auto* row = new QHBoxLayout;
    chkGhsAll = new QCheckBox(QStringLiteral("查询全部") + m_shape.partner.caption, RzPanel_Ghs2);
    chkGhsAll->setObjectName(QStringLiteral("chkGhsAll"));
    chkGhsCurr = new QCheckBox(QStringLiteral("查询当前列表中的") + m_shape.partner.caption, RzPanel_Ghs2);
    chkGhsCurr->setObjectName(QStringLiteral("chkGhsCurr"));
    row->addWidget(chkGhsAll);
    row->addWidget(chkGhsCurr);
    row->addStretch();
    v->addLayout(row);
    // It shows the same partner.listQuery as the supplier panel's grid.
    cxGrid4View = grid(RzPanel_Ghs2, "cxGrid4View", m_shape.partner.listQuery, m_shape.partnerListColumns);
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
    // Must run after the pending and query tabs, whose btnSearchGhs and btnGhsSele it hides.
    if (!m_shape.partnerListPanel) {
        // Plain search fields instead: the panel stays hidden and its names free for the kind's own.
        btnSearchGhs->hide();
        btnGhsSele->hide();
        RzPanel_Ghs2->setObjectName(QString());
        // Clearing names down through the grid's inner widgets keeps applyObjectNames from
        // matching any of them. The connections below are still made.
        for (QObject* o : RzPanel_Ghs2->findChildren<QObject*>()) o->setObjectName(QString());
    }
    connect(chkGhsAll, &QCheckBox::clicked, this, [this] { guarded([this] { chkGhsAllClick(); }); });
    connect(chkGhsCurr, &QCheckBox::clicked, this, [this] { guarded([this] { chkGhsCurrClick(); }); });
    connect(btnGhs2OK, &QPushButton::clicked, this, [this] { guarded([this] { btnGhs2OKClick(); }); });
    connect(btnGhs2Exit, &QPushButton::clicked, this, [this] { btnGhs2ExitClick(); });
    connect(cxGrid4View, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btnGhs2OKClick(); }); });
}

