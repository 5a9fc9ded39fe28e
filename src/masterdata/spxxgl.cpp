/*
 * Manages goods and their classes in one window: a class tree on the left filters the goods grid
 * on the right, and menus and buttons add, modify, delete, disable, import, export and print goods
 * or price labels. All rows live in shared data module queries (Q_Goods, ADOQueryGoodsClass,
 * ADOQueryGoodsClass2, Q_GoodsPrin), opened here and closed again in done. m_filter and
 * m_filterText hold the current class or key filter, and openGoods turns them into the goods SQL
 * each time anything changes. Child dialogs go through openChild, whose depth count stops
 * FormActivate from resetting the window when a child closes. m_selecting blocks the tree's
 * selection signal while code, not the user, moves the selection.
 */
#include "masterdata/spxxgl.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/dialect.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/report.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsops.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_jmmodi.h"
#include "masterdata/spxxgl_import.h"
#include "masterdata/spxxgl_modi.h"
#include "security/rights.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Not auto-default, so Return in the search edits presses none of these buttons.
QPushButton* toolButton(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon) {
    auto* b = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumWidth(72);
    return b;
}

QAction* menuAction(QMenu* menu, const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Every filter openGoods adds starts with " and", so it must follow this where clause; the row
// coded 00000000 is never listed.
const QString kGoodsSelect = QStringLiteral(
    "select a.*,b.gc_name from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and a.g_sn<>'00000000'");

}  // namespace

// F6 focuses and selects the quick-search edit.
TF_Spxxgl::TF_Spxxgl(QWidget* parent) : QDialog(parent) {
    keyTable(this)
        ->on(Qt::Key_F6, QStringLiteral("转到查找框"), [this] {
            tkey->setFocus();
            tkey->selectAll();
        })
        .on(Qt::Key_Return, QString(), [] {});  // no default button here

    setObjectName(QStringLiteral("F_Spxxgl"));
    setWindowTitle(QStringLiteral("商品信息管理"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* main = new QHBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    main->addWidget(splitter);

    // ---- left: classes
    auto* left = new QGroupBox(QStringLiteral("商品类别"), splitter);
    left->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* ll = new QVBoxLayout(left);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("类别名称："), left));
    tname = new QLineEdit(left);
    tname->setObjectName(QStringLiteral("tname"));
    tname->setMaxLength(64);
    refuseSearchCharacters(tname);
    search->addWidget(tname, 1);
    btnSearch = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QString(), left);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setToolTip(QStringLiteral("查找类别"));
    btnSearch->setAutoDefault(false);
    search->addWidget(btnSearch);
    ll->addLayout(search);
    DBTreeView = new GoodsClassTree(left);
    // The tree calls this guard before it changes a class, so class edits need the goods right.
    DBTreeView->changeGuard = [] { return requireGoodsRight(QString()); };
    DBTreeView->setClassQuery(F_DataModule->query(QStringLiteral("ADOQueryGoodsClass")));
    ll->addWidget(DBTreeView, 1);
    for (const QString& line : {QStringLiteral("单击右键,在弹出菜单中选择不同"), QStringLiteral("菜单项进行类别的添加,删除,修改,"),
                                QStringLiteral("移动等操作")}) {
        auto* hint = new QLabel(line, left);
        hint->setStyleSheet(QStringLiteral("color: #d00000;"));
        ll->addWidget(hint);
    }

    // ---- right: goods
    auto* right = new QGroupBox(QStringLiteral("商品列表"), splitter);
    right->setObjectName(QStringLiteral("RzGroupBox2"));
    auto* rl = new QVBoxLayout(right);
    auto* bar = new QHBoxLayout;
    btnAdd2 = toolButton(right, "btnAdd2", QStringLiteral("增加"), QStyle::SP_FileDialogNewFolder);
    btnModi2 = toolButton(right, "btnModi2", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    btnDele2 = toolButton(right, "btnDele2", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    btnExport2 = toolButton(right, "btnExport2", QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    btnImport2 = toolButton(right, "btnImport2", QStringLiteral("导入"), QStyle::SP_ArrowDown);
    btn_Prin = toolButton(right, "btn_Prin", QStringLiteral("打印"), QStyle::SP_FileIcon);
    btnExit2 = toolButton(right, "btnExit2", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    for (QPushButton* b : {btnAdd2, btnModi2, btnDele2, btnExport2, btnImport2, btn_Prin, btnExit2}) bar->addWidget(b);
    bar->addStretch();
    rl->addLayout(bar);
    auto* keyBar = new QHBoxLayout;
    keyBar->addWidget(new QLabel(QStringLiteral("输入商品相关信息进行查询(F6)："), right));
    tkey = new QLineEdit(right);
    tkey->setObjectName(QStringLiteral("tkey"));
    tkey->setToolTip(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
    tkey->setMaxLength(64);
    refuseSearchCharacters(tkey);
    keyBar->addWidget(tkey, 1);
    btnSearch2 = toolButton(right, "btnSearch2", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    keyBar->addWidget(btnSearch2);
    chkDisp = new QCheckBox(QStringLiteral("显示禁用商品"), right);
    chkDisp->setObjectName(QStringLiteral("chkDisp"));
    keyBar->addWidget(chkDisp);
    rl->addLayout(keyBar);
    cxGridView = new DataGrid(right);
    cxGridView->setObjectName(QStringLiteral("cxGridView"));
    cxGridView->setToolTip(QStringLiteral("在右键菜单中禁用商品信息，打印商品信息"));
    cxGridView->setQuickFilterVisible(false);
    cxGridView->setQuery(F_DataModule->query(QStringLiteral("Q_Goods")));
    cxGridView->setColumns({
        GridColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), GridFormat::Text, 100),
        GridColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), GridFormat::Text, 150),
        GridColumn(QStringLiteral("hj_name"), QStringLiteral("所在货架"), GridFormat::Text, 80),
        GridColumn(QStringLiteral("gc_name"), QStringLiteral("商品类别"), GridFormat::Text, 90),
        GridColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), GridFormat::Text, 50),
        GridColumn(QStringLiteral("gg_name"), QStringLiteral("产品规格"), GridFormat::Text, 90),
        GridColumn(QStringLiteral("g_zdkc"), QStringLiteral("最低库存"), GridFormat::Integer, 64),
        GridColumn(QStringLiteral("g_kc"), QStringLiteral("当前库存"), GridFormat::Quantity, 70),
        GridColumn(QStringLiteral("g_iszp"), QStringLiteral("赠品"), GridFormat::Check, 40),
        GridColumn(QStringLiteral("g_jy"), QStringLiteral("禁用"), GridFormat::Check, 40),
        GridColumn(QStringLiteral("g_jj"), QStringLiteral("预设进价"), GridFormat::Money, 80),
        GridColumn(QStringLiteral("g_sj"), QStringLiteral("预设售价"), GridFormat::Money, 80),
        GridColumn(QStringLiteral("g_sj1"), QStringLiteral("一级价格"), GridFormat::Money, 80),
        GridColumn(QStringLiteral("g_sj2"), QStringLiteral("二级价格"), GridFormat::Money, 80),
        GridColumn(QStringLiteral("g_sj3"), QStringLiteral("三级价格"), GridFormat::Money, 80),
        GridColumn(QStringLiteral("g_sj4"), QStringLiteral("四级价格"), GridFormat::Money, 80),
        GridColumn(QStringLiteral("g_sj5"), QStringLiteral("五级价格"), GridFormat::Money, 80),
        GridColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), GridFormat::Text, 60),
        GridColumn(QStringLiteral("g_sccs"), QStringLiteral("产品产地"), GridFormat::Text, 90),
        GridColumn(QStringLiteral("g_bz"), QStringLiteral("备注"), GridFormat::Text, 120),
    });
    // Only the stock column is summed in the grid.
    cxGridView->setSumColumns({QStringLiteral("g_kc")});
    // A custom menu, so the lambda below can select the row under the pointer before goodsMenu
    // opens.
    cxGridView->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    rl->addWidget(cxGridView, 1);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // The tree keeps its width when the window resizes, and the grid takes all the extra space.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 1000});

    // ---- menus
    classMenu = new QMenu(this);
    classMenu->setObjectName(QStringLiteral("PopupMenu1"));
    btnAdd = menuAction(classMenu, "btnAdd", QStringLiteral("创建类别(&X)"));
    btnRename = menuAction(classMenu, "btnRename", QStringLiteral("重命名(&Y)"));
    btnDel = menuAction(classMenu, "btnDel", QStringLiteral("删除类别(&Z)"));
    goodsMenu = new QMenu(this);
    goodsMenu->setObjectName(QStringLiteral("PopupMenu2"));
    btnRModi = menuAction(goodsMenu, "btnRModi", QStringLiteral("修改(&S)"));
    btnRDel = menuAction(goodsMenu, "btnRDel", QStringLiteral("删除(&T)"));
    goodsMenu->addSeparator();
    btnRForbid = menuAction(goodsMenu, "btnRForbid", QStringLiteral("禁用(&U)"));
    // Checkable so prepareGoodsMenu can show the row's disabled state; by the time btnRForbidClick
    // runs, the check already holds the new state.
    btnRForbid->setCheckable(true);
    btnRModiJm = menuAction(goodsMenu, "btnRModiJm", QStringLiteral("修改简码(&V)"));
    btnRDispGoods = menuAction(goodsMenu, "btnRDispGoods", QStringLiteral("显示该类别商品(&W)"));
    goodsMenu->addSeparator();
    btnRPrinSele = menuAction(goodsMenu, "btnRPrinSele", QStringLiteral("打印被选择商品的标价签(&X)"));
    btnRPrinAll = menuAction(goodsMenu, "btnRPrinAll", QStringLiteral("打印所有商品的标价签(&Y)"));
    btnRPrinGoods = menuAction(goodsMenu, "btnRPrinGoods", QStringLiteral("打印商品信息(&Z)"));

    // ---- wiring
    connect(DBTreeView, &QTreeWidget::currentItemChanged, this, [this] {
        // Skipped while m_selecting is set, so a selection made by code never replaces the current
        // filter.
        if (!m_selecting) DBTreeViewClick();
    });
    connect(DBTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Right-click first makes the item under the pointer current, so the class actions work on
        // it.
        if (auto* item = DBTreeView->itemAt(pos)) DBTreeView->setCurrentItem(item);
        prepareClassMenu();
        classMenu->popup(DBTreeView->viewport()->mapToGlobal(pos));
    });
    connect(DBTreeView, &GoodsClassTree::classRenamed, this, [this] {
        // The goods show their class name.
        guarded([&] { openGoods(); });
    });
    // textEdited fires only on user typing, so setting the text from code does not search.
    connect(tname, &QLineEdit::textEdited, this, &TF_Spxxgl::tnameKeyPress);
    connect(btnSearch, &QPushButton::clicked, this, &TF_Spxxgl::btnSearchClick);
    connect(btnAdd, &QAction::triggered, this, &TF_Spxxgl::btnAddClick);
    connect(btnRename, &QAction::triggered, this, &TF_Spxxgl::btnRenameClick);
    connect(btnDel, &QAction::triggered, this, &TF_Spxxgl::btnDelClick);
    connect(btnAdd2, &QPushButton::clicked, this, &TF_Spxxgl::btnAdd2Click);
    connect(btnModi2, &QPushButton::clicked, this, &TF_Spxxgl::btnModi2Click);
    connect(btnDele2, &QPushButton::clicked, this, &TF_Spxxgl::btnDele2Click);
    connect(btnExport2, &QPushButton::clicked, this, &TF_Spxxgl::btnExport2Click);
    connect(btnImport2, &QPushButton::clicked, this, &TF_Spxxgl::btnImport2Click);
    connect(btn_Prin, &QPushButton::clicked, this, &TF_Spxxgl::btn_PrinClick);
    connect(btnExit2, &QPushButton::clicked, this, &TF_Spxxgl::btnExit2Click);
    // textChanged also fires when the text is set from code; FormActivate blocks it while it
    // clears the edit.
    connect(tkey, &QLineEdit::textChanged, this, &TF_Spxxgl::tkeyChange);
    connect(btnSearch2, &QPushButton::clicked, this, &TF_Spxxgl::btnSearch2Click);
    connect(chkDisp, &QCheckBox::toggled, this, &TF_Spxxgl::chkDispClick);
    connect(cxGridView, &DataGrid::rowDoubleClicked, this, [this](int) { btnModi2Click(); });
    connect(cxGridView->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex idx = cxGridView->view()->indexAt(pos);
        if (idx.isValid()) cxGridView->view()->setCurrentIndex(idx);
        prepareGoodsMenu();
        goodsMenu->popup(cxGridView->view()->viewport()->mapToGlobal(pos));
    });
    connect(btnRModi, &QAction::triggered, this, &TF_Spxxgl::btnRModiClick);
    connect(btnRDel, &QAction::triggered, this, &TF_Spxxgl::btnRDelClick);
    connect(btnRForbid, &QAction::triggered, this, &TF_Spxxgl::btnRForbidClick);
    connect(btnRModiJm, &QAction::triggered, this, &TF_Spxxgl::btnRModiJmClick);
    connect(btnRDispGoods, &QAction::triggered, this, &TF_Spxxgl::btnRDispGoodsClick);
    connect(btnRPrinSele, &QAction::triggered, this, &TF_Spxxgl::btnRPrinSeleClick);
    connect(btnRPrinAll, &QAction::triggered, this, &TF_Spxxgl::btnRPrinAllClick);
    connect(btnRPrinGoods, &QAction::triggered, this, &TF_Spxxgl::btnRPrinGoodsClick);

    // A fixed size, so the window cannot be resized; the splitter still moves.
    setFixedSize(1280, 700);
}

// ---- opening and the list -----------------------------------------------------------------------

int TF_Spxxgl::openChild(QDialog* child) {
    // The Leave guard decrements the depth even when showForm throws, so FormActivate never stays
    // blocked.
    ++m_childDepth;
    struct Leave { int& d; ~Leave() { --d; } } leave{m_childDepth};
    return showForm(child);
}

void TF_Spxxgl::FormActivate() {
    if (m_childDepth > 0) return;  // back from a dialog of this window: its handler reloads what changed
    // With m_selecting set, selecting the first class loads no class filter; the filter is reset
    // to none just after, so every goods row not disabled is shown.
    m_selecting = true;
    DBTreeView->reload();
    F_DataModule->query(QStringLiteral("ADOQueryGoodsClass2"))->open();
    DBTreeView->selectNth(0);
    m_selecting = false;
    m_filter = Filter::None;
    m_filterText.clear();
    {
        // Blocked so clearing the key and the check does not call tkeyChange or chkDispClick and
        // reload before the columns are set.
        QSignalBlocker b1(tkey), b2(chkDisp);
        tkey->clear();
        chkDisp->setChecked(false);
    }
    // The columns first: each change of a column lays out the rows shown, so it is done before the goods
    // are read (an unchanged column costs nothing).
    applyColumns();
    openGoods();
}

void TF_Spxxgl::applyColumns() {
    // The shelf, colour and origin columns are shown only when their settings are on.
    cxGridView->setColumnHidden(QStringLiteral("hj_name"), !G.isOn(QStringLiteral("cs_huojia")));
    cxGridView->setColumnHidden(QStringLiteral("color_name"), !G.isOn(QStringLiteral("cs_ys")));
    cxGridView->setColumnHidden(QStringLiteral("g_sccs"), !G.isOn(QStringLiteral("cs_chandi")));
    cxGridView->setColumnFormat(QStringLiteral("g_jj"), GridFormat::Money);
    cxGridView->setColumnFormat(QStringLiteral("g_sj"), GridFormat::Money);
    cxGridView->setColumnFormat(QStringLiteral("g_kc"), GridFormat::Quantity);
    // Cost prices only for roles with "显示商品成本价".
    cxGridView->setColumnHidden(QStringLiteral("g_jj"), !checkRight(QStringLiteral("qtcz"), 13));
}

void TF_Spxxgl::openGoods() {
    // The check shows only disabled goods (g_jy<>0); unchecked, only goods still in use.
    QString sql = kGoodsSelect + (chkDisp->isChecked() ? QStringLiteral(" and a.g_jy<>0") : QStringLiteral(" and a.g_jy=0"));
    QVariantMap params;
    if (m_filter == Filter::Class) {
        // A class matches by code prefix: filter "01" matches classes "01" and "0103" but not
        // "02".
        sql += QStringLiteral(" and substr(a.gc_sn,1,length(:f))=:f");
        params.insert(QStringLiteral("f"), m_filterText);
    } else if (m_filter == Filter::Key) {
        sql += QStringLiteral(" and (a.g_jm like :k escape '\\' or a.g_name like :k escape '\\' or "
                              "a.g_sn like :k escape '\\' or a.gg_name like :k escape '\\')");
        // The key is matched against the short code, the name, the code and the specification.
        params.insert(QStringLiteral("k"), likeAnywhere(m_filterText));
    }
    // Ordered by id, so locateGoods and the kept row index find a stable position.
    sql += QStringLiteral(" order by a.id");
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Goods"));
    openQueryProgressive(q, sql, params);
    if (!q->isEmpty()) cxGridView->selectRow(0);  // a focused row, as the buttons act on it
}

QString TF_Spxxgl::filterDescription() const {
    switch (m_filter) {
    case Filter::Class: return QStringLiteral("class:") + m_filterText;
    case Filter::Key: return QStringLiteral("key:") + m_filterText;
    default: return QString();
    }
}

bool TF_Spxxgl::hasGoods() const {
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Goods"));
    return q->isOpen() && !q->isEmpty();
}

// The query's record is moved to the grid's current row first, so the field read is always the
// selected one; with no current row the record is left where it is.
QString TF_Spxxgl::currentGoods(const QString& field) const {
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Goods"));
    const int row = cxGridView->currentRow();
    if (row >= 0) q->setRecNo(row);
    // "" when the query is closed or holds no rows.
    return q->isOpen() && !q->isEmpty() ? q->asString(field) : QString();
}

void TF_Spxxgl::locateGoods(const QString& id) {
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Goods"));
    // Does nothing for an empty id or an id no longer listed, as after a goods item leaves the
    // current filter.
    if (!id.isEmpty() && q->locate(QStringLiteral("id"), id)) cxGridView->selectRow(q->recNo());
}

void TF_Spxxgl::TF_Spxxgl_filterGoods(const QString& classSn) {
    guarded([&] {
        m_filter = Filter::Class;
        m_filterText = classSn;
        openGoods();
    });
}

void TF_Spxxgl::done(int r) {
    F_DataModule->query(QStringLiteral("ADOQueryGoodsClass"))->close();
    F_DataModule->query(QStringLiteral("ADOQueryGoodsClass2"))->close();
    F_DataModule->query(QStringLiteral("Q_Goods"))->close();
    QDialog::done(r);
}

void TF_Spxxgl::keyPressEvent(QKeyEvent* e) {
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}

// ---- classes ------------------------------------------------------------------------------------

void TF_Spxxgl::DBTreeViewClick() {
    // With no current item, the goods filter is left as it was.
    if (!DBTreeView->currentItem()) return;
    TF_Spxxgl_filterGoods(DBTreeView->selectedSn());
}

void TF_Spxxgl::findClass(const QString& text, bool fallbackToRoot) {
    guarded([&] {
        const QString t = text.trimmed();
        // Empty text searches nothing; otherwise the text is a prefix of a class short code or
        // name, the root (gc_pid 0) is left out, and the lowest id wins: "ab" finds a class named
        // "abc".
        const QString name =
            t.isEmpty() ? QString()
                        : getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where (gc_jm like :t escape '\\' or "
                                                     "gc_name like :t escape '\\') and gc_pid<>0 order by id limit 1"),
                                      {{QStringLiteral("t"), likeEscape(t) + QStringLiteral("%")}});
        // The fallback to the first node is used only from the search button; while typing, the
        // selection stays put when nothing matches.
        if (!name.isEmpty())
            DBTreeView->selectByName(name);
        else if (fallbackToRoot)
            DBTreeView->selectNth(0);
    });
}

// Each edit searches again, so the tree follows the text as it is typed.
void TF_Spxxgl::tnameKeyPress() { findClass(tname->text(), false); }

void TF_Spxxgl::btnSearchClick() { findClass(tname->text(), true); }

void TF_Spxxgl::prepareClassMenu() {
    DBTreeView->enableClassActions(btnAdd, btnRename, btnDel);
}

void TF_Spxxgl::btnAddClick() {
    guarded([&] {
        m_selecting = true;
        // The guard clears m_selecting even when createClass throws, so tree clicks filter again
        // afterwards.
        struct Done { bool& f; ~Done() { f = false; } } done{m_selecting};
        DBTreeView->createClass();
    });
}

void TF_Spxxgl::btnRenameClick() { DBTreeView->beginRename(); }

void TF_Spxxgl::btnDelClick() {
    guarded([&] {
        // After a deletion the second class query is reopened and the goods follow whichever class
        // is now current.
        if (DBTreeView->deleteSelected(true)) {
            F_DataModule->query(QStringLiteral("ADOQueryGoodsClass2"))->open();
            DBTreeViewClick();
        }
    });
}

// ---- goods --------------------------------------------------------------------------------------

void TF_Spxxgl::btnAdd2Click() {
    guarded([&] {
        auto* add = form<TF_Spxxgl_Add>();
        // -1 when no class is current or the current one is the root (pid 0), so the new goods get
        // no preset class.
        add->presetClassCid = DBTreeView->currentItem() && DBTreeView->selectedPid() != 0 ? DBTreeView->selectedCid() : -1;
        openChild(add);
        // Cleared once the add dialog has closed, and the list is reopened to show any new goods.
        G.GoodsAddCaller.clear();
        openGoods();
    });
}

void TF_Spxxgl::btnModi2Click() {
    guarded([&] {
        if (!hasGoods()) return;
        const QString id = currentGoods(QStringLiteral("id"));
        // The caller and the goods code are handed to the modify dialog through globals, and all
        // three are cleared once it closes.
        G.GoodsAddCaller = QStringLiteral("spxxgl_modi");
        G.FormMode = currentGoods(QStringLiteral("g_sn"));
        openChild(form<TF_Spxxgl_Modi>());
        G.FormMode.clear();
        G.GoodsAddCaller.clear();
        G.PassResult.clear();
        openGoods();
        locateGoods(id);  // the same goods, whatever its code has become
    });
}

void TF_Spxxgl::btnDele2Click() {
    guarded([&] {
        // qtcz 1 guards deletion, import and disabling alike.
        if (!requireRight(QStringLiteral("qtcz"), 1)) return;
        if (!hasGoods()) return;
        const QString code = currentGoods(QStringLiteral("g_sn"));
        // Goods already used in business are never deleted.
        if (goodsInBusiness(code)) {
            msgInfo(QStringLiteral("该商品已发生过业务，不能删除！"));
            return;
        }
        if (!msgConfirm(QStringLiteral("您确定要删除该商品信息吗！"))) return;
        const int row = cxGridView->currentRow();
        deleteGoods(code);
        openGoods();
        DataQuery* q = F_DataModule->query(QStringLiteral("Q_Goods"));
        // The same row index is kept, clamped to the new last row: deleting row 4 of 5 leaves 4
        // rows and selects row 3.
        if (!q->isEmpty()) cxGridView->selectRow(qBound(0, row, q->recordCount() - 1));
    });
}

void TF_Spxxgl::btnExport2Click() {
    // Nothing is exported from an empty or closed list.
    if (!hasGoods()) return;
    cxGridView->exportToExcel();
}

void TF_Spxxgl::btnImport2Click() {
    guarded([&] {
        if (!requireRight(QStringLiteral("qtcz"), 1)) return;
        // The list is reopened after the import window closes, to show the goods added.
        openImportWindow(form<TF_Spxxgl_Import>());
        openGoods();
    });
}

void TF_Spxxgl::btnExit2Click() { close(); }

void TF_Spxxgl::tkeyChange() {
    guarded([&] {
        const QString t = tkey->text().trimmed();
        // A blank or whitespace-only key drops the key filter and shows all goods on the current
        // disabled side; the class filter is replaced either way.
        m_filter = t.isEmpty() ? Filter::None : Filter::Key;
        m_filterText = t;
        openGoods();
    });
}

void TF_Spxxgl::btnSearch2Click() { tkeyChange(); }

void TF_Spxxgl::chkDispClick() {
    guarded([&] { openGoods(); });
}

void TF_Spxxgl::prepareGoodsMenu() {
    const bool rows = hasGoods();
    // Checked only when a row exists and its g_jy is nonzero.
    btnRForbid->setChecked(rows && currentGoods(QStringLiteral("g_jy")).toInt() != 0);
}

void TF_Spxxgl::btnRModiClick() { btnModi2Click(); }

void TF_Spxxgl::btnRDelClick() { btnDele2Click(); }

void TF_Spxxgl::btnRForbidClick() {
    guarded([&] {
        if (!requireRight(QStringLiteral("qtcz"), 1)) return;
        if (!hasGoods()) return;
        const QString id = currentGoods(QStringLiteral("id"));
        // The new check state decides the value: checked writes 1, unchecked writes 0.
        execSql(btnRForbid->isChecked() ? QStringLiteral("update jxc_goods set g_jy=1 where id=:id")
                                        : QStringLiteral("update jxc_goods set g_jy=0 where id=:id"),
                {{QStringLiteral("id"), id}});
        // When disabled goods are already shown, the list is reopened here; otherwise checking
        // chkDisp reloads through chkDispClick. A goods item enabled again leaves the disabled
        // list, and locateGoods then finds nothing.
        if (chkDisp->isChecked())
            openGoods();
        else
            chkDisp->setChecked(true);  // switches the list to the forbidden goods
        locateGoods(id);
    });
}

void TF_Spxxgl::btnRModiJmClick() {
    guarded([&] {
        if (!hasGoods()) return;
        const QString id = currentGoods(QStringLiteral("id"));
        // After the short-code dialog closes, the list is reopened and the same goods item is
        // selected again by id.
        openChild(form<TF_Spxxgl_JmModi>());
        openGoods();
        locateGoods(id);
    });
}

void TF_Spxxgl::btnRDispGoodsClick() {
    guarded([&] {
        if (!hasGoods()) return;
        // The goods of the current goods' class and of its sub-classes.
        m_filter = Filter::Class;
        // The class filter takes the current goods' class code, so by prefix the sub-classes'
        // goods are shown too.
        m_filterText = currentGoods(QStringLiteral("gc_sn"));
        openGoods();
    });
}

// ---- printing -----------------------------------------------------------------------------------

void TF_Spxxgl::btn_PrinClick() { printGoodsList(); }

void TF_Spxxgl::btnRPrinGoodsClick() { printGoodsList(); }

// The printout shows the grid's rows in their shown order; the class name passed in the quotes is
// the tree's current selection, whatever filter is applied.
void TF_Spxxgl::printGoodsList() {
    guarded([&] {
        if (!hasGoods()) return;
        ListReport list;
        list.title = QStringLiteral("配件基本信息");
        list.printTimeCaption = QStringLiteral("打印日期：");
        list.sumRow = false;
        list.columns = {ReportColumn(QStringLiteral("g_sn"), QStringLiteral("配件编号"), 12),
                        ReportColumn(QStringLiteral("g_name"), QStringLiteral("配件名称"), 18),
                        ReportColumn(QStringLiteral("gc_name"), QStringLiteral("配件类别"), 12),
                        ReportColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 6),
                        ReportColumn(QStringLiteral("gg_name"), QStringLiteral("产品规格"), 12),
                        ReportColumn(QStringLiteral("g_sccs"), QStringLiteral("产品产地"), 12),
                        ReportColumn(QStringLiteral("g_bz"), QStringLiteral("备注"), 16)};
        Report report;
        report.setList(list);
        report.setVariable(QStringLiteral("goodsclass"), QStringLiteral("'") + DBTreeView->selectedName() + QStringLiteral("'"));
        report.setDataSet(F_DataModule->query(QStringLiteral("Q_Goods")));
        QVector<int> rows;
        // queryRowAt maps each shown row to its query row, so rows the grid sorts or hides print
        // as they appear.
        for (int i = 0; i < cxGridView->shownRowCount(); ++i) rows << cxGridView->queryRowAt(i);
        report.setRowSelection(rows);
        report.preview(this);
    });
}

void TF_Spxxgl::btnRPrinSeleClick() {
    if (!hasGoods()) return;
    printLabels(currentGoods(QStringLiteral("id")));
}

void TF_Spxxgl::btnRPrinAllClick() { printLabels(QString()); }

// An empty id prints labels for every goods row except the 00000000 row, disabled goods included;
// otherwise only for the goods with that id.
void TF_Spxxgl::printLabels(const QString& id) {
    guarded([&] {
        // Two labels across: each row of the data set holds a goods item and the next one.
        QString sql = QStringLiteral(
            "with g as (select a.id,a.g_sn,a.g_name,a.gg_name,a.dw_name,a.g_sccs,a.g_sj,b.gc_name,"
            "row_number() over (order by a.id) as rn from jxc_goods a,jxc_goodsclass b "
            "where a.gc_sn=b.gc_sn and a.g_sn<>'00000000'%1) "
            "select '1' as l_border,:company as l_company,l.g_name as l_name,l.g_sn as l_sn,l.gg_name as l_gg,l.dw_name as l_dw,"
            "l.g_sccs as l_cd,'￥'||%2 as l_sj,"
            "case when r.id is null then '0' else '1' end as r_border,"
            "case when r.id is null then '' else :company end as r_company,"
            "case when r.id is null then '' else '标价签' end as r_title,"
            "case when r.id is null then '' else '品名：' end as r_c1,r.g_name as r_name,"
            "case when r.id is null then '' else '货号：' end as r_c2,r.g_sn as r_sn,"
            "case when r.id is null then '' else '规格：' end as r_c3,r.gg_name as r_gg,"
            "case when r.id is null then '' else '单位：' end as r_c4,r.dw_name as r_dw,"
            "case when r.id is null then '' else '等级：' end as r_c5,"
            "case when r.id is null then '' else '产地：' end as r_c6,r.g_sccs as r_cd,"
            "case when r.id is null then '' else '单价：' end as r_c7,"
            "case when r.id is null then '' else '￥'||%3 end as r_sj "
            "from g l left join g r on r.rn=l.rn+1 where (l.rn % 2)=1 order by l.rn");
        // The price decimals come from cs_xsws, held to 0 to 6.
        QVariantMap params{{QStringLiteral("company"), G.setting(QStringLiteral("c_jc"))},
                           {QStringLiteral("d"), qBound(0, G.cs_xsws, 6)}};
        // Both label prices use the :d decimals, one for the left goods and one for the right.
        const QString price = fixedText(QStringLiteral("l.g_sj"), QStringLiteral(":d"));
        const QString rightPrice = fixedText(QStringLiteral("r.g_sj"), QStringLiteral(":d"));
        if (id.isEmpty()) {
            // %1 becomes the id condition or nothing; %2 and %3 become the two price expressions.
            sql = sql.arg(QString(), price, rightPrice);
        } else {
            sql = sql.arg(QStringLiteral(" and a.id=:id"), price, rightPrice);
            params.insert(QStringLiteral("id"), id);
        }
        DataQuery* q = F_DataModule->query(QStringLiteral("Q_GoodsPrin"));
        openQuery(q, sql, params);
        // No labels, no preview.
        if (q->isEmpty()) return;
        // One label as an HTML cell; the {{...}} names are data set fields and %1 to %9 are filled
        // by the replace chains below, %% first.
        const QString cell = QStringLiteral(
            "<td width=\"50%%\" style=\"padding:6pt;\"><table width=\"100%%\" border=\"{{%1border}}\" cellspacing=\"0\" "
            "cellpadding=\"4\" style=\"border-collapse:collapse;border-color:#000000;\">"
            "<tr><td colspan=\"2\" align=\"center\">{{%1company}}<br><b style=\"font-size:14pt;\">%2</b></td></tr>"
            "<tr><td width=\"28%%\">%3</td><td>{{%1name}}</td></tr>"
            "<tr><td>%4</td><td>{{%1sn}}</td></tr>"
            "<tr><td>%5</td><td>{{%1gg}}</td></tr>"
            "<tr><td>%6</td><td>{{%1dw}}</td></tr>"
            "<tr><td>%7</td><td></td></tr>"
            "<tr><td>%8</td><td>{{%1cd}}</td></tr>"
            "<tr><td>%9</td><td><b style=\"font-size:13pt;\">{{%1sj}}</b></td></tr>"
            "</table></td>");
        // The left label has fixed captions, as its goods always exists.
        const QString leftCell = QString(cell).replace(QStringLiteral("%%"), QStringLiteral("%"))
                                     .replace(QStringLiteral("%1"), QStringLiteral("l_"))
                                     .replace(QStringLiteral("%2"), QStringLiteral("标价签"))
                                     .replace(QStringLiteral("%3"), QStringLiteral("品名："))
                                     .replace(QStringLiteral("%4"), QStringLiteral("货号："))
                                     .replace(QStringLiteral("%5"), QStringLiteral("规格："))
                                     .replace(QStringLiteral("%6"), QStringLiteral("单位："))
                                     .replace(QStringLiteral("%7"), QStringLiteral("等级："))
                                     .replace(QStringLiteral("%8"), QStringLiteral("产地："))
                                     .replace(QStringLiteral("%9"), QStringLiteral("单价："));
        // The right label takes its title and captions from the r_ fields, so a missing right
        // goods prints an empty, borderless cell.
        const QString rightCell = QString(cell).replace(QStringLiteral("%%"), QStringLiteral("%"))
                                      .replace(QStringLiteral("%1"), QStringLiteral("r_"))
                                      .replace(QStringLiteral("%2"), QStringLiteral("{{r_title}}"))
                                      .replace(QStringLiteral("%3"), QStringLiteral("{{r_c1}}"))
                                      .replace(QStringLiteral("%4"), QStringLiteral("{{r_c2}}"))
                                      .replace(QStringLiteral("%5"), QStringLiteral("{{r_c3}}"))
                                      .replace(QStringLiteral("%6"), QStringLiteral("{{r_c4}}"))
                                      .replace(QStringLiteral("%7"), QStringLiteral("{{r_c5}}"))
                                      .replace(QStringLiteral("%8"), QStringLiteral("{{r_c6}}"))
                                      .replace(QStringLiteral("%9"), QStringLiteral("{{r_c7}}"));
        // One table row, marked data-band="detail", holds both labels; it is the layout given to
        // the report.
        const QString html =
            QStringLiteral("<html><head><meta charset=\"utf-8\"><meta name=\"orientation\" content=\"portrait\">"
                           "<style>body{font-family:'Noto Sans CJK SC';font-size:10pt;}</style></head><body>"
                           "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr data-band=\"detail\">") +
            leftCell + rightCell + QStringLiteral("</tr></table></body></html>");
        Report report;
        report.setDefaultLayout(html);
        report.setDataSet(q);
        report.preview(this);
    });
}
