// The stock-take through the document engine: its audit sets the stock to the count and books the
// difference as a "pd" ledger row at the average cost; its un-audit gives the book stock back. Purchases
// around an audited stock-take are held by the two stock-take guards.
#include "purchasing/purchase_fixture.h"

namespace {

class EngineStockTake : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        supplier = makeSupplier(QStringLiteral("华联电器"));
    }
    QString supplier;

    // A stock-take saved as the window does it: each goods item counted through the basket with the
    // current stock as the book quantity, the basket moved into the lines, the header with the totals.
    QString saveStockTake(const QString& date, const QList<std::pair<QString, double>>& counts) {
        const QString djh = getNewDjhForDate("jxc_kcpd", "gl_djh", "PD", date);
        double counted = 0, book = 0;
        for (const auto& [goods, qty] : counts) {
            const double kc = getSqlValue("select g_kc from jxc_goods where g_sn=:g", {{"g", goods}}).toDouble();
            execSql("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,a_name) values (:g,:kc,:sl,:a)",
                    {{"g", goods}, {"kc", kc}, {"sl", qty}, {"a", G.CurrentAdmin}});
            counted += qty;
            book += kc;
        }
        int added = 0;
        EXPECT_TRUE(moveBasketToDocument(DocKindId::Kcpd, djh, &added).ok);
        EXPECT_EQ(added, int(counts.size()));
        execSql("delete from jxc_tempspxf");
        EXPECT_TRUE(saveHeader(DocKindId::Kcpd, djh,
                               {{"pd_sl", counted}, {"kc_sl", book}, {"pd_rq", date}, {"pd_note", "月末盘点"}},
                               int(counts.size()))
                        .ok);
        return djh;
    }

    LedgerRow ledger(const QString& djh, const QString& goods) { return ledgerRow(djh, goods); }
    QString pdField(const QString& djh, const QString& column) {
        return value("select " + column + " from jxc_kcpd where gl_djh='" + djh + "'");
    }
};

#define EXPECT_PD_ROW(r, dj_, sl_, zje_, kc_, pjjj_, kczje_, sqsl_, sqje_) \
    do {                                                                 \
        const auto rr = (r);                                             \
        EXPECT_EQ(rr.dj, dj_);                                           \
        EXPECT_EQ(rr.sl, sl_);                                           \
        EXPECT_EQ(rr.zje, zje_);                                         \
        EXPECT_EQ(rr.sysl, sl_);                                         \
        EXPECT_EQ(rr.kc, kc_);                                           \
        EXPECT_EQ(rr.pjjj, pjjj_);                                       \
        EXPECT_EQ(rr.kczje, kczje_);                                     \
        EXPECT_EQ(rr.sqsl, sqsl_);                                       \
        EXPECT_EQ(rr.sqje, sqje_);                                       \
    } while (0)

// Before the count: G1 bought 10 at 5 (03-01) and 10 at 7 (03-02): stock 20, average 120/20 = 6;
// G2 bought 4 at 2.5: stock 4, average 2.5.
// Stock-take of 03-05 counts G1 17 (book 20) and G2 6 (book 4):
//   G1 row: quantity 17-20 = -3, price 6, amount 6*-3 = -18, before 20/120, after 17 at 6 = 102
//   G2 row: quantity 6-4 = 2, price 2.5, amount 5, before 4/10, after 6 at 2.5 = 15
// A purchase of 3 G1 at 8 on 03-06 then starts from the count: before 17/102, after 20,
// average (102+24)/20 = 6.3, value 126. Un-auditing it, then the stock-take, gives back 20 and 4.
TEST_F(EngineStockTake, AuditSetsTheCountAndUnauditGivesTheBookBack) {
    makeGoods("G1", "冰箱");
    makeGoods("G2", "插头");
    for (const auto& [date, lines] :
         {std::pair{"2026-03-01", QList<Line>{{"G1", 10, 5}, {"G2", 4, 2.5}}}, std::pair{"2026-03-02", QList<Line>{{"G1", 10, 7}}}}) {
        const QString djh = saveReceipt(QStringLiteral("华联电器"), date, lines, 0.0, 1);
        ASSERT_TRUE(auditDocument(DocKindId::Cgjh, djh).ok);
    }
    ASSERT_EQ(goodsField("G1", "g_kc"), "20");
    ASSERT_EQ(goodsField("G1", "g_pjjj"), "6");

    const QString pd = saveStockTake("2026-03-05", {{"G1", 17}, {"G2", 6}});
    EXPECT_EQ(num("select pd_sl from jxc_kcpd where gl_djh=:d", {{"d", pd}}), "23");
    EXPECT_EQ(num("select kc_sl from jxc_kcpd where gl_djh=:d", {{"d", pd}}), "24");
    EXPECT_EQ(pdField(pd, "pd_status"), "0");
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '增加库存盘点单%'"), "增加库存盘点单" + pd + "，共2种商品");
    EXPECT_EQ(goodsField("G1", "g_kc"), "20");  // saving moves nothing

    ASSERT_TRUE(auditDocument(DocKindId::Kcpd, pd).ok);
    EXPECT_EQ(pdField(pd, "pd_status"), "1");
    EXPECT_EQ(pdField(pd, "pd_checker"), "admin");
    EXPECT_EQ(pdField(pd, "pd_chkrq"), "2026-03-15");
    EXPECT_EQ(pdField(pd, "pd_note"), "月末盘点");
    EXPECT_PD_ROW(ledger(pd, "G1"), "6", "-3", "-18", "17", "6", "102", "20", "120");
    EXPECT_PD_ROW(ledger(pd, "G2"), "2.5", "2", "5", "6", "2.5", "15", "4", "10");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + pd + "' and gl_flag='pd' and gl_kdrq='2026-03-05' and "
                                     "ghs_name='库存盘点' and gl_note='库存盘点' and ghs_sn='" + supplier + "'"),
              2);
    EXPECT_EQ(goodsField("G1", "g_kc"), "17");
    EXPECT_EQ(goodsField("G1", "g_pjjj"), "6");  // a count does not move the average
    EXPECT_EQ(goodsField("G1", "g_hyj"), "102");
    EXPECT_EQ(goodsField("G2", "g_kc"), "6");
    EXPECT_EQ(goodsField("G2", "g_hyj"), "15");
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '库存盘点单通过%'"), "库存盘点单通过" + pd + "审核，共2个商品");

    const QString later = saveReceipt(QStringLiteral("华联电器"), "2026-03-06", {{"G1", 3, 8}}, 0.0, 1);
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, later).ok);
    const LedgerRow l = ledger(later, "G1");
    EXPECT_EQ(l.sqsl, "17");
    EXPECT_EQ(l.sqje, "102");
    EXPECT_EQ(l.kc, "20");
    EXPECT_EQ(l.pjjj, "6.3");
    EXPECT_EQ(l.kczje, "126");
    EXPECT_EQ(goodsField("G1", "g_kc"), "20");

    // A stock-take is un-audited only with nothing booked after its date.
    ASSERT_TRUE(unauditDocument(DocKindId::Cgjh, later).ok);
    EXPECT_EQ(goodsField("G1", "g_kc"), "17");

    ASSERT_TRUE(unauditDocument(DocKindId::Kcpd, pd).ok);
    EXPECT_EQ(pdField(pd, "pd_status"), "0");
    EXPECT_EQ(pdField(pd, "pd_checker"), "");
    EXPECT_EQ(pdField(pd, "pd_chkrq"), "");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + pd + "'"), 0);
    EXPECT_EQ(count("jxc_kcpdsp", "gl_djh='" + pd + "'"), 2);
    EXPECT_EQ(goodsField("G1", "g_kc"), "20");
    EXPECT_EQ(goodsField("G1", "g_hyj"), "120");
    EXPECT_EQ(goodsField("G1", "g_pjjj"), "6");
    EXPECT_EQ(goodsField("G2", "g_kc"), "4");
    EXPECT_EQ(goodsField("G2", "g_hyj"), "10");
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '取消审核库存盘点单%'"), "取消审核库存盘点单：" + pd);
}

// G1 bought 10 at 5 on 03-01, counted 8 on 03-05 (audited): stock 8.
// A purchase dated 03-04 may not be audited any more, one of the stock-take's own date may; the
// purchase of 03-01, booked before the count, may not be un-audited. Refusals move nothing.
TEST_F(EngineStockTake, PurchasesAroundAnAuditedStockTake) {
    makeGoods("G1", "冰箱");
    const QString before = saveReceipt(QStringLiteral("华联电器"), "2026-03-01", {{"G1", 10, 5}}, 0.0, 1);
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, before).ok);
    const QString pd = saveStockTake("2026-03-05", {{"G1", 8}});
    ASSERT_TRUE(auditDocument(DocKindId::Kcpd, pd).ok);
    ASSERT_EQ(goodsField("G1", "g_kc"), "8");

    const QString backdated = saveReceipt(QStringLiteral("华联电器"), "2026-03-04", {{"G1", 5, 6}}, 0.0, 1);
    TF_Cgjh* w = openWindow();
    tmsgs.clear();
    auditAllListed(w);
    EXPECT_EQ(tmsgs.lastText(), "在单据‘" + backdated + "’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！");
    EXPECT_EQ(tmsgs.shown.last().title, "系统提示");
    EXPECT_EQ(value("select j_status from jxc_jhd where gl_djh='" + backdated + "'"), "0");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + backdated + "'"), 0);
    EXPECT_EQ(goodsField("G1", "g_kc"), "8");

    w->cxPageControl1->setCurrentIndex(2);
    w->tdate1->setDate(QDate(2026, 3, 1));
    w->btnSearch3Click();
    ASSERT_EQ(F_DataModule->query("Q_GhsDJ")->recordCount(), 1);  // the purchase of 03-01
    tmsgs.clear();
    w->menuUnCheckOneClick();
    EXPECT_EQ(tmsgs.lastText(), "在此单据‘" + before + "’之后已做过库存盘点单，\r\n\r\n在库存盘点单之前的单据不能取消审核！");
    EXPECT_EQ(value("select j_status from jxc_jhd where gl_djh='" + before + "'"), "1");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + before + "'"), 1);
    EXPECT_EQ(count("jxc_ysyfk", "gl_djh='" + before + "'"), 1);
    EXPECT_EQ(goodsField("G1", "g_kc"), "8");

    // The guard compares strictly later dates: the stock-take's own day is still open. 8 + 2 = 10.
    const QString sameDay = saveReceipt(QStringLiteral("华联电器"), "2026-03-05", {{"G1", 2, 6}}, 0.0, 1);
    EXPECT_TRUE(auditDocument(DocKindId::Cgjh, sameDay).ok);
    EXPECT_EQ(goodsField("G1", "g_kc"), "10");
}

// The import may leave a goods item twice in one stock-take (counts of 8 and 9 against a book of 10:
// rows of -2 and -1). A purchase of 5 on the stock-take's day comes after both. Un-auditing the
// stock-take leaves both of its rows out of the recomputation: the purchase row is 10 + 5 = 15 again.
TEST_F(EngineStockTake, UnauditLeavesEveryRowOfTheDocumentOut) {
    makeGoods("G1", "冰箱");
    const QString before = saveReceipt(QStringLiteral("华联电器"), "2026-03-01", {{"G1", 10, 5}}, 0.0, 1);
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, before).ok);
    const QString pd = saveStockTake("2026-03-05", {{"G1", 8}});
    execSql("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) values (:n,'G1',9,10,'admin')", {{"n", pd}});
    ASSERT_TRUE(auditDocument(DocKindId::Kcpd, pd).ok);
    ASSERT_EQ(goodsField("G1", "g_kc"), "7");  // 10 - 2 - 1

    const QString sameDay = saveReceipt(QStringLiteral("华联电器"), "2026-03-05", {{"G1", 5, 6}}, 0.0, 1);
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, sameDay).ok);
    ASSERT_EQ(goodsField("G1", "g_kc"), "12");

    ASSERT_TRUE(unauditDocument(DocKindId::Kcpd, pd).ok);
    EXPECT_EQ(num("select gl_sqsl from jxc_goodslist where gl_djh=:n", {{"n", sameDay}}), "10");
    EXPECT_EQ(num("select gl_kc from jxc_goodslist where gl_djh=:n", {{"n", sameDay}}), "15");
    EXPECT_EQ(goodsField("G1", "g_kc"), "15");
}

}  // namespace
