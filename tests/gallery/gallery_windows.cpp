/*
 * Lists the windows the gallery can open, each as a name paired with a factory that prepares data
 * and program state and then returns the window. Factories call the sample helpers and execSql,
 * set fields of the shared globals G such as FormMode, PassGoodsSn, PassKhSn and PassCaller, and
 * often activate a parent list form first. All of this happens before the target form is fetched
 * and activated, so the state is in place when its activation runs. Most windows come from the
 * forms registry through form<T>() and activateForm; the main form is built with new, and the help
 * window comes from helpWindow(). The anonymous-namespace helpers hold setups that several entries
 * share: import wizards stepped to a page, the stock-take tabs, audit dialogs and a login against
 * an unreachable server.
 */
#include "gallery/gallery_windows.h"

#include "support/account_samples.h"
#include "support/goods_samples.h"
#include "support/ledger_samples.h"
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
#include "core/serverdb.h"
#include "core/forms.h"
#include "maintenance/about.h"
#include "maintenance/backup.h"
#include "maintenance/bbsj.h"
#include "maintenance/bbsj_edit.h"
#include "maintenance/bqjl.h"
#include "maintenance/guide.h"
#include "maintenance/mryt.h"
#include "maintenance/nzjs.h"
#include "maintenance/rjbz.h"
#include "maintenance/sjql.h"
#include "maintenance/skin.h"
#include "maintenance/xtcs.h"
#include "core/helpers.h"
#include "core/helpwindow.h"
#include "mainwindow/startup.h"
#include "inventory/kcbj.h"
#include "inventory/kccx.h"
#include "inventory/kcpd.h"
#include "inventory/kcpd_add.h"
#include "inventory/kcpd_import.h"
#include "inventory/kccx_mx.h"
#include "mainwindow/entries.h"
#include "movements/bmly.h"
#include "movements/bmly_add.h"
#include "movements/bmly_sele.h"
#include "movements/scrk.h"
#include "movements/scrk_add.h"
#include "movements/scrk_sele.h"
#include "mainwindow/mainform.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_add.h"
#include "purchasing/cgjh_goods_add.h"
#include "purchasing/cgjh_sele.h"
#include "documents/spxs_clsele.h"
#include "purchasing/cgth.h"
#include "purchasing/cgth_add.h"
#include "purchasing/cgth_sele.h"
#include "purchasing/cgth.h"
#include "purchasing/cgth_add.h"
#include "purchasing/cgth_sele.h"
#include "sales/spxs.h"
#include "sales/spxs_add.h"
#include "documents/spxs_clsele.h"
#include "sales/spxs_sele.h"
#include "sales/xsth.h"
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
#include "masterdata/ghsgl_import.h"
#include "masterdata/khbj.h"
#include "masterdata/khbj_sele.h"
#include "masterdata/khgl_import.h"
#include "masterdata/spxxgl_import.h"
#include "masterdata/spxxgl_plimport.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgjh_import.h"
#include "sales/spxs_check.h"
#include "sales/spxs_import.h"
#include "support/workbooks.h"
#include "security/login.h"
#include "security/pwdmodi.h"
#include "security/role.h"
#include "security/role_add.h"
#include "security/role_modi.h"
#include "security/xtsd.h"
#include "statistics/jxc.h"
#include "statistics/ledgerlists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>

namespace {

// A dialog kept by the forms registry, activated as showForm would.
template <class T>
QWidget* shown() {
    // Fetches the instance the registry holds for T rather than constructing one here, so a later
    // entry that activates the same form type reuses it.
    T* w = form<T>();
    // Activation runs only after the caller has finished seeding rows and setting globals, so
    // anything the form reads while activating already holds the gallery's values.
    activateForm(w);
    // Returned as QWidget* so every factory in the list has the same return type whatever T is.
    return w;
}

// Some operators and roles so the lists are not empty.
void sampleOperators() {
    // Seeds only while jxc_admin has at most one row, so entries that each call this in one run
    // add the roles and operators once; a count of 0 or 1 still seeds.
    if (getSqlValue(QStringLiteral("select count(*) from jxc_admin")).toInt() > 1) return;
    // The value makeRole returns is kept and passed to both operators below, so they share this
    // role; the second role is created but no operator is given it.
    const QString clerk = makeRole(QStringLiteral("录入员"), {{QStringLiteral("cggl"), rightsString(11, {1, 3, 5})}});
    makeRole(QStringLiteral("仓库管理员"), {{QStringLiteral("kcgl"), rightsString(4, {1, 2, 3, 4})}});
    // Only this operator gets a third argument; the next one is created with the two-argument
    // form.
    makeOperator(QStringLiteral("张三"), clerk, QStringLiteral("z3"));
    makeOperator(QStringLiteral("李四"), clerk);
}

// The account-set dialogs work on the directory's current row, as the account-set window leaves it.
void openZtDirectory() {
    // The account-set connection comes first, so the query opened next reads jxc_xtzt from that
    // database.
    connectZtDb();
    // Ordering by id keeps the row sequence the same on every run, so the dialogs that use the
    // directory's current row see the same data each time.
    openQuery(F_DataModule->query(QStringLiteral("QueryXtzt")), QStringLiteral("select * from jxc_xtzt order by id"));
}

// A mapped import on its list step, over a small workbook named like its sheet.
template <class T>
QWidget* mappedPreview(const QString& sheet, const QList<QVariantList>& rows) {
    // Goods samples are in place before the form opens; one goods-import row below reuses sample
    // number 30000001.
    sampleGoods();
    T* w = form<T>();
    activateForm(w);
    // Compiled only when T is the goods import, so the other import types need none of these
    // members; they go straight to the workbook.
    if constexpr (std::is_same_v<T, TF_Spxxgl_Import>) {
        // The goods import passes its start page and a class choice before the workbook step, with
        // automatic numbering turned off afterwards.
        w->btnStart->click();
        w->chooseClass(QStringLiteral("默认类别"));
        w->btnNextClass->click();
        w->cbAutoSn->setChecked(false);
    }
    // The file name is the sheet name plus .xlsx under programDir; for sheet 商品 the workbook is
    // written to programDir/商品.xlsx, and openWorkbook receives whatever writeWorkbook returns.
    w->openWorkbook(writeWorkbook(G.programDir + QLatin1Char('/') + sheet + QStringLiteral(".xlsx"), sheet, rows));
    // Clicked after the workbook is open, so the mapping step moves on with the sheet's columns
    // loaded.
    w->btnNextMap->click();
    return w;
}

// A line import on its preview step: one row per symbol.
template <class T>
QWidget* linePreview() {
    sampleGoods();
    // Set before the form is fetched, so the value is already in G when activation runs.
    G.PassResult = QStringLiteral("30000005");
    T* w = form<T>();
    activateForm(w);
    // Emptied after activation and before the inserts, so the temporary table holds only the three
    // rows written below when goNext reads it.
    clearTempSpxf();
    // The form's shape names the column that carries each row's status; only when that column is
    // ts_dzl does the level go into it.
    const bool inRate = T::shape().statusColumn == QLatin1String("ts_dzl");
    // Three rows with levels 0, 1 and 2, one row per symbol, each carrying its own note text.
    const struct {
        const char* sn;
        int level;
        const char* note;
    } rows[] = {{"30000001", 0, "可顺利导入"}, {"30000002", 1, "商品名称和编号不一致"}, {"X0001", 2, "商品不存在"}};
    // Every row has price 12.5 and quantity 4 with total 50 (12.5 × 4). Row X0001 with level 2
    // stores ts_dzl=2 and a null ghs_sn when inRate is true; otherwise it stores ts_dzl=1 and
    // ghs_sn='2'. a_name is the current operator.
    for (const auto& r : rows)
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ghs_sn,ts_note,a_name) "
                               "values (:g,12.5,4,50,:dzl,:st,:n,:a)"),
                {{QStringLiteral("g"), QString::fromLatin1(r.sn)},
                 {QStringLiteral("dzl"), inRate ? r.level : 1},
                 {QStringLiteral("st"), inRate ? QVariant() : QVariant(QString::number(r.level))},
                 {QStringLiteral("n"), QString::fromUtf8(r.note)},
                 {QStringLiteral("a"), G.CurrentAdmin}});
    // Steps from the list to the preview page over the staged rows.
    w->goNext();
    return w;
}

// The stock-take window on its pending (1) or query (2) tab, with one count of each state.
QWidget* stockTakeTab(int tab) {
    // Goods exist before the count rows that reference goods 30000001.
    sampleGoods();
    // Inserts only into an empty jxc_kcpd, so the two entries sharing this helper do not add the
    // documents twice in one run.
    if (getSqlValue(QStringLiteral("select count(*) from jxc_kcpd")).toInt() == 0) {
        // Dated long ago: the samples audited after this window are not held up by the pending count.
        const QString today = QStringLiteral("2000-01-31");
        // Document 1 has status 0, with an empty checker and check date; document 2 has status 1,
        // with checker admin and check date equal to its own date.
        const struct {
            const char* djh;
            int status;
        } docs[] = {{"PD00000000000001", 0}, {"PD00000000000002", 1}};
        for (const auto& d : docs) {
            // Each header records a counted quantity of 195 against 200 in stock, under the same
            // note.
            execSql(QStringLiteral("insert into jxc_kcpd (gl_djh,pd_sl,kc_sl,pd_rq,pd_status,pd_note,pd_checker,pd_chkrq,a_name) "
                                   "values (:n,195,200,:d,:s,'月末盘点',:c,:cd,'admin')"),
                    {{QStringLiteral("n"), QString::fromLatin1(d.djh)}, {QStringLiteral("d"), today},
                     {QStringLiteral("s"), d.status}, {QStringLiteral("c"), d.status ? QStringLiteral("admin") : QString()},
                     {QStringLiteral("cd"), d.status ? today : QString()}});
            // Each document gets one detail line for goods 30000001 with the same 195 against 200
            // as its header.
            execSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) values (:n,'30000001',195,200,'admin')"),
                    {{QStringLiteral("n"), QString::fromLatin1(d.djh)}});
        }
    }
    auto* w = form<TF_Kcpd>();
    activateForm(w);
    // The tab is switched after activation, so activation's own tab setting does not override it.
    w->cxPageControl1->setCurrentIndex(tab);
    // Only the query tab needs a search; its start date is set earlier than both documents' date,
    // so the search covers them.
    if (tab == 2) {
        w->tdate1->setDate(QDate(2000, 1, 1));
        w->btnSearch3Click();
    }
    return w;
}

// An audit dialog over one pending document of the given header table.
template <class T>
QWidget* auditPreview(const QString& sql) {
    // The header row is inserted before the query opens, so Q_Shdj includes it.
    execSql(sql);
    // Decided at compile time: TF_Spxs_Check reads the sales header table, and any other T reads
    // the purchase header table.
    const bool sale = std::is_same_v<T, TF_Spxs_Check>;
    // Q_Shdj is opened over the whole header table before the dialog is activated.
    openQuery(F_DataModule->query(QStringLiteral("Q_Shdj")),
              sale ? QStringLiteral("select * from jxc_lsxsd") : QStringLiteral("select * from jxc_jhd"));
    return shown<T>();
}

// The login window on a server set it could not reach, the server's refusal shown under the fields.
// The books the gallery works on are opened again behind it.
QWidget* loginRefusedByServer() {
    // Only host, port, database and user are set; every other field keeps its default.
    ServerTarget unreachable;
    unreachable.host = QStringLiteral("127.0.0.1");
    unreachable.port = 1;  // nothing listens there: refused at once
    unreachable.database = QStringLiteral("jxc_store");
    unreachable.user = QStringLiteral("jxc_clerk");
    // The open books file is remembered before the directory is touched, so connectDb can reopen
    // it at the end.
    const QString books = F_DataModule->currentDbFile();
    {
        // The inner scope destroys q and zt before closeConnection runs; Qt warns when a
        // connection is removed while objects still use it.
        QSqlDatabase zt = TF_DataModule::openSqlite(QStringLiteral("t_zt"), G.programDir + QStringLiteral("/data/codeinfo.dll"));
        QSqlQuery q(zt);
        // Adds a server-kind account set whose zt_dbname holds the key built from the unreachable
        // target, so the login list can offer it by name.
        q.prepare(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd,zt_kind) "
                                 "values ('100009','门店服务器',0,0,'',?,'','server')"));
        q.addBindValue(serverKey(unreachable));
        q.exec();
    }
    // Closed once the new row is written, so the login form reads the directory through its own
    // connection.
    TF_DataModule::closeConnection(QStringLiteral("t_zt"));
    auto* w = form<TF_Login>();
    activateForm(w);
    // Selected by visible text, which matches the zt_name inserted above.
    w->comZt->setCurrentIndex(w->comZt->findText(QStringLiteral("门店服务器")));
    w->loadOperators(true);  // choosing the set tries quietly; the refusal is shown once the operator asked to log in
    // Reconnecting to the remembered books after the login attempt leaves the login window showing
    // the refusal while later entries work on the original data.
    connectDb(books);
    return w;
}

}  // namespace

// The list is a function-local static, built once on the first call and returned by reference
// after that. The lambdas only capture setup; none of it runs until an entry's factory is invoked.
const QList<GalleryWindow>& galleryWindows() {
    // Each entry gives a name and a factory; the main-form entry alone passes a third value, true.
    // Entries that set G fields or activate a parent form do so before shown<T>, because the
    // dialog's activation comes last.
    static const QList<GalleryWindow> windows{
        {QStringLiteral("TF_MainForm"),
         [] {
             // The main form is created directly instead of through the registry and registered
             // with setMainForm before FormActivate is called on it.
             auto* w = new TF_MainForm;
             setMainForm(w);
             w->FormActivate();
             return static_cast<QWidget*>(w);
         },
         true},
        {QStringLiteral("TF_Login"), [] { return shown<TF_Login>(); }},
        {QStringLiteral("TF_Admin"),
         [] {
             // Operators and roles are seeded before activation, so the list has rows beyond the
             // default one.
             sampleOperators();
             return shown<TF_Admin>();
         }},
        {QStringLiteral("TF_Admin_Add"), [] { return shown<TF_Admin_Add>(); }},
        {QStringLiteral("TF_Admin_Modi"),
         [] {
             // The admin query is reopened after seeding, so the inserted operators are in it
             // before locate searches for one.
             sampleOperators();
             reopenAdminQuery();
             // Moves Q_Admin's current row to the first sample operator, which the modify dialog
             // then opens on.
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
             // Roles are seeded before Q_Role is reopened in id order.
             sampleOperators();
             openQuery(F_DataModule->query(QStringLiteral("Q_Role")), QStringLiteral("select * from jxc_role order by id"));
             // Moves Q_Role to the sample role that both operators share.
             F_DataModule->query(QStringLiteral("Q_Role"))->locate(QStringLiteral("r_name"), QStringLiteral("录入员"));
             return shown<TF_Role_Modi>();
         }},
        {QStringLiteral("TF_Placeholder"),
         [] {
             // The title is set before activation, so the placeholder is captured with that
             // caption.
             auto* w = form<TF_Placeholder>();
             w->setWindowTitle(QStringLiteral("采购入库"));
             activateForm(w);
             return static_cast<QWidget*>(w);
         }},
        {QStringLiteral("TF_Ztgl"), [] { return shown<TF_Ztgl>(); }},
        {QStringLiteral("TF_Ztgl_Add"), [] { return shown<TF_Ztgl_Add>(); }},
        {QStringLiteral("TF_Ztgl_Add_Server"), [] { auto* w = form<TF_Ztgl_Add>(); activateForm(w); w->rbServer->setChecked(true); return static_cast<QWidget*>(w); }},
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
        {QStringLiteral("TF_Spxs_Clsele"), [] { sampleGoods(); G.FormMode = QStringLiteral("spxs"); return shown<TF_Spxs_Clsele>(); }},
        {QStringLiteral("TF_Cgth"), [] { return shown<TF_Cgth>(); }},
        {QStringLiteral("TF_Cgth_Add"), [] { activateForm(form<TF_Cgth>()); return shown<TF_Cgth_Add>(); }},
        {QStringLiteral("TF_Cgth_Sele"), [] { activateForm(form<TF_Cgth>()); G.FormMode = QStringLiteral("cgth_add"); G.PassGoodsSn = QStringLiteral("00000000"); return shown<TF_Cgth_Sele>(); }},
        {QStringLiteral("TF_Cgth"), [] { return shown<TF_Cgth>(); }},
        {QStringLiteral("TF_Cgth_Add"), [] { activateForm(form<TF_Cgth>()); return shown<TF_Cgth_Add>(); }},
        {QStringLiteral("TF_Cgth_Sele"), [] { activateForm(form<TF_Cgth>()); G.FormMode = QStringLiteral("cgth_add"); G.PassGoodsSn = QStringLiteral("00000000"); return shown<TF_Cgth_Sele>(); }},
        {QStringLiteral("TF_Spxs"), [] { sampleGoods(); return shown<TF_Spxs>(); }},
        {QStringLiteral("TF_Spxs_Add"), [] { sampleGoods(); activateForm(form<TF_Spxs>()); return shown<TF_Spxs_Add>(); }},
        {QStringLiteral("TF_Spxs_Add2"), [] { sampleGoods(); activateForm(form<TF_Spxs>()); return shown<TF_Spxs_Add2>(); }},
        {QStringLiteral("TF_Spxs_Sele"), [] { sampleGoods(); activateForm(form<TF_Spxs>()); G.FormMode = QStringLiteral("spxs_add"); G.PassGoodsSn = QStringLiteral("30000001"); return shown<TF_Spxs_Sele>(); }},
        {QStringLiteral("TF_Spxs_Sele2"), [] { sampleGoods(); activateForm(form<TF_Spxs>()); G.FormMode = QStringLiteral("spxs_add"); G.PassGoodsSn = QStringLiteral("30000001"); return shown<TF_Spxs_Sele2>(); }},
        {QStringLiteral("TF_Xsth"), [] { return shown<TF_Xsth>(); }},
        {QStringLiteral("TF_Xsth_Add"), [] { sampleGoods(); activateForm(form<TF_Xsth>()); return shown<TF_Xsth_Add>(); }},
        {QStringLiteral("TF_Xsth_Sele"), [] { sampleGoods(); activateForm(form<TF_Xsth>()); G.FormMode = QStringLiteral("xsth_add"); G.PassGoodsSn = QStringLiteral("30000001"); return shown<TF_Xsth_Sele>(); }},
        {QStringLiteral("TF_Spxs_Clsele"), [] { sampleGoods(); G.FormMode = QStringLiteral("spxs"); return shown<TF_Spxs_Clsele>(); }},
        {QStringLiteral("TF_Spxxgl"), [] { sampleGoods(); return shown<TF_Spxxgl>(); }},
        {QStringLiteral("TF_Spxxgl_Add"), [] { return shown<TF_Spxxgl_Add>(); }},
        {QStringLiteral("TF_Spxxgl_Modi"), [] { sampleGoods(); activateForm(form<TF_Spxxgl>()); F_DataModule->query(QStringLiteral("Q_Goods"))->locate(QStringLiteral("g_sn"), QStringLiteral("30000003")); return shown<TF_Spxxgl_Modi>(); }},
        {QStringLiteral("TF_Spxxgl_JmModi"), [] { sampleGoods(); activateForm(form<TF_Spxxgl>()); return shown<TF_Spxxgl_JmModi>(); }},
        {QStringLiteral("TF_Spxxgl_Sele"), [] { sampleGoods(); G.FormMode = QStringLiteral("add"); G.PassGoodsSn = QStringLiteral("30000001"); G.PassResult = QStringLiteral("-1"); return shown<TF_Spxxgl_Sele>(); }},
        {QStringLiteral("TF_Spxxgl_Pic"), [] { G.PassCaller = QStringLiteral("30000001"); return shown<TF_Spxxgl_Pic>(); }},
        {QStringLiteral("TF_Spxxgl_Import"),
         [] {
             // A header row and three data rows. The second data row reuses sample number 30000001
             // and leaves the third column empty; the last row's fourth column is text where the
             // first row's is a number.
             return mappedPreview<TF_Spxxgl_Import>(QStringLiteral("商品"),
                                                    {{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("期初库存")},
                                                     {QStringLiteral("A001"), QStringLiteral("螺丝"), QStringLiteral("盒"), 8},
                                                     {QStringLiteral("30000001"), QStringLiteral("螺母"), QVariant(), 2},
                                                     {QStringLiteral("A002"), QStringLiteral("垫圈"), QStringLiteral("个"), QStringLiteral("八")}});
         }},
        {QStringLiteral("TF_Ghsgl_Import"),
         [] {
             // The second data row gives only a name and leaves both other columns empty.
             return mappedPreview<TF_Ghsgl_Import>(QStringLiteral("供货商"),
                                                   {{QStringLiteral("供货商名称"), QStringLiteral("联系人"), QStringLiteral("所属地区")},
                                                    {QStringLiteral("华南电子"), QStringLiteral("王五"), QStringLiteral("华南")},
                                                    {QStringLiteral("普通供货商"), QVariant(), QVariant()}});
         }},
        {QStringLiteral("TF_Khgl_Import"),
         [] {
             // The second data row's name is only spaces and its type is empty.
             return mappedPreview<TF_Khgl_Import>(QStringLiteral("客户"),
                                                  {{QStringLiteral("客户名称"), QStringLiteral("客户类型")},
                                                   {QStringLiteral("东方商场"), QStringLiteral("二级")},
                                                   {QStringLiteral("   "), QVariant()}});
         }},
        {QStringLiteral("TF_Spxxgl_PlImport"), [] { return linePreview<TF_Spxxgl_PlImport>(); }},
        {QStringLiteral("TF_Cgjh_Import"), [] { activateForm(form<TF_Cgjh>()); return linePreview<TF_Cgjh_Import>(); }},
        {QStringLiteral("TF_Spxs_Import"), [] { return linePreview<TF_Spxs_Import>(); }},
        {QStringLiteral("TF_Cgjh_Check"),
         [] {
             // One purchase header with status 0, amounts 1250 and 1000 and payment kind 1,
             // inserted ahead of the dialog's query.
             return auditPreview<TF_Cgjh_Check>(QStringLiteral(
                 "insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_yfje,j_sfje,j_status,a_name,j_jsfs,j_note) "
                 "values ('CJ20260310-0001','100001','2026-03-10',1250,1000,0,'admin',1,'月结')"));
         }},
        {QStringLiteral("TF_Spxs_Check"),
         [] {
             // One sales header with status 0, amounts 880 and 800 and payment kind 1, with an
             // empty note.
             return auditPreview<TF_Spxs_Check>(QStringLiteral(
                 "insert into jxc_lsxsd (gl_djh,kh_sn,ls_xsrq,ls_yfje,ls_sfje,ls_status,a_name,ls_jsfs,ls_note) "
                 "values ('XS20260310-0001','100001','2026-03-10',880,800,0,'admin',1,'')"));
         }},
        {QStringLiteral("TF_Khbj"),
         [] {
             sampleGoods();
             // Set to the same customer number as the row inserted next, before the form is
             // activated.
             G.PassKhSn = QStringLiteral("100001");
             // One price row for goods 30000001 and customer 100001 at 25, written before the form
             // opens.
             execSql(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) "
                                    "values ('30000001','100001',25,'最近交易价','2026-03-10','admin')"));
             return shown<TF_Khbj>();
         }},
        {QStringLiteral("TF_Khbj_Sele"),
         [] {
             // The customer, goods number and mode are all in G before the dialog activates.
             sampleGoods();
             G.PassKhSn = QStringLiteral("100001");
             G.PassGoodsSn = QStringLiteral("30000001");
             G.FormMode = QStringLiteral("add");
             return shown<TF_Khbj_Sele>();
         }},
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
        {QStringLiteral("TF_Backup"), [] { return shown<TF_Backup>(); }},
        {QStringLiteral("TF_Backup2"), [] { return shown<TF_Backup2>(); }},
        {QStringLiteral("TF_Sjql"), [] { return shown<TF_Sjql>(); }},
        {QStringLiteral("TF_Nzjs"), [] {
             // Two rows share one settlement date and year, one per document kind, with their
             // counts, quantities and amounts.
             execSql(QStringLiteral("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values "
                                    "('2025-01-03','2024','采购进货单',12,340,15230.5),('2025-01-03','2024','商品销售单',57,296,21870)"));
             return shown<TF_Nzjs>();
         }},
        {QStringLiteral("TF_Xtcs"), [] { return shown<TF_Xtcs>(); }},
        {QStringLiteral("TF_Xtcs_Params"), [] { auto* w = form<TF_Xtcs>(); activateForm(w); w->PageControl1->setCurrentIndex(1); return static_cast<QWidget*>(w); }},
        {QStringLiteral("TF_Bqjl"), [] { return shown<TF_Bqjl>(); }},
        {QStringLiteral("TF_Mryt"), [] { return shown<TF_Mryt>(); }},
        {QStringLiteral("TF_Rjbz"), [] { return shown<TF_Rjbz>(); }},
        {QStringLiteral("TF_Guide"), [] { return shown<TF_Guide>(); }},
        {QStringLiteral("TF_Skin"), [] {
             // The skins the build stages beside the program.
             const QDir staged(QFileInfo(qEnvironmentVariable("JXC_TEST_APP")).absolutePath() + QStringLiteral("/skinfiles"));
             // The skins directory under programDir is created first, so the copies have a target.
             QDir().mkpath(G.programDir + QStringLiteral("/skinfiles"));
             // Copies every .qss file found beside the program named by JXC_TEST_APP; QFile::copy
             // does not overwrite, so a skin file already present under programDir is kept.
             for (const QString& f : staged.entryList({QStringLiteral("*.qss")}, QDir::Files))
                 QFile::copy(staged.filePath(f), G.programDir + QStringLiteral("/skinfiles/") + f);
             // Activated only after the copies, so the skin list is built over the staged files.
             return shown<TF_Skin>();
         }},
        {QStringLiteral("TF_Bbsj"), [] { return shown<TF_Bbsj>(); }},
        {QStringLiteral("TF_Bbsj_Edit"), [] { G.PassDocKind = QStringLiteral("cgjh"); return shown<TF_Bbsj_Edit>(); }},
        {QStringLiteral("TF_About"), [] { return shown<TF_About>(); }},
        // The manual in the program's own window, with a search run.
        {QStringLiteral("HelpWindow"), [] {
             // The shipped resources are copied into programDir before the help window is fetched,
             // so the topic opened next can be found there.
             copyShippedResources(QFileInfo(qEnvironmentVariable("JXC_TEST_APP")).absolutePath(), G.programDir);
             HelpWindow* w = helpWindow();
             // Opens the stock-take page at its kcpd anchor before the search.
             w->openTopic(QStringLiteral("help/stocktake.htm#kcpd"));
             w->tSearch->setText(QStringLiteral("盘点"));
             // The search text is set first and then the click handler runs, so the results pane
             // is filled for that term.
             w->btnSearchClick();
             return static_cast<QWidget*>(w);
         }},
        {QStringLiteral("TF_Scrk"), [] { sampleGoods(); return shown<TF_Scrk>(); }},
        {QStringLiteral("TF_Sctk"), [] { sampleGoods(); return shown<TF_Sctk>(); }},
        {QStringLiteral("TF_Scrk_Add"), [] { sampleGoods(); activateForm(form<TF_Scrk>()); G.PassDocKind = QStringLiteral("scrk"); G.PassCaller = QStringLiteral("scrk"); return shown<TF_Scrk_Add>(); }},
        {QStringLiteral("TF_Scrk_Sele"), [] { sampleGoods(); activateForm(form<TF_Scrk>()); G.PassDocKind = QStringLiteral("scrk"); G.FormMode = QStringLiteral("scrk_add"); G.PassGoodsSn = QStringLiteral("30000001"); return shown<TF_Scrk_Sele>(); }},
        {QStringLiteral("TF_Bmly"), [] { sampleGoods(); return shown<TF_Bmly>(); }},
        {QStringLiteral("TF_Bmth"), [] { sampleGoods(); return shown<TF_Bmth>(); }},
        {QStringLiteral("TF_Bmly_Add"), [] { sampleGoods(); activateForm(form<TF_Bmly>()); G.PassDocKind = QStringLiteral("bmly"); G.PassCaller = QStringLiteral("bmly"); return shown<TF_Bmly_Add>(); }},
        {QStringLiteral("TF_Bmly_Sele"), [] { sampleGoods(); activateForm(form<TF_Bmly>()); G.PassDocKind = QStringLiteral("bmly"); G.FormMode = QStringLiteral("bmly_add"); G.PassGoodsSn = QStringLiteral("30000001"); return shown<TF_Bmly_Sele>(); }},
        {QStringLiteral("TF_Kcpd"), [] { sampleGoods(); return shown<TF_Kcpd>(); }},
        {QStringLiteral("TF_Kcpd_Import"), [] { sampleGoods(); return shown<TF_Kcpd_Import>(); }},
        // The stock-take's other two tabs, with a pending and an audited count.
        {QStringLiteral("TF_Kcpd_Pending"), [] { return stockTakeTab(1); }},
        {QStringLiteral("TF_Kcpd_Query"), [] { return stockTakeTab(2); }},
        {QStringLiteral("TF_Kcpd_Add"), [] { sampleGoods(); activateForm(form<TF_Kcpd>()); G.PassCaller = QStringLiteral("kcpd"); return shown<TF_Kcpd_Add>(); }},
        {QStringLiteral("TF_Kcpd_Sele"), [] { sampleGoods(); activateForm(form<TF_Kcpd>()); G.FormMode = QStringLiteral("kcpd_add"); G.PassGoodsSn = QStringLiteral("30000001"); return shown<TF_Kcpd_Sele>(); }},
        {QStringLiteral("TF_Kccx"), [] { sampleGoods(); return shown<TF_Kccx>(); }},
        {QStringLiteral("TF_Kccx_Mx"), [] { sampleGoods(); G.PassGoodsSn = QStringLiteral("30000001"); return shown<TF_Kccx_Mx>(); }},
        {QStringLiteral("TF_Kcbj"), [] { sampleGoods(); execSql(QStringLiteral("update jxc_goods set g_zdkc=20 where g_sn in ('20000001','30000003')")); return shown<TF_Kcbj>(); }},
        {QStringLiteral("TF_Rktj"), [] { sampleLedger(); return shown<TF_Rktj>(); }},
        {QStringLiteral("TF_Rkthtj"), [] { sampleLedger(); return shown<TF_Rkthtj>(); }},
        {QStringLiteral("TF_Cktj"), [] { sampleLedger(); return shown<TF_Cktj>(); }},
        {QStringLiteral("TF_Cktktj"), [] { sampleLedger(); return shown<TF_Cktktj>(); }},
        {QStringLiteral("TF_Shdzd"), [] { sampleLedger(); return shown<TF_Shdzd>(); }},
        {QStringLiteral("TF_Fhdzd"), [] { sampleLedger(); form<TF_Fhdzd>()->setCaption(QStringLiteral("发货成本统计")); return shown<TF_Fhdzd>(); }},
        {QStringLiteral("TF_Xsmltj"), [] { sampleLedger(); auto* w = form<TF_Xsmltj>(); activateForm(w); w->setPeriod(7); return static_cast<QWidget*>(w); }},
        {QStringLiteral("TF_Jxchz"), [] { sampleLedger(); return shown<TF_Jxchz>(); }},
        {QStringLiteral("TF_Jxcmx"), [] { sampleLedger(); return shown<TF_Jxcmx>(); }},
        {QStringLiteral("TF_Login_Server"), [] { return loginRefusedByServer(); }},
    };
    // Returns the same static list on every call.
    return windows;
}
