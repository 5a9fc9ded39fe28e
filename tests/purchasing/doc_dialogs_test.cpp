// The dialogs beside the document windows: the checked line imports (purchase lines, sales lines,
// ingredients) over their check chains, and the single-document audit dialogs.
#include "core/progress.h"
#include "masterdata/spxxgl_plimport.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgjh_import.h"
#include "purchasing/purchase_fixture.h"
#include "support/server_fixture.h"
#include "sales/spxs_check.h"
#include "sales/spxs_import.h"
#include "support/workbooks.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// An empty QVariant stands for an empty workbook cell in the rows given to writeWorkbook.
const QVariant E;

class DocDialogs : public PurchaseFixture {
protected:
    // The clock is fixed and six goods A–F are made, each with a stock of 50. The purchase audit
    // test relies on that 50 when it expects 60 after receiving 10.
    void SetUp() override {
        PurchaseFixture::SetUp();
        setNow(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        for (const auto& [code, name] : QList<QPair<QString, QString>>{
                 {"A", "螺丝"}, {"B", "螺母"}, {"C", "垫圈"}, {"D", "扳手"}, {"E", "锤子"}, {"F", "钳子"}})
            makeGoods(code, name, 50, 4);
        supplier = makeSupplier("甲供货商");
    }
    // The progress script is static, so it is cleared here as well, or a test that stops early
    // would pass it on to the next one.
    void TearDown() override {
        ProgressRun::setScript({});
        PurchaseFixture::TearDown();
    }
    QString file(const QString& name) const { return home() + QLatin1Char('/') + name; }
    // The operator's basket after a read: "level:message" per row.
    QStringList basket(const QString& levelColumn) {
        QStringList out;
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(QStringLiteral("select g_sn,cast(%1 as integer) as lv,ts_note from jxc_tempspxf where a_name='admin' order by id").arg(levelColumn));
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.asString("g_sn") + ":" + q.asString("lv") + ":" + q.asString("ts_note");
        return out;
    }
    QString lines(const QString& table, const QString& djh, const QString& cols) {
        // cols is an SQL expression joined over the document's lines in id order, so newly added
        // lines appear after the existing ones.
        return joined(QStringLiteral("select %1 as v from %2 where gl_djh='%3' order by id").arg(cols, table, djh));
    }
    QString done(int total, int ok) {
        // The failure count is total − ok. For example, done(9, 1) reports 9 records, 1 imported
        // and 8 failed.
        return QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条").arg(total).arg(ok).arg(total - ok);
    }
    // A saved sales document of one line; with settlement 0 the save's balancing line.
    void saveSale(const QString& djh, const QString& customer, double price, double qty, double paid, int settle) {
        // Every sale line is goods A, with ls_zje and ls_zhje both set to price × qty and a
        // discount rate of 1.
        execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,a_name,ls_dzl,ls_zhje,t_ph,t_zp) "
                "values (:n,'A',:p,:q,:z,'admin',1,:z,'','')",
                {{"n", djh}, {"p", price}, {"q", qty}, {"z", price * qty}});
        ASSERT_TRUE(saveHeader(DocKindId::Spxs, djh,
                               {{"kh_sn", customer}, {"ck_sn", ""}, {"ls_xsrq", "2026-03-10"}, {"ls_yfje", price * qty},
                                {"ls_sfje", paid}, {"u_sn", ""}, {"ls_note", ""}, {"ls_yhje", 0.0}, {"ls_th", 0},
                                {"ls_jsfs", settle}},
                               1)
                        .ok);
        // For XS2, 10 × 10 = 100 with 90 paid, so a balancing line is added and the document's
        // line amounts sum to 90.
        if (settle == 0 && paid != price * qty) addZeroLine(QStringLiteral("xs"), djh, price * qty, paid);
    }
    QString makeCustomer(const QString& name) {
        const QString sn = getNewSn("jxc_khxx", "kh_sn");
        // The customer starts with kh_lwje 0, so a later balance check reads only what the audit
        // added.
        execSql("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lwje,kh_default,kh_forbid,kh_pl,kt_sn) values (:s,:n,'',0,0,0,0,'1000')",
                {{"s", sn}, {"n", name}});
        return sn;
    }
    // The sales audit dialog over the pending document `djh`.
    void auditSale(const QString& djh, double received, int settle, const QString& note = {}) {
        // Q_Shdj holds the pending document's row before the dialog is built and activated.
        openQuery(F_DataModule->query("Q_Shdj"), "select * from jxc_lsxsd where gl_djh=:n", {{"n", djh}});
        TF_Spxs_Check dlg;
        activateForm(&dlg);
        dlg.paid->setText(numText(received));
        dlg.comJsfs->setCurrentIndex(settle);
        dlg.tnote->setPlainText(note);
        dlg.btnOK->click();
        // The dialog must accept; a refused audit would fail here before the figure checks run.
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    }
    QString supplier;
};

TEST_F(DocDialogs, PurchaseImportChecksEachRowAndAddsOnlyCorrectLines) {
    TF_Cgjh* w = openWindow();
    const QString djh = w->number();
    // F already lies in the open document, so its workbook row is refused as already in the
    // document.
    execSql("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,a_name) values (:n,'F',1,1,1,'admin')", {{"n", djh}});
    // A basket row of another operator must stay out of admin's basket and survive the import.
    execSql("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name) values ('E',1,1,1,0,'other')");
    const QString path = writeWorkbook(file("进货.xlsx"), "任意", {
        {"商品编号", "商品名称", "单位", "规格", "颜色", "单价", "数量"},
        {"A", "螺丝", E, E, E, 5, 10},
        {"a", "螺丝", E, E, E, 5, 3},
        {"B", "别名", E, E, E, 2, 4},
        {"00000000", E, E, E, E, 1, 1},
        {"X9", E, E, E, E, 1, E},
        {E, E, E, E, E, E, E},
        {"C", "垫圈", E, E, E, 1, "abc"},
        {"D", "扳手", E, E, E, 1, 0},
        {"E", "锤子", E, E, E, "x", 2},
        {"F", "钳子", E, E, E, 1, 1}});
    // Level 0 imports, 1 warns and 2 refuses. The empty row is skipped, so 9 rows are read.
    // Lowercase "a" counts as the A already read. Only A counts as a success, so the name-mismatch
    // warning on B is among the 8 failures.
    const QStringList expected{"A:0:可顺利导入",        "A:2:该商品已存在",     "B:1:商品名称和编号不一致",
                               "00000000:2:商品不存在", "X9:2:数量不能为空",     "C:2:数量必须为数字",
                               "D:2:数量不能为零或负数", "E:2:单价必须为数字",   "F:2:单据中已有该商品"};
    // childDriver drives the import dialog that btnInOutClick opens.
    childDriver = [&](QDialog* d) {
        auto* imp = qobject_cast<TF_Cgjh_Import*>(d);
        ASSERT_TRUE(imp);
        // Next stays disabled until a workbook has been read.
        EXPECT_FALSE(imp->btnNext3->isEnabled());
        ASSERT_TRUE(imp->readWorkbook(path));
        ASSERT_TRUE(imp->readWorkbook(path));  // a second read restarts the counts
        EXPECT_EQ(imp->rowsRead(), 9);
        EXPECT_EQ(imp->failures(), 8);
        EXPECT_EQ(basket("ts_dzl"), expected);
        imp->btnNext3->click();
        imp->btnImport->click();
    };
    w->btnInOutClick();
    EXPECT_EQ(tmsgs.lastText(), done(9, 1));
    // F stays first, and only A is appended, at 5 × 10 = 50; the warned B is not added.
    EXPECT_EQ(lines("jxc_jhsp", djh, "g_sn||'@'||" + figure("jh_dj") + "||'x'||" + figure("jh_sl") + "||'='||" + figure("jh_zje")), "F@1x1=1,A@5x10=50");
    // The import empties admin's basket.
    EXPECT_EQ(count("jxc_tempspxf", "a_name='admin'"), 0);
    EXPECT_EQ(count("jxc_tempspxf", "a_name='other'"), 1);  // another operator's rows stay out
}

TEST_F(DocDialogs, SalesImportWithDiscountRates) {
    // PassResult gives the document number the imported lines are written under.
    G.PassResult = "XS-1";
    const QString path = writeWorkbook(file("销售.xlsx"), "Sheet1", {
        {"商品编号", "商品名称", "单位", "规格", "颜色", "单价", "折扣", "数量"},
        {"A", "螺丝", E, E, E, 10, 0.9, 2},
        {"B", "别名", E, E, E, 10, E, 1},
        {"C", "垫圈", E, E, E, 10, 0, 1},
        {"D", "扳手", E, E, E, E, 1, 1},
        {"E", "锤子", E, E, E, 0, 1, 1},
        {"a", "螺丝", E, E, E, 10, 1, 1},
        {"F", "钳子", E, E, E, 10, "abc", 1}});
    TF_Spxs_Import imp;
    activateForm(&imp);
    ASSERT_TRUE(imp.readWorkbook(path));
    // Here a name mismatch (B) is level 0 and imports. A discount of 0 is refused. F's non-numeric
    // discount reads as level 0 and is stored with a rate of 1.0, the same as B's empty discount.
    EXPECT_EQ(basket("ghs_sn"), (QStringList{"A:0:可顺利导入", "B:0:商品名称和编号不一致", "C:2:打折率错误",
                                             "D:2:单价不能为空", "E:2:单价不能为零或负数", "A:2:该商品已存在",
                                             "F:0:可顺利导入"}));
    imp.goNext();
    imp.runImport();
    // A, B and F are imported. The repeated A adds the closing note about duplicate goods.
    EXPECT_EQ(tmsgs.lastText(), done(7, 3) + "\r\n\r\n重复的商品不能导入！");
    // Stored as reals: a file writes 10.0, a server's double column a whole figure without ".0".
    const QString stored = "A@10.0x2.0*0.9=18.0/18.0[],B@10.0x1.0*1.0=10.0/10.0[],F@10.0x1.0*1.0=10.0/10.0[]";
    // A is 10 × 2 × 0.9 = 18, stored both as ls_zje and as ls_zhje.
    EXPECT_EQ(lines("jxc_lsxssp", "XS-1", "g_sn||'@'||ls_dj||'x'||ls_sl||'*'||ls_dzl||'='||ls_zje||'/'||ls_zhje||'['||t_zp||']'"),
              testOnServer() ? QString(stored).remove(".0") : stored);
}

TEST_F(DocDialogs, IngredientImportRefusesTheProductItselfAndRepeats) {
    // PassResult names the product whose ingredients are imported, here A.
    G.PassResult = "A";
    // A already has C as an ingredient, so C's row is refused as existing.
    execSql("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values ('A','C',1,'admin')");
    const QString path = writeWorkbook(file("配料.xlsx"), "配料", {
        {"商品编号", "数量"}, {"B", 2}, {"A", 1}, {"C", 1}, {"b", 3}, {"Z", 1}, {"D", E}, {"00000000", 1}});
    TF_Spxxgl_PlImport imp;
    activateForm(&imp);
    ASSERT_TRUE(imp.readWorkbook(path));
    // Lowercase "b" repeats the B read earlier in the file and is refused like an existing
    // ingredient.
    EXPECT_EQ(basket("ts_dzl"), (QStringList{"B:0:可顺利导入", "A:2:配料不能是商品本身", "C:2:该配料已存在",
                                             "B:2:该配料已存在", "Z:2:商品不存在", "D:2:数量不能为空",
                                             "00000000:2:商品不存在"}));
    imp.runImport();
    EXPECT_EQ(tmsgs.lastText(), done(7, 1));
    // The existing C stays first, and the imported B is appended with quantity 2.
    EXPECT_EQ(joined("select pl_gsn||'x'||" + figure("pl_sl") + " from jxc_plxx where g_sn='A' order by id"),
              "Cx1,Bx2");
}

TEST_F(DocDialogs, CancelOrFailureWhileReadingLeavesTheBasketAsItWas) {
    G.PassResult = "A";
    const QString path = writeWorkbook(file("配料.xlsx"), "配料", {{"商品编号", "数量"}, {"B", 2}, {"C", 1}, {"D", 1}});
    // The first round cancels the read at its second progress step, and the second throws a
    // DbError there. Both must leave the basket untouched.
    for (bool fault : {false, true}) {
        execSql("delete from jxc_tempspxf");
        // KEEP is a basket row left before the read. Afterwards it must be the only row, showing
        // the read put nothing in.
        execSql("insert into jxc_tempspxf (g_sn,ts_sl,a_name) values ('KEEP',1,'admin')");
        TF_Spxxgl_PlImport imp;
        activateForm(&imp);
        ProgressRun::setScript([&](const QString&, int done) {
            if (fault && done == 2) throw DbError(QStringLiteral("读取失败"));
            return done == 2;
        });
        // With no file answer queued the open dialog returns nothing, so the first click reads
        // nothing.
        imp.btnOpen->click();  // no file chosen: nothing happens
        tmsgs.fileAnswers.enqueue(path);
        imp.btnOpen->click();
        // The script is cleared at once, so nothing after the read sees it.
        ProgressRun::setScript({});
        EXPECT_EQ(tmsgs.lastText(), fault ? QString("读取失败") : QString("导入已取消，没有导入任何数据！"));
        EXPECT_EQ(basket("ts_dzl"), QStringList{"KEEP::"});
        // After a failed or cancelled read, the next step stays unavailable.
        EXPECT_FALSE(imp.btnNext3->isEnabled());
    }
}

TEST_F(DocDialogs, PurchaseAuditDialogSettlesAndBalances) {
    struct Case {
        int settle;
        double paid;
        QString head;       // payable/paid/discount
        QString lines;      // line amounts
        QString account;    // k_yfje/k_sfje
        QString balance;    // ghs_lwje
    };
    // Both audit tests set cs_xsjgts to 1 before auditing.
    setSetting("cs_xsjgts", "1");
    // With settlement 0 and 90 paid on 100, the 10 becomes a discount and a −10 line, and the
    // balance stays 0. With settlement 1 and 30 paid, the supplier is owed 100 − 30 = 70.
    for (const Case& c : {Case{0, 90, "90/90/10", "100,-10", "90/90", "0"}, Case{1, 30, "100/30/0", "100", "100/30", "70"}}) {
        // The supplier balance is reset so each case's balance comes from its own audit alone.
        execSql("update jxc_ghsxx set ghs_lwje=0");
        const QString djh = saveReceipt("甲供货商", "2026-03-10", {{"A", 10, 10}}, 100.0, 1);
        // The handler U7 must be copied into the account row, as the check of u_sn below shows.
        execSql("update jxc_jhd set u_sn='U7' where gl_djh=:n", {{"n", djh}});
        TF_Cgjh* w = openWindow();
        w->cxPageControl1->setCurrentIndex(1);
        // The pending page's query is positioned on the document, since menuCheckOneClick audits
        // the current row.
        ASSERT_TRUE(F_DataModule->query("Q_Shdj")->locate("gl_djh", djh));
        childDriver = [&](QDialog* d) {
            auto* chk = qobject_cast<TF_Cgjh_Check*>(d);
            ASSERT_TRUE(chk);
            EXPECT_EQ(chk->gl_djh->text(), djh);
            chk->paid->setText(numText(c.paid));
            chk->comJsfs->setCurrentIndex(c.settle);
            // The note's straight apostrophe is stored as ‘, as checked on the account row.
            chk->tnote->setPlainText("vip's");
            chk->btnOK->click();
        };
        w->menuCheckOneClick();
        childDriver = nullptr;
        EXPECT_EQ(num("select j_status from jxc_jhd where gl_djh=:n", {{"n", djh}}), "1");
        EXPECT_EQ(num("select j_yfje from jxc_jhd where gl_djh=:n", {{"n", djh}}) + "/" +
                      num("select j_sfje from jxc_jhd where gl_djh=:n", {{"n", djh}}) + "/" +
                      num("select j_yhje from jxc_jhd where gl_djh=:n", {{"n", djh}}),
                  c.head);
        EXPECT_EQ(joined("select " + figure("jh_zje") + " from jxc_jhsp where gl_djh='" + djh + "' order by id"),
                  c.lines);
        EXPECT_EQ(num("select k_yfje from jxc_ysyfk where gl_djh=:n", {{"n", djh}}) + "/" +
                      num("select k_sfje from jxc_ysyfk where gl_djh=:n", {{"n", djh}}),
                  c.account);
        EXPECT_EQ(getSqlValue("select k_djtxt||'|'||u_sn||'|'||k_note from jxc_ysyfk where gl_djh=:n", {{"n", djh}}),
                  "采购进货单审核|U7|vip‘s");
        EXPECT_EQ(goodsField("A", "g_kc"), "60");
        // Removing the receipt's ledger rows and restoring stock to 50 lets the next case start
        // from the same goods figures.
        execSql("delete from jxc_goodslist where gl_djh=:n", {{"n", djh}});
        execSql("update jxc_goods set g_kc=50 where g_sn='A'");
        EXPECT_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn=:s", {{"s", supplier}}), c.balance);
    }
}

TEST_F(DocDialogs, AuditRefusedByTheStockTakeGuardLeavesTheDocumentPending) {
    const QString djh = saveReceipt("甲供货商", "2026-03-10", {{"A", 10, 10}}, 100.0, 1);
    // A pending stock-take dated 03-12, after the receipt, makes the audit refuse.
    execSql("insert into jxc_kcpd (gl_djh,pd_rq,pd_status) values ('PD1','2026-03-12',0)");
    TF_Cgjh* w = openWindow();
    w->cxPageControl1->setCurrentIndex(1);
    ASSERT_TRUE(F_DataModule->query("Q_Shdj")->locate("gl_djh", djh));
    bool closed = false;
    childDriver = [&](QDialog* d) {
        qobject_cast<TF_Cgjh_Check*>(d)->btnOK->click();
        closed = d->result() == QDialog::Accepted;
    };
    w->menuCheckOneClick();
    // The dialog still closes as accepted, so only the message and the document's status show the
    // refusal.
    EXPECT_TRUE(closed);
    EXPECT_TRUE(tmsgs.lastText().startsWith("还有未审核的库存盘点单"));
    EXPECT_EQ(num("select j_status from jxc_jhd where gl_djh=:n", {{"n", djh}}), "0");
}

TEST_F(DocDialogs, SalesAuditDialogOnAccountAndOnABalancedDocument) {
    setSetting("cs_xsjgts", "1");
    const QString kh = makeCustomer("乙客户");
    saveSale("XS1", kh, 10, 10, 30, 1);
    // On account, 30 is received of 100, so the customer owes 70 and no discount is made.
    auditSale("XS1", 30, 1, "vip's");
    EXPECT_EQ(num("select ls_yfje from jxc_lsxsd where gl_djh='XS1'") + "/" + num("select ls_sfje from jxc_lsxsd where gl_djh='XS1'") +
                  "/" + num("select ls_yhje from jxc_lsxsd where gl_djh='XS1'"),
              "100/30/0");
    EXPECT_EQ(num("select kh_lwje from jxc_khxx where kh_sn=:k", {{"k", kh}}), "70");
    EXPECT_EQ(getSqlValue("select k_djtxt||'|'||k_note from jxc_ysyfk where gl_djh='XS1'"), "商品销售单审核|vip‘s");
    // The handler is not copied by the sales dialog: its column holds '', never NULL.
    EXPECT_EQ(getSqlValue("select case when u_sn is null then 'null' else '['||u_sn||']' end from jxc_ysyfk where gl_djh='XS1'"), "[]");
    // The audit writes exactly one log row, naming the document and its count of goods.
    EXPECT_EQ(count("jxc_log", "log_note='销售单XS1通过审核，共1种商品'"), 1);

    // Saved under settlement 0 with its balancing line: the audit adds no second one.
    saveSale("XS2", kh, 10, 10, 90, 0);
    auditSale("XS2", 90, 0);
    // Exactly one balancing line remains, so the lines still sum to 90 and the payable is 90.
    EXPECT_EQ(count("jxc_lsxssp", "gl_djh='XS2' and g_sn='00000000'"), 1);
    EXPECT_EQ(num("select sum(ls_zje) from jxc_lsxssp where gl_djh='XS2'"), "90");
    EXPECT_EQ(num("select ls_yfje from jxc_lsxsd where gl_djh='XS2'"), "90");
    // None of XS2's account rows may hold NULL in the handler, note or operator columns.
    EXPECT_EQ(count("jxc_ysyfk", "gl_djh='XS2' and (u_sn is null or k_note is null or a_name is null)"), 0);
}

}  // namespace
