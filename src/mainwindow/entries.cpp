/*
 * Keeps one static table that maps each main-window key to its caption and an opener, and opens
 * windows by key. Lookups scan the table in order. openMainWindowEntry runs the entry's opener;
 * when the opener is empty, it shows the single kept TF_Placeholder titled with the entry's
 * caption, whose FormActivate copies that title into its note. An unknown key opens nothing. The
 * 发货对帐单 and 发货成本统计 entries share TF_Fhdzd and differ only in the caption set before it is shown.
 */
#include "mainwindow/entries.h"

#include "accounts/yfkdj.h"
#include "accounts/yfkfk.h"
#include "accounts/yfkgl.h"
#include "accounts/yskdj.h"
#include "accounts/yskgl.h"
#include "accounts/ysksk.h"
#include "accountsets/ztgl.h"
#include "core/forms.h"
#include "maintenance/backup.h"
#include "maintenance/bbsj.h"
#include "maintenance/bqjl.h"
#include "maintenance/mryt.h"
#include "maintenance/nzjs.h"
#include "maintenance/rjbz.h"
#include "maintenance/sjql.h"
#include "maintenance/skin.h"
#include "maintenance/xtcs.h"
#include "inventory/kcbj.h"
#include "inventory/kccx.h"
#include "inventory/kcpd.h"
#include "masterdata/dept.h"
#include "masterdata/ghsgl.h"
#include "masterdata/khgl.h"
#include "masterdata/spxxgl.h"
#include "movements/bmly.h"
#include "movements/scrk.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgth.h"
#include "sales/spxs.h"
#include "sales/xsth.h"
#include "security/admin.h"
#include "security/pwdmodi.h"
#include "security/role.h"
#include "statistics/jxc.h"
#include "statistics/ledgerlists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// 发货对帐单 and 发货成本统计 are one window; the caption (and the print's title) is set at each opening.
void openFhdzd(const QString& caption) {
    // The caption is set on the kept instance before it is shown, so the window always carries the
    // caption of the entry last used, even when it is already open.
    form<TF_Fhdzd>()->setCaption(caption);
    showForm<TF_Fhdzd>();
}
}  // namespace

// Each window the main window opens, by key. When a window is built, give its entry an `open`
// that shows it: {"cgjh", "采购入库", [] { showForm<TF_Cgjh>(); }}.
const QList<MainWindowEntry>& mainWindowEntries() {
    // A function-local static, built on the first call and never changed afterwards. Pointers
    // returned by findMainWindowEntry therefore stay valid for the life of the program. Every
    // entry here has an opener, so none of them falls back to the placeholder.
    static const QList<MainWindowEntry> entries{
        // Panel 1: inbound
        {QStringLiteral("cgjh"), QStringLiteral("采购入库"), [] { showForm<TF_Cgjh>(); }},
        {QStringLiteral("cgth"), QStringLiteral("采购退货"), [] { showForm<TF_Cgth>(); }},
        {QStringLiteral("scrk"), QStringLiteral("生产入库"), [] { showForm<TF_Scrk>(); }},
        {QStringLiteral("sctk"), QStringLiteral("次品返工"), [] { showForm<TF_Sctk>(); }},
        {QStringLiteral("rktj"), QStringLiteral("入库统计表"), [] { showForm<TF_Rktj>(); }},
        {QStringLiteral("rkthtj"), QStringLiteral("退货统计表"), [] { showForm<TF_Rkthtj>(); }},
        {QStringLiteral("kccx"), QStringLiteral("库存查询"), [] { showForm<TF_Kccx>(); }},
        // Panel 2: outbound
        {QStringLiteral("spxs"), QStringLiteral("商品销售"), [] { showForm<TF_Spxs>(); }},
        {QStringLiteral("xsth"), QStringLiteral("顾客退货"), [] { showForm<TF_Xsth>(); }},
        {QStringLiteral("bmly"), QStringLiteral("部门领用"), [] { showForm<TF_Bmly>(); }},
        {QStringLiteral("bmth"), QStringLiteral("部门退回"), [] { showForm<TF_Bmth>(); }},
        {QStringLiteral("cktj"), QStringLiteral("出库统计表"), [] { showForm<TF_Cktj>(); }},
        {QStringLiteral("cktktj"), QStringLiteral("退库统计表"), [] { showForm<TF_Cktktj>(); }},
        // Panel 3: stock
        {QStringLiteral("kcpd"), QStringLiteral("库存盘点"), [] { showForm<TF_Kcpd>(); }},
        {QStringLiteral("kcbj"), QStringLiteral("库存报警"), [] { showForm<TF_Kcbj>(); }},
        // Panel 4: statistics (发货对帐单 and 发货成本统计 are one window under two captions)
        {QStringLiteral("jxcmx"), QStringLiteral("进销存明细表"), [] { showForm<TF_Jxcmx>(); }},
        {QStringLiteral("jxchz"), QStringLiteral("进销存汇总表"), [] { showForm<TF_Jxchz>(); }},
        {QStringLiteral("shdzd"), QStringLiteral("收货对帐单"), [] { showForm<TF_Shdzd>(); }},
        {QStringLiteral("fhdzd"), QStringLiteral("发货对帐单"), [] { openFhdzd(QStringLiteral("发货对帐单")); }},
        {QStringLiteral("fhcbtj"), QStringLiteral("发货成本统计"), [] { openFhdzd(QStringLiteral("发货成本统计")); }},
        {QStringLiteral("xsmltj"), QStringLiteral("销售毛利统计表"), [] { showForm<TF_Xsmltj>(); }},
        // Panel 5: accounts
        {QStringLiteral("yskdj"), QStringLiteral("应收款登记"), [] { showForm<TF_Yskdj>(); }},
        {QStringLiteral("ysksk"), QStringLiteral("收款登记"), [] { showForm<TF_Ysksk>(); }},
        {QStringLiteral("yskgl"), QStringLiteral("应收款管理"), [] { showForm<TF_Yskgl>(); }},
        {QStringLiteral("yfkdj"), QStringLiteral("应付款登记"), [] { showForm<TF_Yfkdj>(); }},
        {QStringLiteral("yfkfk"), QStringLiteral("付款登记"), [] { showForm<TF_Yfkfk>(); }},
        {QStringLiteral("yfkgl"), QStringLiteral("应付款管理"), [] { showForm<TF_Yfkgl>(); }},
        // Panel 6: other operations
        {QStringLiteral("spxxgl"), QStringLiteral("商品信息管理"), [] { showForm<TF_Spxxgl>(); }},
        {QStringLiteral("ghsgl"), QStringLiteral("供货商信息"), [] { showForm<TF_Ghsgl>(); }},
        {QStringLiteral("khgl"), QStringLiteral("客户信息"), [] { showForm<TF_Khgl>(); }},
        {QStringLiteral("dept"), QStringLiteral("部门管理"), [] { showForm<TF_Dept>(); }},
        {QStringLiteral("xtcs"), QStringLiteral("系统设置"), [] { showForm<TF_Xtcs>(); }},
        {QStringLiteral("admin"), QStringLiteral("操作员设置"), [] { showForm<TF_Admin>(); }},
        {QStringLiteral("role"), QStringLiteral("角色管理"), [] { showForm<TF_Role>(); }},
        {QStringLiteral("ztgl"), QStringLiteral("帐套管理"), [] { showForm<TF_Ztgl>(); }},
        {QStringLiteral("bbsj"), QStringLiteral("报表设计"), [] { showForm<TF_Bbsj>(); }},
        {QStringLiteral("backup"), QStringLiteral("备份/恢复数据库"), [] { showForm<TF_Backup>(); }},
        {QStringLiteral("sjql"), QStringLiteral("软件数据清理(系统初始化)"), [] { showForm<TF_Sjql>(); }},
        {QStringLiteral("nzjs"), QStringLiteral("年终结算"), [] { showForm<TF_Nzjs>(); }},
        // Top bar, shortcut column and the timer after login
        {QStringLiteral("skin"), QStringLiteral("更换皮肤"), [] { showForm<TF_Skin>(); }},
        {QStringLiteral("bqjl"), QStringLiteral("便签记录"), [] { showForm<TF_Bqjl>(); }},
        {QStringLiteral("pwd"), QStringLiteral("修改密码"), [] { showForm<TF_PwdModi>(); }},
        {QStringLiteral("rjbz"), QStringLiteral("软件帮助"), [] { showForm<TF_Rjbz>(); }},
        {QStringLiteral("mryt"), QStringLiteral("每日一贴"), [] { showForm<TF_Mryt>(); }},
    };
    return entries;
}

// Linear scan in table order. With duplicate keys the first entry wins, and an unknown key gives
// nullptr.
const MainWindowEntry* findMainWindowEntry(const QString& key) {
    for (const MainWindowEntry& e : mainWindowEntries())
        if (e.key == key) return &e;
    return nullptr;
}

// False both for an unknown key and for an entry whose opener is empty. For every key in the table
// above, it is true.
bool isMainWindowBuilt(const QString& key) {
    const MainWindowEntry* e = findMainWindowEntry(key);
    return e && e->open;
}

// An unknown key is ignored silently; callers get no error.
void openMainWindowEntry(const QString& key) {
    const MainWindowEntry* e = findMainWindowEntry(key);
    if (!e) return;
    if (e->open) {
        e->open();
        return;
    }
    // One placeholder instance serves every unbuilt entry, so its title is reset on each opening
    // before it is shown.
    auto* w = form<TF_Placeholder>();
    w->setWindowTitle(e->caption);
    showForm(w);
}

// ---------------------------------------------------------------------------

TF_Placeholder::TF_Placeholder(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Placeholder"));
    setMinimumWidth(340);
    auto* lay = new QVBoxLayout(this);
    // Placeholder text only. FormActivate replaces it with the window's title.
    lMsg = new QLabel(QStringLiteral("该功能尚未完成。"), this);
    lMsg->setObjectName(QStringLiteral("lMsg"));
    lMsg->setAlignment(Qt::AlignCenter);
    lMsg->setMinimumHeight(60);
    lay->addWidget(lMsg);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Default button, so Enter accepts and closes the note.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(btnOK);
    lay->addLayout(row);
}

// The title is the entry's caption set by openMainWindowEntry. A caption of 库存报警 gives
// "“库存报警”功能尚未完成。".
void TF_Placeholder::FormActivate() {
    lMsg->setText(QStringLiteral("“") + windowTitle() + QStringLiteral("”功能尚未完成。"));
}
