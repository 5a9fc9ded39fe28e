// The engine's rules for production, department and stock-take documents that the windows rely on:
// un-audits leave the goods at their last remaining ledger row, a stock-take books the count against
// the stock at its audit, and the stock-take's date guards hold inside the engine.
#include "inventory/stock_fixture.h"

namespace {

class EngineStock : public StockFixture {};

// Opening 10 at 5. Production receipt 10 at 6 on 04-10: stock 20, average (50 + 60) / 20 = 5.5, value
// 110, last cost 6, the row names the department. Defective return 3 on 04-12 at the line's 5.5:
// header -16.5, row -3 / -16.5, stock 17 at 5.5 = 93.5. Un-auditing the return: 20 / 110 again.
TEST_F(EngineStock, ProductionReceiptAndReturn) {
    makeGoods("P1", "电机", 10, 5);
    const QString sc = saveMovement(DocKindId::Scrk, "2024-04-10", {{"P1", 10, 6}});
    audit(DocKindId::Scrk, sc);
    EXPECT_EQ(goodsField("P1", "g_kc"), "20");
    EXPECT_EQ(goodsField("P1", "g_pjjj"), "5.5");
    EXPECT_EQ(goodsField("P1", "g_scjj"), "6");
    EXPECT_EQ(goodsField("P1", "g_hyj"), "110");
    EXPECT_EQ(ledger(sc, "P1", "ghs_sn"), "100001");
    EXPECT_EQ(ledger(sc, "P1", "ghs_name"), "生产部");

    const QString st = saveMovement(DocKindId::Sctk, "2024-04-12", {{"P1", 3, 5.5}});
    EXPECT_EQ(num("select sc_yfje from jxc_scrkd where gl_djh=:n", {{"n", st}}), "-16.5");
    audit(DocKindId::Sctk, st);
    EXPECT_EQ(ledger(st, "P1", "gl_sl"), "-3");
    EXPECT_EQ(ledger(st, "P1", "gl_zje"), "-16.5");
    EXPECT_EQ(ledger(st, "P1", "gl_kc"), "17");
    EXPECT_EQ(ledger(st, "P1", "gl_kczje"), "93.5");
    ASSERT_TRUE(unauditDocument(DocKindId::Sctk, st).ok);
    EXPECT_EQ(goodsField("P1", "g_kc"), "20");
    EXPECT_EQ(goodsField("P1", "g_hyj"), "110");
}

// Opening 10 at 2; a requisition of 4 then a second document on the same date; un-auditing the
// second leaves the goods at the requisition's row: 6 at 2 = 12.
//   department return 1: 6 -> 7, back to 6;
//   stock-take counting 5: 6 -> 5, back to 6.
TEST_F(EngineStock, UnauditLeavesTheLastRemainingRow) {
    struct Case {
        const char* goods;
        DocKindId kind;
    } cases[] = {{"U1", DocKindId::Bmth}, {"U2", DocKindId::Kcpd}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods);
        makeGoods(c.goods, "螺母", 10, 2);
        audit(DocKindId::Bmly, saveMovement(DocKindId::Bmly, "2024-04-20", {{c.goods, 4, 2}}));
        const QString second = c.kind == DocKindId::Kcpd ? saveStockTake("2024-04-20", {{c.goods, 5}})
                                                         : saveMovement(c.kind, "2024-04-20", {{c.goods, 1, 2}});
        audit(c.kind, second);
        EXPECT_NE(goodsField(c.goods, "g_kc"), "6");
        const DocResult r = unauditDocument(c.kind, second);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(goodsField(c.goods, "g_kc"), "6");
        EXPECT_EQ(goodsField(c.goods, "g_hyj"), "12");
    }
}

// Opening 12 at 2.5; a stock-take of 04-30 counting 11 is saved (book 12); a requisition of 2 of the
// same date is audited afterwards (stock 10). The audit books 11 - 10 = +1 at 2.5: stock 11, value 27.5.
TEST_F(EngineStock, StockTakeBooksTheCountAgainstTheStockAtAudit) {
    makeGoods("S1", "垫圈", 12, 2.5);
    const QString pd = saveStockTake("2024-04-30", {{"S1", 11}});
    EXPECT_EQ(num("select kc_sl from jxc_kcpd where gl_djh=:n", {{"n", pd}}), "12");
    audit(DocKindId::Bmly, saveMovement(DocKindId::Bmly, "2024-04-30", {{"S1", 2, 2.5}}));
    audit(DocKindId::Kcpd, pd);
    EXPECT_EQ(num("select kc_sl from jxc_kcpdsp where gl_djh=:n", {{"n", pd}}), "10");
    EXPECT_EQ(num("select kc_sl from jxc_kcpd where gl_djh=:n", {{"n", pd}}), "10");
    EXPECT_EQ(ledger(pd, "S1", "gl_sl"), "1");
    EXPECT_EQ(ledger(pd, "S1", "gl_zje"), "2.5");
    EXPECT_EQ(goodsField("S1", "g_kc"), "11");
    EXPECT_EQ(goodsField("S1", "g_hyj"), "27.5");
}

// A goods item without a supplier is booked like any other: 6 at 1 counted 4 gives one row -2 / -2.
TEST_F(EngineStock, StockTakeBooksGoodsWithoutSupplier) {
    makeGoods("N1", "散件", 6, 1);
    execSql("update jxc_goods set ghs_sn='' where g_sn='N1'");
    const QString pd = saveStockTake("2024-04-30", {{"N1", 4}});
    audit(DocKindId::Kcpd, pd);
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + pd + "'"), 1);
    EXPECT_EQ(ledger(pd, "N1", "gl_sl"), "-2");
    EXPECT_EQ(ledger(pd, "N1", "gl_zje"), "-2");
    EXPECT_EQ(ledger(pd, "N1", "ghs_sn"), "");
    EXPECT_EQ(goodsField("N1", "g_kc"), "4");
}

// The date guards of a stock-take, each refusing inside the engine with nothing written.
TEST_F(EngineStock, StockTakeDateGuards) {
    makeGoods("D1", "铆钉", 10, 1);
    // A movement after the date refuses the save.
    audit(DocKindId::Bmly, saveMovement(DocKindId::Bmly, "2024-05-01", {{"D1", 1, 1}}));
    const QVariantMap fields{{"pd_sl", 9}, {"kc_sl", 9}, {"pd_rq", "2024-04-30"}, {"pd_note", ""}};
    const DocResult later = saveHeader(DocKindId::Kcpd, "PD24043010001001", fields, 1);
    EXPECT_EQ(later.message, "在【2024-04-30】日期之后已发生业务，不能盘点！");
    // Another stock-take after the date refuses it too.
    const QString pd = saveStockTake("2024-05-02", {{"D1", 9}});
    const DocResult earlier = saveHeader(DocKindId::Kcpd, "PD24042910001001",
                                         {{"pd_sl", 9}, {"kc_sl", 9}, {"pd_rq", "2024-04-29"}, {"pd_note", ""}}, 1);
    EXPECT_EQ(earlier.message, "在【2024-04-29】日期之后已有盘点单，不能再次盘点！");
    EXPECT_EQ(count("jxc_kcpd"), 1);

    // A movement booked after the saved stock-take's date voids it at audit.
    const QString pd2 = saveStockTake("2024-05-02", {{"D1", 8}});
    execSql("update jxc_kcpd set pd_rq='2024-04-25' where gl_djh=:n", {{"n", pd2}});
    const DocResult voided = auditDocument(DocKindId::Kcpd, pd2);
    EXPECT_EQ(voided.message, "在【2024-04-25】日期之后已发生业务，不能盘点，该盘点单 " + pd2 + " 已作废！\r\n\r\n");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + pd2 + "'"), 0);

    // Un-audit: refused after a later movement, and while a later stock-take row of its date exists.
    audit(DocKindId::Kcpd, pd);
    const QString again = saveStockTake("2024-05-02", {{"D1", 7}});
    audit(DocKindId::Kcpd, again);
    const DocResult second = unauditDocument(DocKindId::Kcpd, pd);
    EXPECT_EQ(second.message, "在此单据‘" + pd + "’之后已做过库存盘点单，\r\n\r\n在库存盘点单之前的单据不能取消审核！");
    audit(DocKindId::Bmth, saveMovement(DocKindId::Bmth, "2024-05-03", {{"D1", 1, 1}}));
    const DocResult afterMove = unauditDocument(DocKindId::Kcpd, again);
    EXPECT_EQ(afterMove.message, "在【2024-05-02】日期之后已发生业务，该盘点单 " + again + " 不能撤销！\r\n\r\n");
    EXPECT_EQ(goodsField("D1", "g_kc"), "8");
    EXPECT_EQ(num("select pd_status from jxc_kcpd where gl_djh=:n", {{"n", again}}), "1");
}

}  // namespace

#include "books/stocktake.h"

namespace {

// Stock-takes of 04-29 (T 10 → 9) and 04-30 (U 5 → 6), both pending and listed newest first: the
// bulk audit runs them oldest first, so both go through without a message. Taken in list order,
// the newer one's row would void the older one.
TEST_F(EngineStock, BulkAuditRunsOldestFirst) {
    makeGoods("T", "铁钉", 10, 1);
    makeGoods("U", "木板", 5, 2);
    const QString older = saveStockTake("2024-04-29", {{"T", 9}});
    const QString newer = saveStockTake("2024-04-30", {{"U", 6}});
    EXPECT_EQ(auditStockTakes({newer, older}), "");
    EXPECT_EQ(count("jxc_kcpd", "pd_status=1"), 2);
    EXPECT_EQ(goodsField("T", "g_kc"), "9");
    EXPECT_EQ(goodsField("U", "g_kc"), "6");

    // Un-audited in list order, the older one is refused while the newer one's row stands;
    // once the newer one is gone, the older one follows.
    EXPECT_EQ(unauditStockTakes({older, newer}),
              "在【2024-04-29】日期之后已发生业务，该盘点单 " + older + " 不能撤销！\r\n\r\n");
    EXPECT_EQ(unauditStockTakes({older}), "");
    EXPECT_EQ(goodsField("T", "g_kc"), "10");
    EXPECT_EQ(goodsField("U", "g_kc"), "5");

    // In list order the newer one voids the older.
    ASSERT_TRUE(auditDocument(DocKindId::Kcpd, newer).ok);
    EXPECT_EQ(auditDocument(DocKindId::Kcpd, older).message,
              "在【2024-04-29】日期之后已发生业务，不能盘点，该盘点单 " + older + " 已作废！\r\n\r\n");
}

}  // namespace
