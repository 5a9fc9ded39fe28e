// The handlers of the maintenance, operator, role and account-entry windows check the operator's
// right themselves: called directly, without it, they refuse with the right's message and change nothing.
#include "maintenance/maint_fixture.h"

#include "accounts/yskdj_sele.h"
#include "accounts/yfkfk_sele.h"
#include "maintenance/backup.h"
#include "maintenance/nzjs.h"
#include "maintenance/sjql.h"
#include "maintenance/xtcs.h"
#include "masterdata/ghsgl.h"
#include "masterdata/khgl.h"
#include "masterdata/spxxgl.h"
#include "security/admin_add.h"
#include "security/role_add.h"
#include "support/operators.h"

#include <QLineEdit>

namespace {

class HandlerRights : public MaintFixture {
protected:
    QString books() {
        return value("select count(*) from jxc_role") + "|" + value("select count(*) from jxc_admin") + "|" +
               value("select count(*) from jxc_nj") + "|" + value("select count(*) from jxc_ghsxx") + "|" +
               value("select count(*) from jxc_ysyfk") + "|" + value("select count(*) from jxc_backup") + "|" +
               value("select count(*) from jxc_goods") + "|" + value("select count(*) from jxc_khxx") + "|" +
               value("select group_concat(coalesce(cs_xsws,''),',') from jxc_xtcs");
    }
};

TEST_F(HandlerRights, WindowsRefuseWithoutTheirRight) {
    makeSupplier("丙");
    makeCustomer("乙");
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* refusal;
    };
    const QString folder = home();
    const QList<Case> cases{
        {"year-end", [] { form<TF_Nzjs>()->btnOKClick(); }, "您没有权限进行年终结算！"},
        {"clearing", [] { form<TF_Sjql>()->btnOK1Click(); }, "您没有权限进行数据清理！"},
        {"clearing with partners", [] { form<TF_Sjql>()->btnOK2Click(); }, "您没有权限进行数据清理！"},
        {"system parameters", [] { form<TF_Xtcs>()->btnOKClick(); }, "您没有权限进行系统设置！"},
        {"backup", [folder] {
             auto* w = form<TF_Backup>();
             w->tPath->setText(folder);
             w->btnOKClick();
         }, "您没有权限进行备份/恢复数据库！"},
        {"new role", [] {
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
    };
    makeOperator("无权员工", makeRole("无权角色"));
    actAs("无权员工");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = books();
        msgs.clear();
        c.run();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(books(), before);
    }
}

}  // namespace
