// The handlers that change the books or the settings, and the prints a right governs, check the
// operator's right themselves: called directly, without it, they refuse with the right's message and
// change nothing.
#include "maintenance/maint_fixture.h"

#include "accounts/yskdj_sele.h"
#include "accounts/yfkfk_sele.h"
#include "accountsets/ztgl.h"
#include "accountsets/ztgl_add.h"
#include "accountsets/ztgl_backup.h"
#include "accountsets/ztgl_modi.h"
#include "accountsets/ztgl_restore.h"
#include "inventory/kccx.h"
#include "inventory/kcpd_import.h"
#include "maintenance/backup.h"
#include "maintenance/bbsj_edit.h"
#include "maintenance/nzjs.h"
#include "maintenance/sjql.h"
#include "maintenance/xtcs.h"
#include "masterdata/dept.h"
#include "masterdata/dept_sele.h"
#include "masterdata/dwgl.h"
#include "masterdata/dwgl_add.h"
#include "masterdata/ghsgl.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/khbj.h"
#include "masterdata/khbj_sele.h"
#include "masterdata/khgl.h"
#include "masterdata/khgl_modi.h"
#include "masterdata/khgl_type_sele.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_jmmodi.h"
#include "masterdata/spxxgl_modi.h"
#include "masterdata/spxxgl_plimport.h"
#include "masterdata/spxxgl_sele.h"
#include "masterdata/zone.h"
#include "purchasing/cgjh_import.h"
#include "purchasing/cgth.h"
#include "sales/spxs_import.h"
#include "security/admin_add.h"
#include "security/role_add.h"
#include "statistics/jxc.h"
#include "statistics/ledgerlists.h"
#include "support/operators.h"

#include <QLineEdit>

namespace {

class HandlerRights : public MaintFixture {
protected:
    // Builds one string from the row counts, settings and names that the handlers could touch,
    // plus the file lists of the home and report folders, joined by "|". A refused handler that
    // still wrote a row, renamed a class, unit, department, zone or account set, or left a backup
    // or template file shows up as a different string, so comparing the snapshot before and after
    // each case checks every one of these at once.
    QString books() {
        // The account sets' names and notes live in codeinfo.dll, not in the set's own file, so
        // they are read through valueIn on that path rather than through value().
        return value("select count(*) from jxc_role") + "|" + value("select count(*) from jxc_admin") + "|" +
               value("select count(*) from jxc_nj") + "|" + value("select count(*) from jxc_ghsxx") + "|" +
               value("select count(*) from jxc_ysyfk") + "|" + value("select count(*) from jxc_backup") + "|" +
               value("select count(*) from jxc_goods") + "|" + value("select count(*) from jxc_khxx") + "|" +
               joined("select cs_xsws from jxc_xtcs order by id") + "|" +
               valueIn(dataPath("codeinfo.dll"), "select group_concat(zt_sn||zt_name||coalesce(zt_note,''),',') from jxc_xtzt") + "|" +
               joined("select gc_cid||gc_name from jxc_goodsclass order by id") + "|" +
               joined("select g_sn||g_jm from jxc_goods order by id") + "|" +
               value("select count(*) from jxc_plxx") + "|" + joined("select dw_name from jxc_dw order by id") + "|" +
               joined("select de_name from jxc_dept order by id") + "|" +
               joined("select z_name from jxc_zone order by id") + "|" +
               joined("select kt_name from jxc_khtype order by id") + "|" +
               value("select count(*) from jxc_khbj") + "|" + value("select count(*) from jxc_jhsp") + "|" +
               value("select count(*) from jxc_kcpdsp") + "|" +
               QDir(home()).entryList(QDir::Files | QDir::NoDotAndDotDot).join(',') + "|" +
               QDir(home() + "/report").entryList(QDir::Files).join(',');
    }
};

// Each case calls one handler directly while an operator whose role holds no rights is acting. It
// passes only if the handler's single message is exactly its right's refusal and the books
// snapshot is unchanged.
TEST_F(HandlerRights, WindowsRefuseWithoutTheirRight) {
    // A supplier, a customer and goods G1 give the deleting and modifying handlers rows to act on;
    // the "goods modified" case names G1 through G.FormMode.
    makeSupplier("丙");
    makeCustomer("乙");
    makeGoods("G1", "冰箱", 3, 5);
    // name labels the case in the failure trace, run drives the window, and refusal is the one
    // message expected from it.
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* refusal;
    };
    // Captured by value in the backup and restore cases. A backup written there would appear in
    // the home folder's file list that books() takes.
    const QString folder = home();
    const QList<Case> cases{
        {"year-end", [] { form<TF_Nzjs>()->btnOKClick(); }, "您没有权限进行年终结算！"},
        {"clearing", [] { form<TF_Sjql>()->btnOK1Click(); }, "您没有权限进行数据清理！"},
        {"clearing with partners", [] { form<TF_Sjql>()->btnOK2Click(); }, "您没有权限进行数据清理！"},
        {"system parameters", [] { form<TF_Xtcs>()->btnOKClick(); }, "您没有权限进行系统设置！"},
        {"backup", [folder] {
             // The target folder is home(), so a backup that went ahead despite the missing right
             // changes books().
             auto* w = form<TF_Backup>();
             w->tPath->setText(folder);
             w->btnOKClick();
         }, "您没有权限进行备份/恢复数据库！"},
        {"compaction", [] { form<TF_Backup>()->btnCompactClick(); }, "您没有权限进行备份/恢复数据库！"},
        {"cost recalculation", [] { form<TF_Backup>()->btnRecostClick(); }, "您没有权限进行备份/恢复数据库！"},
        {"new role", [] {
             // The dialog is given a name so the handler has a role to save; jxc_role's count in
             // books() tells whether it did.
             auto* w = form<TF_Role_Add>();
             w->tname->setText("偷加的角色");
             w->btnOKClick();
         }, "您没有权限进行角色管理！"},
        {"new operator", [] { form<TF_Admin_Add>()->btnOKClick(); }, "您没有权限进行操作员设置！"},
        {"receivable entry", [] { form<TF_Yskdj_Sele>()->btnOKClick(); }, "您没有权限进行应收登记！"},
        {"payment entry", [] { form<TF_Yfkfk_Sele>()->btnOKClick(); }, "您没有权限进行付款登记！"},
        {"goods deletion", [] { form<TF_Spxxgl>()->btnDele2Click(); }, "您没有权限进行商品信息管理！"},
        {"goods import", [] { form<TF_Spxxgl>()->btnImport2Click(); }, "您没有权限进行商品信息管理！"},
        {"supplier deletion", [] { form<TF_Ghsgl>()->btn_DeleClick(); }, "您没有权限进行供货商管理！"},
        {"customer import", [] { form<TF_Khgl>()->btn_ImportClick(); }, "您没有权限进行客户管理！"},
        {"new account set", [] {
             // A created account set would show in the zt_sn/zt_name list read from codeinfo.dll.
             auto* w = form<TF_Ztgl_Add>();
             w->tname->setText("偷建的帐套");
             w->btnOKClick();
         }, "您没有权限进行帐套管理！"},
        {"account set renamed", [] {
             auto* w = form<TF_Ztgl_Modi>();
             w->tname->setText("偷改的帐套");
             w->btnOKClick();
         }, "您没有权限进行帐套管理！"},
        {"account set deletion", [] { form<TF_Ztgl>()->btnDelClick(); }, "您没有权限进行帐套管理！"},
        {"account set deletion in the open window", [] {
             auto* w = form<TF_Ztgl>();
             w->FormActivate();  // the account set is disconnected while the window is open
             w->btnDelClick();
             w->FormClose();
         }, "您没有权限进行帐套管理！"},
        {"account set backup", [folder] {
             // Same target as the maintenance backup: any file it wrote lands where books() looks.
             auto* w = form<TF_Ztgl_BackUp>();
             w->tPath->setText(folder);
             w->btnOKClick();
         }, "您没有权限进行帐套管理！"},
        {"account set restore", [folder] {
             // The restore's source is the set's own file under home()/data.
             auto* w = form<TF_Ztgl_Restore>();
             w->tPath->setText(folder + "/data/jxc.mdb");
             w->btnOKClick();
         }, "您没有权限进行帐套管理！"},
        {"new goods saved", [] { form<TF_Spxxgl_Add>()->btnSaveClick(); }, "您没有权限进行商品信息管理！"},
        {"goods modified", [] {
             // The caller and form mode are globals the modify dialog reads. They are cleared
             // after every case so they do not leak into the next one.
             G.GoodsAddCaller = "spxxgl_modi";
             G.FormMode = "G1";
             form<TF_Spxxgl_Modi>()->btnSaveClick();
         }, "您没有权限进行商品信息管理！"},
        {"goods short code", [] { form<TF_Spxxgl_JmModi>()->btnSaveClick(); }, "您没有权限进行商品信息管理！"},
        {"goods class added", [] {
             // FormActivate fills the class tree before a node is picked. The add case works from
             // node 0; the rename and delete cases below use node 1.
             auto* w = form<TF_Spxxgl>();
             w->FormActivate();
             w->DBTreeView->selectNth(0);
             w->btnAddClick();
         }, "您没有权限进行商品信息管理！"},
        {"goods class renamed in place", [] {
             auto* w = form<TF_Spxxgl>();
             w->FormActivate();
             w->DBTreeView->selectNth(1);
             w->DBTreeView->renameSelected("偷改的类别");
         }, "您没有权限进行商品信息管理！"},
        {"goods class deleted", [] {
             auto* w = form<TF_Spxxgl>();
             w->FormActivate();
             w->DBTreeView->selectNth(1);
             w->btnDelClick();
         }, "您没有权限进行商品信息管理！"},
        {"ingredient", [] {
             // Both ingredient cases run as if called from the goods modify dialog.
             G.GoodsAddCaller = "spxxgl_modi";
             form<TF_Spxxgl_Sele>()->btnOKClick();
         }, "您没有权限进行商品信息管理！"},
        {"ingredient import", [] {
             G.GoodsAddCaller = "spxxgl_modi";
             form<TF_Spxxgl_PlImport>()->runImport();
         }, "您没有权限进行商品信息管理！"},
        {"unit added for a goods dialog", [] {
             // A unit added from a goods dialog is refused with the goods-information right's
             // message, not a unit-specific one.
             G.GoodsAddCaller = "spxxgl_add";
             auto* w = form<TF_Dwgl_Add>();
             w->tname->setText("偷加的单位");
             w->btnSaveClick();
         }, "您没有权限进行商品信息管理！"},
        {"unit deleted", [] {
             auto* w = form<TF_Dwgl>();
             w->FormActivate();
             w->btnDeleClick();
         }, "您没有权限进行商品信息管理！"},
        {"department added from a requisition", [] {
             // Called from a requisition in add mode; the refusal is the department right's.
             G.GoodsAddCaller = "bmly";
             G.FormMode = "add";
             auto* w = form<TF_Dept_Sele>();
             w->FormActivate();
             w->tname->setText("偷加的部门");
             w->btnSaveClick();
         }, "您没有权限进行部门管理！"},
        {"department deleted", [] {
             auto* w = form<TF_Dept>();
             w->FormActivate();
             w->btnDeleClick();
         }, "您没有权限进行部门管理！"},
        {"supplier added", [] { form<TF_Ghsgl_Add>()->btnOKClick(); }, "您没有权限进行供货商管理！"},
        {"customer modified", [] { form<TF_Khgl_Modi>()->btnOKClick(); }, "您没有权限进行客户管理！"},
        {"zone deleted from a customer dialog", [] {
             // Deleting a zone from a customer dialog is governed by the customer-management
             // right.
             G.GoodsAddCaller = "khgl_add";
             auto* w = form<TF_Zone>();
             w->FormActivate();
             w->btnDeleClick();
         }, "您没有权限进行客户管理！"},
        {"customer level renamed", [] { form<TF_Khgl_Type_Sele>()->btnOKClick(); }, "您没有权限进行客户管理！"},
        {"quotation saved", [] {
             G.FormMode = "add";
             form<TF_Khbj_Sele>()->btnOKClick();
         }, "您没有权限进行客户管理！"},
        {"quotation deleted", [] { form<TF_Khbj>()->btnDelClick(); }, "您没有权限进行客户管理！"},
        {"report template saved", [] { form<TF_Bbsj_Edit>()->btnSaveClick(); }, "您没有权限进行报表设计！"},
        {"receipt import", [] { form<TF_Cgjh_Import>()->runImport(); }, "您没有权限进行采购入库！"},
        {"sale import", [] { form<TF_Spxs_Import>()->runImport(); }, "您没有权限进行商品销售！"},
        {"stock-take import", [] { form<TF_Kcpd_Import>()->btnImportClick(); }, "您没有权限进行库存盘点录入！"},
        {"stock query print", [] { form<TF_Kccx>()->btn_PrinClick(); }, "您没有此项操作权限！"},
        {"summary print", [] { form<TF_Jxchz>()->btn_PrinClick(); }, "您没有此项操作权限！"},
        {"inbound statistics print", [] { form<TF_Rktj>()->btn_PrinClick(); }, "您没有此项操作权限！"},
        {"purchase return query print", [] { form<TF_Cgth>()->btn_Prin3Click(); }, "您没有此项操作权限！"},
    };
    // makeRole without a rights list gives the role nothing, so every handler above should refuse.
    makeOperator("无权员工", makeRole("无权角色"));
    actAs("无权员工");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The snapshot is taken inside the loop, so each case is judged only by what it changed
        // itself.
        const QString before = books();
        msgs.clear();
        c.run();
        // Reset even for cases that never set them; this costs nothing and keeps the next case
        // from inheriting a caller or mode.
        G.GoodsAddCaller.clear();
        G.FormMode.clear();
        // The list must hold exactly one text. A refusal followed by any further message, or no
        // message at all, fails the case.
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(books(), before);
    }
    // With its right the same handler works: the refusals above came from the rights.
    makeOperator("部门主管", makeRole("部门角色", {{"qtcz", "0001"}}));
    actAs("部门主管");
    msgs.clear();
    // Only the form mode is set here; G.GoodsAddCaller stays empty, unlike the refused requisition
    // case.
    G.FormMode = "add";
    auto* w = form<TF_Dept_Sele>();
    w->FormActivate();
    w->tname->setText("新部门");
    w->btnSaveClick();
    G.FormMode.clear();
    // No message at all, not even a refusal, and exactly one department row with the new name: the
    // handler ran to the end.
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(value("select count(*) from jxc_dept where de_name='新部门'"), QString("1"));
}

}  // namespace
