/*
 * A dialog for picking a kit and the number of sets to take out. FormActivate resets the fields
 * and calls openKits. openKits loads the kit goods into the upper grid and moves to row 0. Each
 * current-row change runs chooseKit, which copies that kit's code and name into gsn and gname and
 * loads its components into the lower grid. btnOKClick is reached by F5, the button or a
 * double-click. It checks the number of sets and the kit's stock, then accepts. done closes both
 * queries however the dialog ends.
 */
#include "documents/spxs_clsele.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Looks up a shared query of the data module by its Latin-1 name. Every call repeats the lookup,
// so the helper holds no pointer of its own.
DataQuery* Q(const char* name) { return F_DataModule->query(QString::fromLatin1(name)); }
// True only for the exact FormMode "bmly". FormActivate uses it to choose which price column the
// kit grid shows.
bool costMode() { return G.FormMode == QLatin1String("bmly"); }
}  // namespace

TF_Spxs_Clsele::TF_Spxs_Clsele(QWidget* parent) : KeyedDialog(parent) {
    // F5 goes straight to btnOKClick, so it passes the same checks as the button and the
    // double-click.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(QStringLiteral("F_Spxs_Clsele"));
    setWindowTitle(QStringLiteral("商品套料选择"));
    setFixedSize(820, 560);
    auto* v = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("输入商品编号或名称查询："), this));
    tkey = new QLineEdit(this);
    tkey->setObjectName(QStringLiteral("tkey"));
    refuseSearchCharacters(tkey);
    search->addWidget(tkey, 1);
    search->addWidget(new QLabel(QStringLiteral("单击商品即可选中"), this));
    search->addWidget(new QLabel(QStringLiteral("双击确定选择"), this));
    v->addLayout(search);

    cxGrid = new DataGrid(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setQuickFilterVisible(false);
    cxGrid->setQuery(Q("Q_Goods3"));
    cxGrid->setColumns({{"g_sn", "商品编号", GridFormat::Text, 90}, {"g_name", "商品名称", GridFormat::Text, 180},
                        {"dw_name", "单位", GridFormat::Text, 50}, {"gg_name", "规格型号", GridFormat::Text, 100},
                        {"color_name", "颜色", GridFormat::Text, 60}, {"g_sj", "预设售价", GridFormat::Money, 80},
                        {"g_pjjj", "成本价", GridFormat::Money, 80}, {"kc_sl", "库存数", GridFormat::Quantity, 80}});
    // A section index of -1 shows no sort indicator, so the rows keep the "g_xspl desc" order that
    // openKits asks for.
    cxGrid->view()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    v->addWidget(cxGrid, 3);

    auto* chosen = new QGridLayout;
    const auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setStyleSheet(QStringLiteral("color:#1f4e79;"));
        l->setMinimumWidth(160);
        return l;
    };
    gsn = label("gsn");
    gname = label("gname");
    tsl = new QLineEdit(this);
    tsl->setObjectName(QStringLiteral("tsl"));
    tsl->setAlignment(Qt::AlignRight);
    // With nine characters at most and a C-locale validator, input such as "2.5" is accepted and
    // "." is the only decimal point. The validator allows negatives, which btnOKClick then
    // rejects.
    tsl->setMaxLength(9);
    auto* val = new QDoubleValidator(-999999999.0, 999999999.0, 6, tsl);
    val->setNotation(QDoubleValidator::StandardNotation);
    val->setLocale(QLocale::c());
    tsl->setValidator(val);
    tsl->setFixedWidth(100);
    chosen->addWidget(new QLabel(QStringLiteral("商品编号："), this), 0, 0);
    chosen->addWidget(gsn, 0, 1);
    chosen->addWidget(new QLabel(QStringLiteral("商品名称："), this), 0, 2);
    chosen->addWidget(gname, 0, 3);
    chosen->addWidget(new QLabel(QStringLiteral("出库套数："), this), 0, 4);
    chosen->addWidget(tsl, 0, 5);
    chosen->setColumnStretch(3, 1);
    v->addLayout(chosen);

    v->addWidget(new QLabel(QStringLiteral("商品配料信息："), this));
    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setQuickFilterVisible(false);
    cxGrid1->setQuery(Q("Q_Plxx"));
    cxGrid1->setColumns({{"pl_gsn", "配料编号", GridFormat::Text, 90}, {"g_name", "配料名称", GridFormat::Text, 180},
                         {"dw_name", "单位", GridFormat::Text, 50}, {"gg_name", "规格型号", GridFormat::Text, 100},
                         {"pl_sl", "数量", GridFormat::Quantity, 80}, {"g_kc", "当前库存", GridFormat::Quantity, 80}});
    // The stock of different goods adds up to nothing: no sum under 当前库存.
    cxGrid1->setSumColumns({QStringLiteral("pl_sl")});
    // The kit grid takes stretch 3 and the component grid stretch 2, so extra height is shared
    // between them in that ratio.
    v->addWidget(cxGrid1, 2);

    auto* bb = new QHBoxLayout;
    bb->addStretch();
    btnOK = namedButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = namedButton(this, "btnCancel", QStringLiteral("取消(Esc)"));
    bb->addWidget(btnOK);
    bb->addWidget(btnCancel);
    v->addLayout(bb);

    // textChanged fires on every keystroke and on programmatic changes, so each edit reloads the
    // kits. FormActivate blocks this signal while it clears the box.
    connect(tkey, &QLineEdit::textChanged, this, [this] { guarded([this] { openKits(); }); });
    connect(cxGrid, &DataGrid::currentRowChanged, this, [this](int row) { guarded([this, row] { chooseKit(row); }); });
    connect(cxGrid, &DataGrid::rowDoubleClicked, this, [this](int) { guarded([this] { btnOKClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty box, or text such as "-" that the validator lets through mid-typing, converts to 0,
// which btnOKClick refuses.
double TF_Spxs_Clsele::sets() const { return tsl->text().trimmed().toDouble(); }

void TF_Spxs_Clsele::FormActivate() {
    gsn->clear();
    gname->clear();
    // Each activation starts from one set.
    tsl->setText(QStringLiteral("1"));
    // Exactly one of the two price columns is visible: cost in "bmly" mode, the preset retail
    // price otherwise.
    cxGrid->setColumnHidden(QStringLiteral("g_pjjj"), !costMode());
    cxGrid->setColumnHidden(QStringLiteral("g_sj"), costMode());
    cxGrid->setColumnHidden(QStringLiteral("color_name"), !G.isOn(QStringLiteral("cs_ys")));
    {
        // Blocked so that clearing the key does not trigger openKits. openKits is then called
        // exactly once, just below.
        const QSignalBlocker b(tkey);
        tkey->clear();
    }
    openKits();
    // Focus and selection go to the sets box, so typing a number replaces the default 1 at once.
    tsl->setFocus();
    tsl->selectAll();
}

void TF_Spxs_Clsele::openKits() {
    // Only rows with g_jy=0 and a nonzero g_tssp are listed. g_kc is aliased kc_sl for the grid
    // column and for the stock test in btnOKClick.
    QString sql = QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=0 and g_tssp<>0");
    QVariantMap p;
    const QString t = tkey->text().trimmed();
    // An empty key adds no condition and lists every kit. Otherwise the one bound value :k is
    // matched against name, short code, code and spec.
    if (!t.isEmpty()) {
        sql += QStringLiteral(" and (g_name like :k escape '\\' or g_jm like :k escape '\\' or g_sn like :k escape '\\' "
                              "or gg_name like :k escape '\\')");
        p.insert(QStringLiteral("k"), likeAnywhere(t));
    }
    // Rows come out by g_xspl, highest first.
    openQuery(Q("Q_Goods3"), sql + QStringLiteral(" order by g_xspl desc"), p);
    // With no kit found, the labels are cleared and the component query is closed, so nothing from
    // an earlier kit stays on screen. btnOKClick then returns at its isEmpty test.
    if (Q("Q_Goods3")->isEmpty()) {
        gsn->clear();
        gname->clear();
        Q("Q_Plxx")->close();
        return;
    }
    // chooseKit is also called directly, so the labels and components follow row 0 whatever signal
    // selectRow emits.
    cxGrid->selectRow(0);
    chooseKit(0);
}

void TF_Spxs_Clsele::chooseKit(int row) {
    DataQuery* kits = Q("Q_Goods3");
    // Rows outside 0..recordCount-1, such as -1 when the grid has no current row, leave the labels
    // and components as they were.
    if (row < 0 || row >= kits->recordCount()) return;
    // The cursor must sit on the row before asString reads g_sn and g_name from it.
    kits->setRecNo(row);
    gsn->setText(kits->asString(QStringLiteral("g_sn")));
    gname->setText(kits->asString(QStringLiteral("g_name")));
    // Components are joined to their own goods rows through pl_gsn, to show their name, unit, spec
    // and stock. They are keyed by the code just written to gsn and kept in entry order by id.
    openQuery(Q("Q_Plxx"),
              QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.g_kc from jxc_plxx a,jxc_goods b "
                             "where a.pl_gsn=b.g_sn and a.g_sn=:k order by a.id"),
              {{QStringLiteral("k"), gsn->text()}});
}

void TF_Spxs_Clsele::btnOKClick() {
    DataQuery* kits = Q("Q_Goods3");
    // With nothing chosen, the click does nothing and shows no message.
    if (kits->isEmpty() || gsn->text().isEmpty()) return;
    const int row = cxGrid->currentRow();
    // The cursor is moved back to the grid's current row, because the stock test reads kc_sl at
    // the cursor. With no current row, the cursor stays where chooseKit left it.
    if (row >= 0) kits->setRecNo(row);
    // The kit's exact stock is tested, fractions included.
    const bool stockAllows = kits->asFloat(QStringLiteral("kc_sl")) > 0 || G.isOn(QStringLiteral("cs_kc"));
    // The quantity message takes precedence over the stock one. For example, kc_sl 0.5 passes the
    // stock test, while kc_sl 0 passes only when the "cs_kc" switch is on.
    if (sets() <= 0) {
        msgInfo(QStringLiteral("数量不能为0或负数，重新输入！"));
        return;
    }
    if (!stockAllows) {
        msgInfo(QStringLiteral("库存为零不能销售！"));
        return;
    }
    // PassResult is set only on this path. Cancel, Esc and closing the window leave it untouched.
    G.PassResult = QStringLiteral("ok");
    accept();
}

void TF_Spxs_Clsele::done(int r) {
    // done runs for accept and reject alike, so both queries are closed on every exit. The caller
    // reads the labels and sets(), not these queries.
    Q("Q_Goods3")->close();
    Q("Q_Plxx")->close();
    KeyedDialog::done(r);
}
