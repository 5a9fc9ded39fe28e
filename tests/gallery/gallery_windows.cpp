#include "gallery/gallery_windows.h"

#include "support/account_samples.h"
#include "support/goods_samples.h"
#include "support/operators.h"

#include "accounts/yfkdj.h"
#include "accounts/yfkdj_sele.h"
#include "accounts/yfkfk.h"
#include "accounts/yfkfk_sele.h"
#include "accounts/yfkgl.h"
#include "accounts/yskdj.h"
#include "accounts/yskdj_sele.h"
#include "accounts/yskgl.h"
#include "accounts/ysksk.h"
#include "accounts/ysksk_sele.h"
#include "accountsets/ztgl.h"
#include "accountsets/ztgl_add.h"
#include "accountsets/ztgl_backup.h"
#include "accountsets/ztgl_modi.h"
#include "accountsets/ztgl_restore.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "mainwindow/entries.h"
#include "mainwindow/mainform.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_add.h"
#include "purchasing/cgjh_goods_add.h"
#include "purchasing/cgjh_sele.h"
#include "purchasing/cgth.h"
#include "purchasing/cgth_add.h"
#include "purchasing/cgth_sele.h"
#include "masterdata/ghsgl.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_modi.h"
#include "masterdata/ghsgl_search.h"
#include "masterdata/ghsgl_type.h"
#include "masterdata/khgl.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_modi.h"
#include "masterdata/khgl_search.h"
#include "masterdata/khgl_type.h"
#include "masterdata/khgl_type_sele.h"
#include "masterdata/zone.h"
#include "masterdata/color.h"
#include "masterdata/color_add.h"
#include "masterdata/dept.h"
#include "masterdata/dept_sele.h"
#include "masterdata/dwgl.h"
#include "masterdata/dwgl_add.h"
#include "masterdata/hjxx.h"
#include "masterdata/hjxx_add.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_jmmodi.h"
#include "masterdata/spxxgl_modi.h"
#include "masterdata/spxxgl_pic.h"
#include "masterdata/spxxgl_sele.h"
#include "security/admin.h"
#include "security/admin_add.h"
#include "security/admin_modi.h"
#include "security/login.h"
#include "security/pwdmodi.h"
#include "security/role.h"
#include "security/role_add.h"
#include "security/role_modi.h"
#include "security/xtsd.h"

namespace {

// A dialog kept by the forms registry, activated as showForm would.
template <class T>
QWidget* shown() {
    T* w = form<T>();
    activateForm(w);
    return w;
}

// Some operators and roles so the lists are not empty.
void sampleOperators() {
    if (getSqlValue(QStringLiteral("select count(*) from jxc_admin")).toInt() > 1) return;
    const QString clerk = makeRole(QStringLiteral("录入员"), {{QStringLiteral("cggl"), rightsString(11, {1, 3, 5})}});
    makeRole(QStringLiteral("仓库管理员"), {{QStringLiteral("kcgl"), rightsString(4, {1, 2, 3, 4})}});
    makeOperator(QStringLiteral("张三"), clerk, QStringLiteral("z3"));
    makeOperator(QStringLiteral("李四"), clerk);
}

// The account-set dialogs work on the directory's current row, as the account-set window leaves it.
void openZtDirectory() {
    connectZtDb();
    openQuery(F_DataModule->query(QStringLiteral("QueryXtzt")), QStringLiteral("select * from jxc_xtzt order by id"));
}

}  // namespace

const QList<GalleryWindow>& galleryWindows() {
    static const QList<GalleryWindow> windows{
        {QStringLiteral("TF_MainForm"),
         [] {
             auto* w = new TF_MainForm;
             setMainForm(w);
             w->FormActivate();
             return static_cast<QWidget*>(w);
         },
         true},
        {QStringLiteral("TF_Login"), [] { return shown<TF_Login>(); }},
        {QStringLiteral("TF_Admin"),
         [] {
             sampleOperators();
             return shown<TF_Admin>();
         }},
        {QStringLiteral("TF_Admin_Add"), [] { return shown<TF_Admin_Add>(); }},
        {QStringLiteral("TF_Admin_Modi"),
         [] {
             sampleOperators();
             reopenAdminQuery();
             F_DataModule->query(QStringLiteral("Q_Admin"))->locate(QStringLiteral("a_name"), QStringLiteral("张三"));
             return shown<TF_Admin_Modi>();
         }},
        {QStringLiteral("TF_PwdModi"), [] { return shown<TF_PwdModi>(); }},
        {QStringLiteral("TF_Xtsd"), [] { return shown<TF_Xtsd>(); }},
        {QStringLiteral("TF_Role"),
         [] {
             sampleOperators();
             return shown<TF_Role>();
         }},
        {QStringLiteral("TF_Role_Add"), [] { return shown<TF_Role_Add>(); }},
        {QStringLiteral("TF_Role_Modi"),
         [] {
             sampleOperators();
             openQuery(F_DataModule->query(QStringLiteral("Q_Role")), QStringLiteral("select * from jxc_role order by id"));
             F_DataModule->query(QStringLiteral("Q_Role"))->locate(QStringLiteral("r_name"), QStringLiteral("录入员"));
             return shown<TF_Role_Modi>();
         }},
        {QStringLiteral("TF_Placeholder"),
         [] {
             auto* w = form<TF_Placeholder>();
             w->setWindowTitle(QStringLiteral("采购入库"));
             activateForm(w);
             return static_cast<QWidget*>(w);
         }},
        {QStringLiteral("TF_Ztgl"), [] { return shown<TF_Ztgl>(); }},
        {QStringLiteral("TF_Ztgl_Add"), [] { return shown<TF_Ztgl_Add>(); }},
        {QStringLiteral("TF_Ztgl_Modi"), [] { openZtDirectory(); return shown<TF_Ztgl_Modi>(); }},
        {QStringLiteral("TF_Ztgl_BackUp"), [] { openZtDirectory(); return shown<TF_Ztgl_BackUp>(); }},
        {QStringLiteral("TF_Ztgl_Restore"), [] { openZtDirectory(); return shown<TF_Ztgl_Restore>(); }},
        {QStringLiteral("TF_Ghsgl"), [] { return shown<TF_Ghsgl>(); }},
        {QStringLiteral("TF_Ghsgl_Add"), [] { return shown<TF_Ghsgl_Add>(); }},
        {QStringLiteral("TF_Ghsgl_Modi"), [] { activateForm(form<TF_Ghsgl>()); return shown<TF_Ghsgl_Modi>(); }},
        {QStringLiteral("TF_Ghsgl_Search"), [] { return shown<TF_Ghsgl_Search>(); }},
        {QStringLiteral("TF_Ghsgl_Type"), [] { return shown<TF_Ghsgl_Type>(); }},
        {QStringLiteral("TF_Khgl"), [] { return shown<TF_Khgl>(); }},
        {QStringLiteral("TF_Khgl_Add"), [] { return shown<TF_Khgl_Add>(); }},
        {QStringLiteral("TF_Khgl_Modi"), [] { activateForm(form<TF_Khgl>()); return shown<TF_Khgl_Modi>(); }},
        {QStringLiteral("TF_Khgl_Search"), [] { return shown<TF_Khgl_Search>(); }},
        {QStringLiteral("TF_Khgl_Type"), [] { return shown<TF_Khgl_Type>(); }},
        {QStringLiteral("TF_Khgl_Type_Sele"), [] { activateForm(form<TF_Khgl_Type>()); return shown<TF_Khgl_Type_Sele>(); }},
        {QStringLiteral("TF_Zone"), [] { return shown<TF_Zone>(); }},
        {QStringLiteral("TF_Cgjh"), [] { return shown<TF_Cgjh>(); }},
        {QStringLiteral("TF_Cgjh_Add"), [] { activateForm(form<TF_Cgjh>()); return shown<TF_Cgjh_Add>(); }},
        {QStringLiteral("TF_Cgjh_Sele"), [] { G.FormMode = QStringLiteral("cgjh_add"); G.PassGoodsSn = QStringLiteral("00000000"); return shown<TF_Cgjh_Sele>(); }},
        {QStringLiteral("TF_Cgjh_Goods_Add"), [] { return shown<TF_Cgjh_Goods_Add>(); }},
        {QStringLiteral("TF_Cgth"), [] { return shown<TF_Cgth>(); }},
        {QStringLiteral("TF_Cgth_Add"), [] { activateForm(form<TF_Cgth>()); return shown<TF_Cgth_Add>(); }},
        {QStringLiteral("TF_Cgth_Sele"), [] { activateForm(form<TF_Cgth>()); G.FormMode = QStringLiteral("cgth_add"); G.PassGoodsSn = QStringLiteral("00000000"); return shown<TF_Cgth_Sele>(); }},
        {QStringLiteral("TF_Spxxgl"), [] { sampleGoods(); return shown<TF_Spxxgl>(); }},
        {QStringLiteral("TF_Spxxgl_Add"), [] { return shown<TF_Spxxgl_Add>(); }},
        {QStringLiteral("TF_Spxxgl_Modi"), [] { sampleGoods(); activateForm(form<TF_Spxxgl>()); F_DataModule->query(QStringLiteral("Q_Goods"))->locate(QStringLiteral("g_sn"), QStringLiteral("30000003")); return shown<TF_Spxxgl_Modi>(); }},
        {QStringLiteral("TF_Spxxgl_JmModi"), [] { sampleGoods(); activateForm(form<TF_Spxxgl>()); return shown<TF_Spxxgl_JmModi>(); }},
        {QStringLiteral("TF_Spxxgl_Sele"), [] { sampleGoods(); G.FormMode = QStringLiteral("add"); G.PassGoodsSn = QStringLiteral("30000001"); G.PassResult = QStringLiteral("-1"); return shown<TF_Spxxgl_Sele>(); }},
        {QStringLiteral("TF_Spxxgl_Pic"), [] { G.PassCaller = QStringLiteral("30000001"); return shown<TF_Spxxgl_Pic>(); }},
        {QStringLiteral("TF_Dwgl"), [] { return shown<TF_Dwgl>(); }},
        {QStringLiteral("TF_Dwgl_Add"), [] { return shown<TF_Dwgl_Add>(); }},
        {QStringLiteral("TF_Color"), [] { return shown<TF_Color>(); }},
        {QStringLiteral("TF_Color_Add"), [] { return shown<TF_Color_Add>(); }},
        {QStringLiteral("TF_HJxx"), [] { return shown<TF_HJxx>(); }},
        {QStringLiteral("TF_Hjxx_Add"), [] { return shown<TF_Hjxx_Add>(); }},
        {QStringLiteral("TF_Dept"), [] { return shown<TF_Dept>(); }},
        {QStringLiteral("TF_Dept_Sele"), [] { G.FormMode = QStringLiteral("add"); return shown<TF_Dept_Sele>(); }},
        {QStringLiteral("TF_Yskgl"), [] { sampleAccounts(); return shown<TF_Yskgl>(); }},
        {QStringLiteral("TF_Yskdj"), [] { sampleAccounts(); return shown<TF_Yskdj>(); }},
        {QStringLiteral("TF_Yskdj_Sele"), [] { sampleAccounts(); G.FormMode = QStringLiteral("add"); G.PassKhSn = sampleCustomerSn(); return shown<TF_Yskdj_Sele>(); }},
        {QStringLiteral("TF_Ysksk"), [] { sampleAccounts(); auto* w = form<TF_Ysksk>(); activateForm(w); w->partnerEdit->setText(QStringLiteral("华")); w->partnerEditChange(); return static_cast<QWidget*>(w); }},
        {QStringLiteral("TF_Ysksk_Sele"), [] { sampleAccounts(); activateForm(form<TF_Ysksk>()); G.FormMode = QStringLiteral("modi"); return shown<TF_Ysksk_Sele>(); }},
        {QStringLiteral("TF_Yfkgl"), [] { sampleAccounts(); auto* w = form<TF_Yfkgl>(); activateForm(w); w->rHzbClick(); return static_cast<QWidget*>(w); }},
        {QStringLiteral("TF_Yfkdj"), [] { sampleAccounts(); return shown<TF_Yfkdj>(); }},
        {QStringLiteral("TF_Yfkdj_Sele"), [] { sampleAccounts(); G.FormMode = QStringLiteral("add"); G.PassGhsSn = sampleSupplierSn(); return shown<TF_Yfkdj_Sele>(); }},
        {QStringLiteral("TF_Yfkfk"), [] { sampleAccounts(); return shown<TF_Yfkfk>(); }},
        {QStringLiteral("TF_Yfkfk_Sele"), [] { sampleAccounts(); activateForm(form<TF_Yfkfk>()); G.FormMode = QStringLiteral("modi"); return shown<TF_Yfkfk_Sele>(); }},
    };
    return windows;
}
