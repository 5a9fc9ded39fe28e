// The document engine with another kind than the receipt: a purchase return saved and audited through
// the same calls, its signs and its average rule taken from the kind's description.
#include "purchasing/purchase_fixture.h"
#include "support/ledger_samples.h"

namespace {

class EngineKinds : public PurchaseFixture {};

// Receipts of 10 for 50 and 10 for 70; a return of 5 for 35 sets the average to
// (50 + 70 - 35) / (20 - 5) = 5.67 and lowers what is owed by 35 (nothing refunded);
// its un-audit gives back the average of the two receipts, 6.
TEST_F(EngineKinds, PurchaseReturnThroughTheEngine) {
    const QString supplier = makeSupplier(QStringLiteral("华联电器"));
    makeGoods("G1", "冰箱");
    for (const auto& [date, price] : {std::pair{"2026-03-01", 5.0}, std::pair{"2026-03-02", 7.0}}) {
        const QString djh = saveReceipt(QStringLiteral("华联电器"), date, {{"G1", 10, price}}, 0.0, 1);
        ASSERT_TRUE(auditDocument(DocKindId::Cgjh, djh).ok);
    }
    EXPECT_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn=:s", {{"s", supplier}}), "120");

    const QString ct = QStringLiteral("CT26031010001123");
    execSql("insert into jxc_thsp (gl_djh,g_sn,th_dj,th_sl,th_zje,a_name,t_ph) values (:n,'G1',7,5,35,'admin','')",
            {{"n", ct}});
    const DocResult saved = saveHeader(DocKindId::Cgth, ct,
                                       {{"ghs_sn", supplier}, {"ck_sn", ""}, {"th_thrq", "2026-03-10"},
                                        {"th_yfje", -35.0}, {"th_sfje", 0.0}, {"u_sn", ""}, {"th_note", ""},
                                        {"th_jsfs", 1}, {"th_qk", 0}},
                                       1);
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '增加未审核退货单%'"), "增加未审核退货单" + ct + "，共1种商品");

    ASSERT_TRUE(auditDocument(DocKindId::Cgth, ct).ok);
    EXPECT_EQ(num("select gl_sl from jxc_goodslist where gl_djh=:n", {{"n", ct}}), "-5");
    EXPECT_EQ(num("select gl_zje from jxc_goodslist where gl_djh=:n", {{"n", ct}}), "-35");
    EXPECT_EQ(value("select gl_flag from jxc_goodslist where gl_djh='" + ct + "'"), "ct");
    EXPECT_EQ(goodsField("G1", "g_kc"), "15");
    // 10 at 5 then 10 at 7 average (70 + 50) / 20 = 6; the return carries it: 15 at 6
    EXPECT_EQ(goodsField("G1", "g_pjjj"), "6");
    EXPECT_EQ(goodsField("G1", "g_hyj"), "90");
    EXPECT_EQ(goodsField("G1", "g_cgpl"), "3");
    EXPECT_EQ(num("select k_yfje from jxc_ysyfk where gl_djh=:n", {{"n", ct}}), "-35");
    EXPECT_EQ(num("select k_ljje from jxc_ysyfk where gl_djh=:n", {{"n", ct}}), "85");
    EXPECT_EQ(value("select k_djtxt from jxc_ysyfk where gl_djh='" + ct + "'"), "采购退货单");
    EXPECT_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn=:s", {{"s", supplier}}), "85");

    ASSERT_TRUE(unauditDocument(DocKindId::Cgth, ct).ok);
    EXPECT_EQ(goodsField("G1", "g_kc"), "20");
    EXPECT_EQ(goodsField("G1", "g_pjjj"), "6");
    EXPECT_EQ(goodsField("G1", "g_cgpl"), "2");
    EXPECT_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn=:s", {{"s", supplier}}), "120");
    EXPECT_EQ(value("select th_status from jxc_thd where gl_djh='" + ct + "'"), "0");
}

// A receipt naming a goods item on two lines (10 for 70, then 5 for 40) and another once (4 for 12): all
// lines' marks go in one statement and each goods item's ledger is walked once. G1 opens at 10 for 50:
// +10 for 70 averages (70 + 50) / 20 = 6, +5 for 40 averages (40 + 120) / 25 = 6.4: 25 for 160. Its
// purchase count rises by two, its last purchase price is the last line's (8); the supplier is set.
// Undone, the counts fall back and the stock is the opening's again.
TEST_F(EngineKinds, AGoodsItemOnTwoLinesIsMarkedPerLineAndWalkedOnce) {
    const QString supplier = makeSupplier(QStringLiteral("华联电器"));
    makeGoods("G1", "冰箱", 10, 5);
    makeGoods("G2", "插头");
    const QString djh = bookDocument(DocKindId::Cgjh, supplier, "2026-03-02", {{"G1", 10, 7}, {"G2", 4, 3}, {"G1", 5, 8}});
    const auto goods = [&](const QString& g) {
        QStringList out;
        for (const char* c : {"g_kc", "g_hyj", "g_pjjj", "g_cgpl", "g_scjj"}) out << goodsField(g, QString::fromLatin1(c));
        return out.join('/');
    };
    EXPECT_EQ(goods("G1"), "25/160/6.4/2/8");
    EXPECT_EQ(goods("G2"), "4/12/3/1/3");
    EXPECT_EQ(value("select ghs_sn from jxc_goods where g_sn='G1'"), supplier);
    EXPECT_EQ(num("select min(gl_kc) from jxc_goodslist where gl_djh=:d and g_sn='G1'", {{"d", djh}}), "20");
    EXPECT_EQ(num("select max(gl_kc) from jxc_goodslist where gl_djh=:d and g_sn='G1'", {{"d", djh}}), "25");
    ASSERT_TRUE(unauditDocument(DocKindId::Cgjh, djh).ok);
    EXPECT_EQ(goodsField("G1", "g_kc") + "/" + goodsField("G1", "g_hyj") + "/" + goodsField("G1", "g_cgpl"), "10/50/0");
    EXPECT_EQ(goodsField("G2", "g_kc") + "/" + goodsField("G2", "g_cgpl"), "0/0");
}

// Every kind is described: its tables and columns exist in the account set.
TEST_F(EngineKinds, EveryKindNamesRealColumns) {
    for (DocKindId id : allDocKinds()) {
        const DocKind& k = docKind(id);
        SCOPED_TRACE(k.name.toStdString());
        QStringList head{k.colDate, k.colStatus, k.colChecker, k.colChkrq, k.colNote, k.colPayable, k.colPaid,
                         k.colDiscount, k.colSettle, k.headFlagCol, k.partnerCol, QStringLiteral("gl_djh")};
        QStringList lines{k.colPrice, k.colQty, k.colAmount, k.lineFlagCol, QStringLiteral("g_sn")};
        head.removeAll(QString());
        lines.removeAll(QString());
        EXPECT_NO_THROW(getSqlValue("select " + head.join(',') + " from " + k.headTable + " limit 1"));
        EXPECT_NO_THROW(getSqlValue("select " + lines.join(',') + " from " + k.lineTable + " limit 1"));
        EXPECT_EQ(k.prefix.size(), 2);
    }
}

}  // namespace
