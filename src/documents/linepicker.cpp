/*
 * Lets the operator search goods, collect them in a per-operator basket (jxc_tempspxf) and move
 * the basket into the document being edited. The goods are listed flat or by goods class. build
 * must run first: it stores the DocLineShape that drives every query, column and caption, and
 * creates all widgets. FormActivate then resets the dialog and opens the lists. Picking or editing
 * a row opens a line form, handing it the goods code and mode through G.PassGoodsSn and
 * G.FormMode. btnOKClick moves the basket with moveBasketToDocument, and done asks about any
 * basket rows left unmoved before closing the shared queries.
 */
#include "documents/linedialogs.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/uikit.h"
#include "documents/docwindow.h"
#include "documents/goodsclasstree.h"

#include <QAction>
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
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Looks up a named query of the shared data module, with the name taken as Latin-1 text.
DataQuery* Q(const char* name) { return F_DataModule->query(QString::fromLatin1(name)); }

// Builds one goods list grid bound to the named query: fixed code, name, unit, spec and colour
// columns, then the optional price column, then stock. The sort indicator is cleared so rows stay
// in the query's own order. The context menu is left custom for build to attach menuGoods.
DataGrid* goodsGrid(QWidget* parent, const char* name, const QString& queryName, const GridColumn& price) {
    auto* g = new DataGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setQuickFilterVisible(false);
    g->setQuery(F_DataModule->query(queryName));
    QList<GridColumn> cols{{"g_sn", "商品编号", GridFormat::Text, 90}, {"g_name", "商品名称", GridFormat::Text, 160},
                           {"dw_name", "单位", GridFormat::Text, 50}, {"gg_name", "规格型号", GridFormat::Text, 90},
                           {"color_name", "颜色", GridFormat::Text, 60}};
    if (!price.field.isEmpty()) cols << price;  // a count shows no price
    cols << GridColumn{"kc_sl", "库存数", GridFormat::Quantity, 70};
    g->setColumns(cols);
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    g->view()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    return g;
}

}  // namespace

// Costs are shown freely when the shape's prices are not costs. Otherwise rightCheck must be set
// and must grant "qtcz" 13; an unset rightCheck hides them. applyColumnRules uses this to hide
// price and total columns.
bool DocLineShape::costRight() const { return !pricesAreCosts || (rightCheck && rightCheck(QStringLiteral("qtcz"), 13)); }

// The class tab joins jxc_goodsclass, restricts to class :c and prefixes every column with "a.";
// the flat tab queries jxc_goods alone. Both skip rows whose g_jy is not 0 and the code
// '00000000'. Example: flat tab, no shape condition, supplier box off, search "ab" gives the base
// select, one like-group bound to :k, then "order by <goodsOrder> desc".
GoodsListSql DocLinePicker::goodsListSql(bool classTab, const QString& gcSn, const QString& search) {
    GoodsListSql r;
    const QString a = classTab ? QStringLiteral("a.") : QString();
    if (classTab) {
        r.sql = QStringLiteral("select a.*,a.g_kc as kc_sl from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and "
                               "a.g_jy=0 and a.g_sn<>'00000000' and b.gc_sn=:c");
        r.params.insert(QStringLiteral("c"), gcSn);
    } else {
        r.sql = QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=0 and g_sn<>'00000000'");
    }
    // The "a." prefix is glued to the start of goodsCondition, so the condition must begin with a
    // jxc_goods column name.
    if (!m_shape.goodsCondition.isEmpty()) r.sql += QStringLiteral(" and ") + a + m_shape.goodsCondition;
    // The supplier filter binds :ghs to listPartner, which can be empty when no partner is known.
    if (chkGhs->isChecked()) {
        r.sql += QStringLiteral(" and ") + a + QStringLiteral("ghs_sn=:ghs");
        r.params.insert(QStringLiteral("ghs"), listPartner());
    }
    // A blank or all-space search adds no filter. Otherwise the likeAnywhere pattern is matched,
    // with backslash as escape character, against g_name, g_jm, g_sn and gg_name.
    const QString t = search.trimmed();
    if (!t.isEmpty()) {
        r.sql += QStringLiteral(" and (%1g_name like :k escape '\\' or %1g_jm like :k escape '\\' or "
                                "%1g_sn like :k escape '\\' or %1gg_name like :k escape '\\')")
                     .arg(a);
        r.params.insert(QStringLiteral("k"), likeAnywhere(t));
    }
    r.sql += QStringLiteral(" order by ") + a + m_shape.goodsOrder + QStringLiteral(" desc");
    return r;
}

// Only the keys are bound here; every widget is created in build, so build must come before any
// key or FormActivate. Delete is declined while a line edit has focus, leaving the key to the
// edit. Return is bound to nothing so it does not press a default button.
DocLinePicker::DocLinePicker(QWidget* parent) : QDialog(parent) {
    keyTable(this)
        ->onWhen(Qt::Key_Delete, QStringLiteral("删除所选商品（不在输入框中时）"),
                 [this] {
                     if (qobject_cast<QLineEdit*>(focusWidget())) return false;
                     btnDelClick();
                     return true;
                 })
        .on(Qt::Key_F9, QStringLiteral("修改所选商品"), [this] { btnModiClick(); })
        .on(Qt::Key_F8, QStringLiteral("选择商品"), [this] { btnSeleClick(); })
        .on(Qt::Key_F5, QStringLiteral("确定：把所选商品加入单据"), [this] { btnOKClick(); })
        .on(Qt::Key_Escape, QStringLiteral("关闭窗口"), [this] { btnCancelClick(); })
        .on(Qt::Key_Return, QString(), [] {});
}

// Opened from a pending document (caller "<base>_wsh"), the partner comes from the current row of
// that window's pending query. It is empty when the kind has no partner column or the query is
// closed or empty. Otherwise the document window supplies the partner code.
QString DocLinePicker::listPartner() {
    if (G.PassCaller == m_shape.base + QStringLiteral("_wsh")) {
        DataQuery* d = F_DataModule->query(documentWindow()->shape().pendingQuery);
        const QString col = docKind(m_shape.kind).partnerCol;
        return !col.isEmpty() && d->isOpen() && !d->isEmpty() ? d->asString(col) : QString();
    }
    return documentWindow()->partnerCode();
}

// Lays out the left search box (hint rows, search line, filter boxes, two goods tabs) and the
// right basket box with its buttons. It then wires menus and signals, routing every handler but
// cancel through guarded.
void DocLinePicker::build(const DocLineShape& shape) {
    m_shape = shape;
    setObjectName(m_shape.pickerObjectName);
    setWindowTitle(m_shape.pickerTitle);
    // Wide enough for every column of both grids (库存数, 总金额) without scrolling; within 1366.
    setFixedSize(1240, 560);
    auto* lay = new QHBoxLayout(this);

    auto* left = new QGroupBox(QStringLiteral("查询商品列表"), this);
    auto* lv = new QVBoxLayout(left);
    auto* s1 = new QHBoxLayout;
    auto* l1 = new QLabel(QStringLiteral("步骤一："), left);
    l1->setStyleSheet(QStringLiteral("font-weight:bold;"));
    s1->addWidget(l1);
    s1->addWidget(new QLabel(QStringLiteral("请输入商品编号或名称查询商品,查询到商品后添加到右边所选商品"), left), 1);
    lv->addLayout(s1);
    auto* s2 = new QHBoxLayout;
    auto* l2 = new QLabel(QStringLiteral("步骤二："), left);
    l2->setStyleSheet(QStringLiteral("font-weight:bold;"));
    s2->addWidget(l2);
    s2->addWidget(new QLabel(QStringLiteral("如果是新的商品项目,即商品名称不在列表中,请点"), left));
    btnAdd = namedButton(left, "btnAdd", QStringLiteral("添加新商品"));
    s2->addWidget(btnAdd);
    s2->addStretch();
    lv->addLayout(s2);
    auto* s3 = new QHBoxLayout;
    s3->addWidget(new QLabel(QStringLiteral("输入商品编号或名称查询："), left));
    tkey = new QLineEdit(left);
    tkey->setObjectName(QStringLiteral("tkey"));
    tkey->setToolTip(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
    tkey->setPlaceholderText(tkey->toolTip());
    refuseSearchCharacters(tkey);
    s3->addWidget(tkey, 1);
    btnSele = namedButton(left, "btnSele", QStringLiteral("加入所选商品"));
    btnSele->setToolTip(m_shape.selectHint);
    s3->addWidget(btnSele);
    lv->addLayout(s3);
    auto* s4 = new QHBoxLayout;
    chkCk = new QCheckBox(QStringLiteral("只显示所选仓库的商品信息"), left);
    chkCk->setObjectName(QStringLiteral("chkCk"));
    chkGhs = new QCheckBox(QStringLiteral("只显示当前供货商的商品信息"), left);
    chkGhs->setObjectName(QStringLiteral("chkGhs"));
    s4->addWidget(chkCk);
    s4->addWidget(chkGhs);
    s4->addStretch();
    lv->addLayout(s4);
    chkCk->setVisible(m_shape.goodsFilters);
    chkGhs->setVisible(m_shape.goodsFilters);
    btnAdd->setVisible(m_shape.newGoods);
    l2->setVisible(m_shape.newGoods);
    // Item 1 of the step-two row is the explanatory label, hidden together with its caption and
    // the new-goods button.
    s2->itemAt(1)->widget()->setVisible(m_shape.newGoods);

    cxPageControl1 = new QTabWidget(left);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    // Created without a parent; addTab reparents it into the tab widget.
    cxGridView = goodsGrid(nullptr, "cxGridView", m_shape.goodsQuery, m_shape.goodsPriceColumn);
    cxPageControl1->addTab(cxGridView, QStringLiteral("商品清单"));
    auto* classPage = new QSplitter(Qt::Horizontal);
    DBTreeView = new GoodsClassTree(classPage);
    DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
    DBTreeView->setClassQuery(Q("ADOQueryGoodsClass2"));
    // The class tab always uses Q_Goods2, while the flat tab uses the shape's goodsQuery.
    // openGoodsList and done rely on the same pairing.
    cxGridGoods2View = goodsGrid(classPage, "cxGridGoods2View", QStringLiteral("Q_Goods2"), m_shape.goodsPriceColumn);
    classPage->addWidget(DBTreeView);
    classPage->addWidget(cxGridGoods2View);
    classPage->setSizes({150, 400});
    cxPageControl1->addTab(classPage, QStringLiteral("商品列表"));
    lv->addWidget(cxPageControl1, 1);
    lay->addWidget(left, 1);

    auto* right = new QGroupBox(QStringLiteral("所选商品"), this);
    auto* rv = new QVBoxLayout(right);
    cxGrid1View = new DataGrid(right);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    cxGrid1View->setQuickFilterVisible(false);
    cxGrid1View->setQuery(F_DataModule->query(QStringLiteral("Q_Tempspxf")));
    // Default basket columns; the rate and discounted price (g_sj, computed as ts_dj*ts_dzl by
    // openOperatorBasket) appear only when the shape names a rateColumn.
    QList<GridColumn> basket{{"g_name", "商品名称", GridFormat::Text, 100}, {"dw_name", "单位", GridFormat::Text, 36},
                             {"ts_dj", m_shape.basketPriceCaption, GridFormat::Money, 56}};
    if (!m_shape.rateColumn.isEmpty())
        basket << GridColumn{"ts_dzl", "打折率", GridFormat::Auto, 50} << GridColumn{"g_sj", "折后价", GridFormat::Money, 56};
    basket << GridColumn{"ts_sl", "数量", GridFormat::Quantity, 48} << GridColumn{"ts_zje", "总金额", GridFormat::Money, 64}
           << GridColumn{"t_ph", "备注", GridFormat::Text, 60};
    // A shape's own basketColumns replace the default list entirely, rate columns included.
    cxGrid1View->setColumns(m_shape.basketColumns.isEmpty() ? basket : m_shape.basketColumns);
    if (!m_shape.rateColumn.isEmpty()) cxGrid1View->setColumnPattern(QStringLiteral("ts_dzl"), m_shape.rateFormat);
    cxGrid1View->view()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    cxGrid1View->setSumColumns(m_shape.basketSums.isEmpty() ? QStringList{QStringLiteral("ts_sl"), QStringLiteral("ts_zje")}
                                                            : m_shape.basketSums);
    cxGrid1View->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    rv->addWidget(cxGrid1View, 1);
    auto* bb = new QHBoxLayout;
    btnModi = namedButton(right, "btnModi", QStringLiteral("修改(F9)"));
    btnDel = namedButton(right, "btnDel", QStringLiteral("删除(Del)"));
    btnOK = namedButton(right, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = namedButton(right, "btnCancel", QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {btnModi, btnDel, btnOK, btnCancel}) bb->addWidget(b);
    rv->addLayout(bb);
    lay->addWidget(right, 1);

    menuGoods = new QMenu(this);
    menuGoods->addAction(QStringLiteral("选中此商品(&V)"), this, [this] { guarded([this] { btnSeleClick(); }); });
    menuGoods->addAction(QStringLiteral("添加新商品(&W)"), this, [this] { guarded([this] { btnAddClick(); }); });
    // The ordering entry cannot be switched off: triggering it re-checks it, since the list is
    // always ordered by goodsOrder descending.
    QAction* order = menuGoods->addAction(QStringLiteral("按进货频率排序(&X)"));
    order->setCheckable(true);
    order->setChecked(true);
    connect(order, &QAction::triggered, order, [order] { order->setChecked(true); });
    menuChkCk = menuGoods->addAction(QStringLiteral("只显示所选仓库的商品信息(&Y)"));
    menuChkCk->setCheckable(true);
    menuChkGhs = menuGoods->addAction(QStringLiteral("只显示当前供货商的商品信息(&Z)"));
    menuChkGhs->setCheckable(true);
    // Each menu entry copies its state into the matching check box and reruns the goods query, so
    // both controls filter the same way.
    connect(menuChkCk, &QAction::triggered, this, [this](bool on) {
        chkCk->setChecked(on);
        guarded([this] { openGoodsList(); });
    });
    connect(menuChkGhs, &QAction::triggered, this, [this](bool on) {
        chkGhs->setChecked(on);
        guarded([this] { openGoodsList(); });
    });
    for (DataGrid* g : {cxGridView, cxGridGoods2View}) {
        // The menu entries are synced from the check boxes before showing. Without goodsFilters
        // the goods grids show no menu at all.
        connect(g->view(), &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) {
            menuChkCk->setChecked(chkCk->isChecked());
            menuChkGhs->setChecked(chkGhs->isChecked());
            if (m_shape.goodsFilters) menuGoods->popup(g->view()->viewport()->mapToGlobal(p));
        });
        connect(g, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btnSeleClick(); }); });
    }
    menuBasket = new QMenu(this);
    menuBasket->addAction(QStringLiteral("修改(&X)"), this, [this] { guarded([this] { btnModiClick(); }); });
    menuBasket->addAction(QStringLiteral("删除(&Y)"), this, [this] { guarded([this] { btnDelClick(); }); });
    menuBasket->addAction(QStringLiteral("删除全部(&Z)"), this, [this] { guarded([this] { deleteAllClick(); }); });
    connect(cxGrid1View->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        menuBasket->popup(cxGrid1View->view()->viewport()->mapToGlobal(p));
    });
    connect(cxGrid1View, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btnModiClick(); }); });

    // Every edit of the search text reruns the goods query.
    connect(tkey, &QLineEdit::textChanged, this, [this] { guarded([this] { tkeyChange(); }); });
    connect(btnSele, &QPushButton::clicked, this, [this] { guarded([this] { btnSeleClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { guarded([this] { btnAddClick(); }); });
    connect(chkCk, &QCheckBox::clicked, this, [this] { guarded([this] { openGoodsList(); }); });
    connect(chkGhs, &QCheckBox::clicked, this, [this] { guarded([this] { openGoodsList(); }); });
    connect(cxPageControl1, &QTabWidget::currentChanged, this, [this](int) { guarded([this] { openGoodsList(); }); });
    connect(DBTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* cur, QTreeWidgetItem* prev) {
                // The selected class is drawn bold and red.
                if (prev) {
                    QFont f = prev->font(0);
                    f.setBold(false);
                    prev->setFont(0, f);
                    prev->setForeground(0, QBrush());
                }
                if (cur) {
                    QFont f = cur->font(0);
                    f.setBold(true);
                    cur->setFont(0, f);
                    cur->setForeground(0, QBrush(Qt::red));
                }
                // A class change reloads goods only while the class tab (index 1) is showing.
                if (cxPageControl1->currentIndex() == 1) guarded([this] { openGoodsList(); });
            });
    connect(btnModi, &QPushButton::clicked, this, [this] { guarded([this] { btnModiClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guarded([this] { btnDelClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    // Cancel is not wrapped in guarded, as done wraps its own basket question.
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

int DocLinePicker::openChild(QDialog* w) {
    return showChildForm(w, m_inChild);
}

DataGrid* DocLinePicker::activeGoodsGrid() const {
    return cxPageControl1->currentIndex() == 1 ? cxGridGoods2View : cxGridView;
}

// While a child form is open (m_inChild) activation changes nothing, so returning from a line form
// keeps the basket and lists. Otherwise the tab, basket, filters and search are reset. Signal
// blockers stop each reset from rerunning the goods query, which is then opened once.
void DocLinePicker::FormActivate() {
    if (m_inChild) return;
    m_moved = false;
    {
        const QSignalBlocker b(cxPageControl1);
        cxPageControl1->setCurrentIndex(0);
    }
    // Same call that "删除全部" uses, so every fresh activation starts with an empty basket.
    clearTempSpxf();
    chkCk->setChecked(false);
    chkGhs->setChecked(false);
    {
        const QSignalBlocker b(tkey);
        tkey->clear();
    }
    openGoodsList();
    openBasket();
    {
        const QSignalBlocker b(DBTreeView);
        DBTreeView->reload();
        // The first class without sub-classes.
        for (int i = 0;; ++i) {
            QTreeWidgetItem* it = DBTreeView->nthItem(i);
            if (!it) break;
            if (it->childCount() == 0) {
                DBTreeView->setCurrentItem(it);
                QFont f = it->font(0);
                f.setBold(true);
                it->setFont(0, f);
                it->setForeground(0, QBrush(Qt::red));
                break;
            }
        }
    }
    applyColumnRules();
}

// Colour is shown only with setting cs_ys, and the remark t_ph only with cs_possk. Without the
// cost right, the goods price column and the basket's ts_dj and ts_zje are hidden.
void DocLinePicker::applyColumnRules() {
    const bool cost = m_shape.costRight();
    const bool colour = G.isOn(QStringLiteral("cs_ys"));
    for (DataGrid* g : {cxGridView, cxGridGoods2View}) {
        g->setColumnHidden(QStringLiteral("color_name"), !colour);
        g->setColumnHidden(m_shape.goodsPriceColumn.field, !cost);
    }
    cxGrid1View->setColumnHidden(QStringLiteral("ts_dj"), !cost);
    cxGrid1View->setColumnHidden(QStringLiteral("ts_zje"), !cost);
    cxGrid1View->setColumnHidden(QStringLiteral("t_ph"), !G.isOn(QStringLiteral("cs_possk")));
}

void DocLinePicker::openGoodsList() {
    const bool classTab = cxPageControl1->currentIndex() == 1;
    const GoodsListSql s = goodsListSql(classTab, DBTreeView->selectedSn(), tkey->text());
    openQuery(classTab ? Q("Q_Goods2") : F_DataModule->query(m_shape.goodsQuery), s.sql, s.params);
}

// Only the current operator's basket rows, newest id first. The name gets t_zp appended, with null
// treated as ''. Rows whose g_sn has no jxc_goods match are left out by the join.
void DocLinePicker::openOperatorBasket() {
    openQuery(Q("Q_Tempspxf"),
              QStringLiteral("select b.g_name||coalesce(a.t_zp,'') as g_name,b.dw_name,a.*,a.ts_dj*a.ts_dzl as g_sj from jxc_tempspxf a,jxc_goods b "
                             "where a.g_sn=b.g_sn and a.a_name=:a order by a.id desc"),
              {{QStringLiteral("a"), G.CurrentAdmin}});
}

void DocLinePicker::openBasket() { openOperatorBasket(); }

void DocLinePicker::tkeyChange() { openGoodsList(); }

// Does nothing without a current goods row, and acceptGoods may veto the code. A code already in
// this operator's basket is refused. The code and "<base>_add" mode are set only while the line
// form is open and cleared after it returns, so no later form sees them.
void DocLinePicker::btnSeleClick() {
    DataGrid* g = activeGoodsGrid();
    DataQuery* q = g->query();
    if (!q || !q->isOpen() || q->isEmpty() || q->recNo() < 0) return;
    const QString code = q->asString(QStringLiteral("g_sn"));
    if (!acceptGoods(code)) return;
    if (!getSqlValue(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=:g and a_name=:a"),
                     {{QStringLiteral("g"), code}, {QStringLiteral("a"), G.CurrentAdmin}})
             .isEmpty()) {
        msgInfo(QStringLiteral("该商品已加入，不能重复加入！"));
        return;
    }
    G.PassGoodsSn = code;
    G.FormMode = m_shape.base + QStringLiteral("_add");
    openChild(lineForm());
    G.PassGoodsSn.clear();
    G.FormMode.clear();
}

// PassDocKind is cleared first, so a value found after the new-goods form is a code that form left
// there. A line form is then opened for that code in add mode. The tree is reloaded and the flat
// tab shown to list the new goods.
void DocLinePicker::btnAddClick() {
    G.PassDocKind.clear();
    if (!m_shape.newGoods) return;
    if (QDialog* w = newGoodsForm()) openChild(w);
    if (!G.PassDocKind.isEmpty()) {
        G.PassGoodsSn = G.PassDocKind;
        G.FormMode = m_shape.base + QStringLiteral("_add");
        openChild(lineForm());
        G.PassGoodsSn.clear();
        G.FormMode.clear();
    }
    DBTreeView->reload();
    cxPageControl1->setCurrentIndex(0);
    openGoodsList();
}

// Opens the line form in "<base>_modi" mode for the basket's current row.
void DocLinePicker::btnModiClick() {
    DataQuery* b = Q("Q_Tempspxf");
    if (!b->isOpen() || b->isEmpty()) return;
    G.PassGoodsSn = b->asString(QStringLiteral("g_sn"));
    G.FormMode = m_shape.base + QStringLiteral("_modi");
    openChild(lineForm());
    G.PassGoodsSn.clear();
    G.FormMode.clear();
}

// Deletes by id, restricted to the current operator, then reopens the basket so the grid and sums
// follow.
void DocLinePicker::btnDelClick() {
    DataQuery* b = Q("Q_Tempspxf");
    if (!b->isOpen() || b->isEmpty()) return;
    if (!msgConfirm(QStringLiteral("您确定要删除当前选中的商品吗！"))) return;
    execSql(QStringLiteral("delete from jxc_tempspxf where id=:id and a_name=:a"),
            {{QStringLiteral("id"), b->value(QStringLiteral("id"))}, {QStringLiteral("a"), G.CurrentAdmin}});
    openBasket();
}

void DocLinePicker::deleteAllClick() {
    if (!msgConfirm(QStringLiteral("您确定要删除当前全部商品吗！"))) return;
    clearTempSpxf();
    openBasket();
}

// The document number comes from the pending query's gl_djh when called for a pending document,
// otherwise from the document window. The basket is moved only when a number was found.
void DocLinePicker::btnOKClick() {
    DocumentWindow* receipt = documentWindow();
    const bool pending = G.PassCaller == m_shape.base + QStringLiteral("_wsh");
    QString djh;
    if (pending) {
        DataQuery* d = F_DataModule->query(receipt->shape().pendingQuery);
        if (d->isOpen() && !d->isEmpty()) djh = d->asString(QStringLiteral("gl_djh"));
    } else {
        djh = receipt->number();
    }
    if (!djh.isEmpty()) {
        const DocResult r = moveBasketToDocument(m_shape.kind, djh);
        // On a refused move the message is shown and the dialog stays open with the basket intact.
        if (!r.ok) {
            msgInfo(r.message);
            return;
        }
    }
    // A pending document refreshes its goods list; a normal one reloads its lines, bottom total
    // and line buttons.
    if (pending) {
        receipt->setShspList();
    } else {
        receipt->openGridViewData(djh);
        receipt->updateBottomJe();
        receipt->setLineButtons();
    }
    clearTempSpxf();
    openBasket();
    // Marks the basket as moved so the done call below closes without asking about leftover rows.
    m_moved = true;
    done(QDialog::Accepted);
}

void DocLinePicker::btnCancelClick() { done(QDialog::Rejected); }

// Closing unmoved with basket rows asks closeQuestion. Yes runs btnOKClick, which on success
// closes through done itself or on failure stays open. Either way this outer call must return. No
// empties the basket and closes, and Cancel keeps the dialog.
void DocLinePicker::done(int r) {
    if (!m_moved) {
        bool stay = false;
        guarded([&] {
            DataQuery* b = Q("Q_Tempspxf");
            if (!b->isOpen() || b->isEmpty()) return;
            switch (msgYesNoCancel(m_shape.closeQuestion)) {
            case MessageSeam::Answer::Yes:
                btnOKClick();
                stay = true;  // btnOKClick closed the picker itself (or refused and keeps it)
                break;
            case MessageSeam::Answer::No:
                clearTempSpxf();
                openBasket();
                break;
            case MessageSeam::Answer::Cancel: stay = true; break;
            }
        });
        if (stay) return;
    }
    // Cleared for the next opening; the four queries are closed so the next activation reopens
    // them fresh.
    m_moved = false;
    for (const QString& n : {m_shape.goodsQuery, QStringLiteral("Q_Tempspxf"), QStringLiteral("ADOQueryGoodsClass2"),
                             QStringLiteral("Q_Goods2")})
        F_DataModule->query(n)->close();
    QDialog::done(r);
}

// The key table gets the first look at every key; unhandled keys fall through to QDialog.
void DocLinePicker::keyPressEvent(QKeyEvent* e) {
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}
