/*
 * Shows each goods item's stock, cost and value. querySql builds the statement from the chosen
 * class code, the text key and an optional stock range, and btnSearch3Click loads it progressively
 * into the grid. Typing in tkey also filters the loaded rows inside the grid without a new query.
 * A floating class panel sets m_gcSn and reruns the search. Cost columns and printing depend on
 * the right "qtcz" 13. The detail button hands the row's code to TF_Kccx_Mx through G.PassGoodsSn,
 * and m_inChild keeps FormActivate from resetting everything on return.
 */
#include "inventory/kccx.h"
#include "core/keytable.h"

#include "core/gridtips.h"
#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/report.h"
#include "core/uikit.h"
#include "inventory/kccx_mx.h"
#include "documents/goodsclasstree.h"
#include "security/rights.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These columns are hidden together when the cost right is missing. hsje is included because it is
// computed from g_pjjj.
const QStringList kCostColumns{QStringLiteral("g_pjjj"), QStringLiteral("g_hyj"), QStringLiteral("g_jj"),
                               QStringLiteral("hsje")};

// "code%" for a LIKE with escape '\': the class and its sub-classes share the code's start.
QString likePrefix(const QString& code) {
    // likeAnywhere gives an escaped "%code%", and dropping the first character leaves "code%". For
    // example, "01" becomes "01%", which matches classes "01" and "0102". An empty code leaves
    // "%", which matches every class.
    QString out = likeAnywhere(code);
    return out.mid(1);
}

}  // namespace

TF_Kccx::TF_Kccx(QWidget* parent) : QDialog(parent) {
    // F2 runs the search, as the button does.
    keyTable(this)->on(Qt::Key_F2, QStringLiteral("查询"), [this] { btnSearch3Click(); });

    setObjectName(QStringLiteral("F_Kccx"));
    setWindowTitle(QStringLiteral("库存查询"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* main = new QVBoxLayout(this);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    tsplb = new QLineEdit(this);
    tsplb->setObjectName(QStringLiteral("tsplb"));
    tsplb->setReadOnly(true);
    tsplb->setPlaceholderText(QStringLiteral("单击选择类别"));
    // The read-only box has no click signal, so eventFilter turns a mouse press on it into
    // tsplbClick.
    tsplb->installEventFilter(this);
    filter->addWidget(tsplb);
    filter->addWidget(new QLabel(QStringLiteral("商品相关信息："), this));
    tkey = new QLineEdit(this);
    tkey->setObjectName(QStringLiteral("tkey"));
    tkey->setMaxLength(64);
    filter->addWidget(tkey, 1);
    chkKc = new QCheckBox(QStringLiteral("当前库存"), this);
    chkKc->setObjectName(QStringLiteral("chkKc"));
    filter->addWidget(chkKc);
    tkc1 = new QSpinBox(this);
    tkc1->setObjectName(QStringLiteral("tkc1"));
    tkc2 = new QSpinBox(this);
    tkc2->setObjectName(QStringLiteral("tkc2"));
    // The bounds are whole numbers, while g_kc may hold fractions. A range of 0 to 0 therefore
    // lists only items whose stock is exactly zero.
    for (QSpinBox* s : {tkc1, tkc2}) s->setRange(-99999999, 99999999);
    filter->addWidget(tkc1);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(tkc2);
    btnSearch3 = namedButton(this, QStringLiteral("btnSearch3"), QStringLiteral("查询(F2)"),
                             QStyle::SP_FileDialogContentsView);
    filter->addWidget(btnSearch3);
    main->addLayout(filter);

    cxGridView = new DataGrid(this);
    cxGridView->setObjectName(QStringLiteral("cxGridView"));
    cxGridView->setToolTip(QStringLiteral("在右键菜单中禁用商品信息，打印商品信息"));
    cxGridView->setQuickFilterVisible(false);
    cxGridView->setQuery(F_DataModule->query(QStringLiteral("Q_Kccx")));
    cxGridView->setColumns({
        GridColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), GridFormat::Text, 90),
        GridColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), GridFormat::Text, 140),
        GridColumn(QStringLiteral("gc_name"), QStringLiteral("商品类别"), GridFormat::Text, 80),
        GridColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), GridFormat::Text, 44),
        GridColumn(QStringLiteral("gg_name"), QStringLiteral("产品规格"), GridFormat::Text, 80),
        GridColumn(QStringLiteral("g_kc"), QStringLiteral("当前库存"), GridFormat::Quantity, 70),
        GridColumn(QStringLiteral("g_pjjj"), QStringLiteral("成本价"), GridFormat::Money, 70),
        GridColumn(QStringLiteral("g_hyj"), QStringLiteral("库存金额"), GridFormat::Money, 84),
        GridColumn(QStringLiteral("g_jj"), QStringLiteral("核算价"), GridFormat::Money, 70),
        GridColumn(QStringLiteral("hsje"), QStringLiteral("核算金额"), GridFormat::Money, 84),
        GridColumn(QStringLiteral("g_zdkc"), QStringLiteral("最低库存"), GridFormat::Quantity, 64),
        GridColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), GridFormat::Text, 50),
        GridColumn(QStringLiteral("hj_name"), QStringLiteral("所在货架"), GridFormat::Text, 70),
        GridColumn(QStringLiteral("g_sccs"), QStringLiteral("产品产地"), GridFormat::Text, 70),
        GridColumn(QStringLiteral("g_bz"), QStringLiteral("备注"), GridFormat::Text, 90),
    });
    // Only quantity and the two amounts are summed. Prices are left without a total.
    cxGridView->setSumColumns({QStringLiteral("g_kc"), QStringLiteral("g_hyj"), QStringLiteral("hsje")});
    // Two costs by two rules: the goods' average as the purchase-side audits keep it, and the ledger's
    // running value (which the statistics show).
    setColumnTips(cxGridView, {{QStringLiteral("g_pjjj"), QStringLiteral("商品成本均价：按库存台帐的日期顺序移动加权计算，只有采购入库和生产入库改变均价")},
                               {QStringLiteral("g_hyj"), QStringLiteral("库存台帐的结存金额（与进销存明细表、销售毛利的成本一致）")},
                               {QStringLiteral("g_jj"), QStringLiteral("商品的预设进价")},
                               {QStringLiteral("hsje"), QStringLiteral("当前库存 × 成本价，可能与库存金额略有差异")}});
    // The typing filter searches these, the short code among them although it is not shown.
    cxGridView->setFilterFields({QStringLiteral("g_jm"), QStringLiteral("g_name"), QStringLiteral("g_sn"),
                                 QStringLiteral("gg_name"), QStringLiteral("dw_name"), QStringLiteral("color_name"),
                                 QStringLiteral("g_bz")});
    // The red test reads the query by row index. Both stock and minimum go through roundStored
    // before the strict comparison, so the test is made on the rounded values.
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Kccx"));
    cxGridView->setCxStyleRed([q](int row) {
        return roundStored(q->valueAt(row, QStringLiteral("g_kc")).toDouble()) <
               roundStored(q->valueAt(row, QStringLiteral("g_zdkc")).toDouble());
    });
    main->addWidget(cxGridView, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btn_Ckmx = namedButton(this, QStringLiteral("btn_Ckmx"), QStringLiteral("查看明细"), QStyle::SP_FileDialogDetailedView);
    btn_Prin = namedButton(this, QStringLiteral("btn_Prin"), QStringLiteral("打印"), QStyle::SP_FileIcon);
    btn_Export = namedButton(this, QStringLiteral("btn_Export"), QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    btn_Exit = namedButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    for (QPushButton* b : {btn_Ckmx, btn_Prin, btn_Export, btn_Exit}) buttons->addWidget(b);
    main->addLayout(buttons);

    // The class panel floats over the grid until a class is chosen.
    RzPanel_GClass = new FloatingPanel(this);
    // The panel is a child of the dialog at a fixed position, shown over the grid only by
    // tsplbClick.
    RzPanel_GClass->setObjectName(QStringLiteral("RzPanel_GClass"));
    RzPanel_GClass->setFrameShape(QFrame::StyledPanel);
    RzPanel_GClass->setAutoFillBackground(true);
    auto* pl = new QVBoxLayout(RzPanel_GClass);
    pl->addWidget(new QLabel(QStringLiteral("选择商品类别："), RzPanel_GClass));
    DBTreeView = new GoodsClassTree(RzPanel_GClass);
    DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
    // The tree is built from Q_GClass5.
    DBTreeView->setClassQuery(F_DataModule->query(QStringLiteral("Q_GClass5")));
    pl->addWidget(DBTreeView, 1);
    auto* pb = new QHBoxLayout;
    btnOk2 = namedButton(RzPanel_GClass, QStringLiteral("btnOk2"), QStringLiteral("确定"));
    btnExit2 = namedButton(RzPanel_GClass, QStringLiteral("btnExit2"), QStringLiteral("退出"));
    pb->addStretch();
    pb->addWidget(btnOk2);
    pb->addWidget(btnExit2);
    pl->addLayout(pb);
    RzPanel_GClass->setGeometry(110, 40, 300, 380);
    RzPanel_GClass->hide();

    connect(btnSearch3, &QPushButton::clicked, this, [this] { guarded([this] { btnSearch3Click(); }); });
    connect(btnOk2, &QPushButton::clicked, this, [this] { guarded([this] { btnOk2Click(); }); });
    connect(btnExit2, &QPushButton::clicked, this, &TF_Kccx::btnExit2Click);
    // A double-click on a class acts like its OK button.
    connect(DBTreeView, &QTreeWidget::itemDoubleClicked, this, [this] { guarded([this] { btnOk2Click(); }); });
    // textEdited fires only on user edits, so tkey->clear() in FormActivate does not run the grid
    // filter.
    connect(tkey, &QLineEdit::textEdited, this, &TF_Kccx::tkeyKeyUp);
    connect(chkKc, &QCheckBox::toggled, this, &TF_Kccx::chkKcClick);
    connect(btn_Prin, &QPushButton::clicked, this, [this] { guarded([this] { btn_PrinClick(); }); });
    connect(btn_Export, &QPushButton::clicked, this, [this] { guarded([this] { btn_ExportClick(); }); });
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::close);
    connect(btn_Ckmx, &QPushButton::clicked, this, [this] { guarded([this] { btn_CkmxClick(); }); });
    connect(cxGridView, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btn_CkmxClick(); }); });

    resize(974, 568);
}

QString TF_Kccx::querySql(bool withRange, QVariantMap& params, const QString& gcSn, const QString& key, int from,
                          int to) {
    // Goods with g_sn '00000000' or a nonzero g_jy are left out. hsje is computed in the statement
    // as stock × g_pjjj. Each bound value is added to params, which the caller passes along with
    // the statement.
    QString sql = QStringLiteral(
        "select a.*,b.gc_name,a.g_kc*a.g_pjjj as hsje from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn "
        "and a.g_sn<>'00000000' and a.g_jy=0 and a.gc_sn like :c escape '\\' and (a.g_sn like :k escape '\\' or "
        "a.g_name like :k escape '\\' or a.g_jm like :k escape '\\' or a.gg_name like :k escape '\\' or "
        "a.dw_name like :k escape '\\' or a.color_name like :k escape '\\') ");
    params.insert(QStringLiteral("c"), likePrefix(gcSn));
    params.insert(QStringLiteral("k"), likeAnywhere(key));
    // Both ends are inclusive. If from is greater than to, no row matches. Without withRange, the
    // two values are not bound at all.
    if (withRange) {
        sql += QStringLiteral(" and a.g_kc>=:kc1 and a.g_kc<=:kc2 ");
        params.insert(QStringLiteral("kc1"), from);
        params.insert(QStringLiteral("kc2"), to);
    }
    return sql + QStringLiteral(" order by a.g_sn");
}

void TF_Kccx::FormActivate() {
    // Returning from the detail form activates this one again. Skipping the reset keeps the
    // filters, the class and the loaded rows.
    if (m_inChild) return;  // back from the movement detail
    tsplb->clear();
    tkey->clear();
    tkc1->setValue(0);
    tkc2->setValue(0);
    chkKc->setChecked(false);
    // Called explicitly because setChecked(false) emits toggled only when the box was checked, and
    // the spin boxes must be disabled either way.
    chkKcClick();
    RzPanel_GClass->hide();
    DBTreeView->reload();
    // m_gcSn takes the root's code, which through likePrefix matches every class.
    DBTreeView->selectNth(0);  // the root "所有类别": every class
    m_gcSn = DBTreeView->selectedSn();
    cxGridView->setColumnHidden(QStringLiteral("color_name"), !G.isOn(QStringLiteral("cs_ys")));
    cxGridView->setColumnHidden(QStringLiteral("hj_name"), !G.isOn(QStringLiteral("cs_huojia")));
    cxGridView->setColumnHidden(QStringLiteral("g_sccs"), !G.isOn(QStringLiteral("cs_chandi")));
    // One right check both hides the cost columns and disables printing. btn_PrinClick checks the
    // right again before printing.
    const bool cost = checkRight(QStringLiteral("qtcz"), 13);
    for (const QString& f : kCostColumns) cxGridView->setColumnHidden(f, !cost);
    btn_Prin->setEnabled(cost);
    btnSearch3Click();
}

void TF_Kccx::btnSearch3Click() {
    // The grid's text filter is cleared, since the same text now filters on the server side as the
    // :k key.
    cxGridView->setFilterText(QString());
    QVariantMap p;
    // The range values are always passed, but querySql binds them only when the box is checked.
    const QString sql = querySql(chkKc->isChecked(), p, m_gcSn, safeSqlText(tkey->text().trimmed()), tkc1->value(),
                                 tkc2->value());
    openQueryProgressive(F_DataModule->query(QStringLiteral("Q_Kccx")), sql, p);
}

void TF_Kccx::tsplbClick() {
    RzPanel_GClass->show();
    RzPanel_GClass->raise();
    DBTreeView->setFocus();
}

void TF_Kccx::btnOk2Click() {
    // With no class selected, the panel stays open and nothing changes.
    if (DBTreeView->selectedCid() < 0) return;
    m_gcSn = DBTreeView->selectedSn();
    // The box shows the class name, while m_gcSn keeps its code for the statement.
    tsplb->setText(DBTreeView->selectedName());
    RzPanel_GClass->hide();
    btnSearch3Click();
}

void TF_Kccx::btnExit2Click() { RzPanel_GClass->hide(); }

// Filters the loaded rows across the fields set in the constructor, including g_jm, with no new
// query.
void TF_Kccx::tkeyKeyUp() { cxGridView->setFilterText(tkey->text().trimmed()); }

void TF_Kccx::chkKcClick() {
    tkc1->setEnabled(chkKc->isChecked());
    tkc2->setEnabled(chkKc->isChecked());
}

void TF_Kccx::btn_PrinClick() {
    if (!requireRight(QStringLiteral("qtcz"), 13)) return;
    // Nothing is printed when the grid filter leaves no rows.
    if (cxGridView->shownRecordCount() == 0) return;
    ListReport list;
    list.title = QStringLiteral("商品基本信息");
    list.printTimeCaption = QStringLiteral("打印日期：");
    // An empty box means no class was picked, so the report header names all classes.
    const QString cls = tsplb->text().isEmpty() ? QStringLiteral("所有类别") : tsplb->text();
    list.headerLines << QStringLiteral("商品类别：") + cls;
    list.columns = {
        ReportColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 10, GridFormat::Text),
        ReportColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 16, GridFormat::Text),
        ReportColumn(QStringLiteral("gc_name"), QStringLiteral("商品类别"), 10, GridFormat::Text),
        ReportColumn(QStringLiteral("g_jj"), QStringLiteral("核算价"), 8, GridFormat::Money),
        ReportColumn(QStringLiteral("g_pjjj"), QStringLiteral("成本单价"), 8, GridFormat::Money),
        ReportColumn(QStringLiteral("g_hyj"), QStringLiteral("库存金额"), 10, GridFormat::Money, true),
        ReportColumn(QStringLiteral("hsje"), QStringLiteral("核算金额"), 10, GridFormat::Money, true),
        ReportColumn(QStringLiteral("g_kc"), QStringLiteral("当前库存"), 8, GridFormat::Quantity, true),
    };
    // Only the rows the grid currently shows are printed, in its order. The three columns marked
    // true are those the grid sums.
    const QVector<int> rows = cxGridView->shownQueryRows();
    previewListReport(list, F_DataModule->query(QStringLiteral("Q_Kccx")), this, &rows);
}

void TF_Kccx::btn_ExportClick() {
    // Export is skipped when no rows are shown.
    if (cxGridView->shownRecordCount() == 0) return;
    cxGridView->exportToExcel();
}

void TF_Kccx::btn_CkmxClick() {
    // Without a current row there is no code to hand on.
    if (cxGridView->currentRow() < 0) return;
    // The child form reads the code from this global in its own FormActivate. showChildForm is
    // given m_inChild for the time the child is open.
    G.PassGoodsSn = cxGridView->currentValue(QStringLiteral("g_sn")).toString();
    showChildForm(form<TF_Kccx_Mx>(), m_inChild);
}

void TF_Kccx::keyPressEvent(QKeyEvent* e) {
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}

bool TF_Kccx::eventFilter(QObject* watched, QEvent* event) {
    // The press is still passed on after opening the panel, so the box's own handling is
    // unchanged.
    if (watched == tsplb && event->type() == QEvent::MouseButtonPress) tsplbClick();
    return QDialog::eventFilter(watched, event);
}
