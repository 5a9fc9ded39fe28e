// The purchase receipt from lines to audit and back: the stock ledger, the goods, the supplier's
// account, settlement, and the refusals that keep a document from being booked twice or half.
#include "purchasing/purchase_fixture.h"

#include "books/ledger.h"

#include <QPushButton>

namespace {

class Receipt : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        supplier = makeSupplier(QStringLiteral("华联电器"));
    }
    QString supplier;

    LedgerRow ledger(const QString& djh, const QString& goods) { return ledgerRow(djh, goods); }
    QString status(const QString& djh) { return value("select j_status from jxc_jhd where gl_djh='" + djh + "'"); }
    QString balance() { return num("select ghs_lwje from jxc_ghsxx where ghs_sn=:s", {{"s", supplier}}); }
};

#define EXPECT_LEDGER(r, sl_, zje_, kc_, pjjj_, kczje_, sqsl_, sqje_) \
    do {                                                              \
        const auto rr = (r);                                          \
        EXPECT_EQ(rr.sl, sl_);                                        \
        EXPECT_EQ(rr.zje, zje_);                                      \
        EXPECT_EQ(rr.kc, kc_);                                        \
        EXPECT_EQ(rr.pjjj, pjjj_);                                    \
        EXPECT_EQ(rr.kczje, kczje_);                                  \
        EXPECT_EQ(rr.sqsl, sqsl_);                                    \
        EXPECT_EQ(rr.sqje, sqje_);                                    \
    } while (0)

// Two purchases of goods without opening stock, 10 at 5 then 10 at 7, audited in that order and
// backdated the other way round: the ledger and the goods come out the same.
//   first:  stock 10, average 50/10 = 5, value 50
//   second: stock 20, average (50+70)/20 = 6, value 120
// Supplier: the first is paid 0 (50 owed), the second 20 of 70 (50 more owed): balance 100.
TEST_F(Receipt, TwoPurchasesGiveTheMovingAverage) {
    makeGoods("G1", "冰箱");
    for (bool backdated : {false, true}) {
        SCOPED_TRACE(backdated ? "audited newest first" : "audited in date order");
        const QString first = saveReceipt(QStringLiteral("华联电器"), "2026-03-10", {{"G1", 10, 5}}, 0.0, 1);
        const QString second = saveReceipt(QStringLiteral("华联电器"), "2026-03-12", {{"G1", 10, 7}}, 20.0, 1);
        EXPECT_EQ(status(first), "0");
        EXPECT_EQ(num("select j_yfje from jxc_jhd where gl_djh=:d", {{"d", second}}), "70");
        EXPECT_EQ(num("select j_sfje from jxc_jhd where gl_djh=:d", {{"d", second}}), "20");

        if (backdated) {
            TF_Cgjh* w = openWindow();
            auditAllListed(w);  // the list is newest first: the first is audited after the second
        } else {
            ASSERT_TRUE(auditDocument(DocKindId::Cgjh, first).ok);
            ASSERT_TRUE(auditDocument(DocKindId::Cgjh, second).ok);
        }
        EXPECT_EQ(status(first), "1");
        EXPECT_EQ(status(second), "1");
        EXPECT_EQ(value("select j_checker from jxc_jhd where gl_djh='" + first + "'"), "admin");
        EXPECT_EQ(value("select j_chkrq from jxc_jhd where gl_djh='" + first + "'"), "2026-03-15");

        EXPECT_LEDGER(ledger(first, "G1"), "10", "50", "10", "5", "50", "0", "0");
        EXPECT_LEDGER(ledger(second, "G1"), "10", "70", "20", "6", "120", "10", "50");
        EXPECT_EQ(value("select gl_flag from jxc_goodslist where gl_djh='" + first + "'"), "cj");
        EXPECT_EQ(value("select gl_kdrq from jxc_goodslist where gl_djh='" + first + "'"), "2026-03-10");
        EXPECT_EQ(value("select ghs_name from jxc_goodslist where gl_djh='" + first + "'"), "华联电器");

        EXPECT_EQ(goodsField("G1", "g_kc"), "20");
        EXPECT_EQ(goodsField("G1", "g_pjjj"), "6");
        EXPECT_EQ(goodsField("G1", "g_hyj"), "120");
        EXPECT_EQ(goodsField("G1", "g_cgpl"), "2");
        EXPECT_EQ(goodsField("G1", "g_scjj"), backdated ? "5" : "7");  // the last audited line's price
        EXPECT_EQ(value("select ghs_sn from jxc_goods where g_sn='G1'"), supplier);

        EXPECT_EQ(num("select k_yfje from jxc_ysyfk where gl_djh=:d", {{"d", first}}), "50");
        EXPECT_EQ(num("select k_sfje from jxc_ysyfk where gl_djh=:d", {{"d", first}}), "0");
        EXPECT_EQ(num("select k_ljje from jxc_ysyfk where gl_djh=:d", {{"d", first}}), "50");
        EXPECT_EQ(num("select k_ljje from jxc_ysyfk where gl_djh=:d", {{"d", second}}), "100");
        EXPECT_EQ(value("select k_djtxt from jxc_ysyfk where gl_djh='" + second + "'"), "采购进货单");
        EXPECT_EQ(balance(), "100");
        EXPECT_EQ(value("select log_note from jxc_log where log_note like '进货单" + first + "%'"),
                  "进货单" + first + "通过审核，共1种商品");

        // Back to the start for the second round.
        for (const QString& d : {second, first}) ASSERT_TRUE(unauditDocument(DocKindId::Cgjh, d).ok);
        for (const QString& d : {first, second}) ASSERT_TRUE(deleteDocument(DocKindId::Cgjh, d).ok);
        EXPECT_EQ(goodsField("G1", "g_kc"), "0");
        EXPECT_EQ(balance(), "0");
    }
}

// Goods with an opening stock of 10 at 5, then 10 pieces for 70: average 6, stock 20, value 120.
// Goods whose stock is -3 (opening average 0) receive 2 at 4: the stock stays negative, so the receipt does
// not move the average: it carries 0, value -1 x 0 = 0 (the goods row is its ledger row, not the line price).
TEST_F(Receipt, AverageCostCases) {
    struct Case {
        const char* goods;
        double openingQty, openingCost, qty, price;
        const char *kc, *pjjj, *hyj;
    };
    const Case cases[] = {
        {"A1", 10, 5, 10, 7, "20", "6", "120"},
        {"A2", 0, 0, 2, 4, "-1", "0", "0"},
    };
    makeGoods("A1", "电视", 10, 5);
    makeGoods("A2", "风扇", 0, 0);
    execSql("update jxc_goods set g_kc=-3 where g_sn='A2'");
    execSql("update jxc_goodslist set gl_sl=-3,gl_kc=-3 where g_sn='A2' and gl_flag='qc'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods);
        const QString djh = saveReceipt(QStringLiteral("华联电器"), "2026-03-14", {{c.goods, c.qty, c.price}});
        ASSERT_TRUE(auditDocument(DocKindId::Cgjh, djh).ok);
        EXPECT_EQ(goodsField(c.goods, "g_kc"), c.kc);
        EXPECT_EQ(goodsField(c.goods, "g_pjjj"), c.pjjj);
        EXPECT_EQ(goodsField(c.goods, "g_hyj"), c.hyj);
    }
}

// "按实付款结算" with the setting "优惠商品": payable 100, paid 95. The save adds a line of goods
// 00000000 for -5 and keeps payable 100 / paid 95; the audit makes the payable 95 with a discount of
// 5, books 95/95 on the supplier (balance unchanged) and moves stock only for the goods line.
TEST_F(Receipt, SettlementByDiscountLine) {
    setSetting("cs_xsjgts", "1");
    makeGoods("G1", "冰箱");
    const QString djh = saveReceipt(QStringLiteral("华联电器"), "2026-03-15", {{"G1", 10, 10}}, 95.0, 0);
    EXPECT_EQ(num("select jh_zje from jxc_jhsp where gl_djh=:d and g_sn='00000000'", {{"d", djh}}), "-5");
    EXPECT_EQ(num("select jh_sl from jxc_jhsp where gl_djh=:d and g_sn='00000000'", {{"d", djh}}), "0");
    EXPECT_EQ(num("select j_yfje from jxc_jhd where gl_djh=:d", {{"d", djh}}), "100");
    EXPECT_EQ(num("select j_sfje from jxc_jhd where gl_djh=:d", {{"d", djh}}), "95");

    TF_Cgjh* w = openWindow();
    auditAllListed(w);
    EXPECT_EQ(status(djh), "1");
    EXPECT_EQ(num("select j_yfje from jxc_jhd where gl_djh=:d", {{"d", djh}}), "95");
    EXPECT_EQ(num("select j_yhje from jxc_jhd where gl_djh=:d", {{"d", djh}}), "5");
    EXPECT_EQ(num("select k_yfje from jxc_ysyfk where gl_djh=:d", {{"d", djh}}), "95");
    EXPECT_EQ(num("select k_sfje from jxc_ysyfk where gl_djh=:d", {{"d", djh}}), "95");
    EXPECT_EQ(balance(), "0");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + djh + "'"), 2);  // the discount line is booked too
    EXPECT_EQ(goodsField("00000000", "g_kc"), "0");
    EXPECT_EQ(goodsField("G1", "g_kc"), "10");
    EXPECT_EQ(goodsField("G1", "g_pjjj"), "10");
    EXPECT_TRUE(tmsgs.texts().contains(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）")));
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '进货单%'"), "进货单" + djh + "通过审核，共1种商品");
}

// The spread method ("平摊法"): lines of 99 and 1, payable 100, paid 95. The share is 2.5; only the
// 99-line is large enough: it becomes 96.5 at price 96.5/1, and the header holds 97.5 / 97.5.
TEST_F(Receipt, SettlementBySpreading) {
    setSetting("cs_xsjgts", "0");
    makeGoods("G1", "冰箱");
    makeGoods("G2", "插头");
    const QString djh = saveReceipt(QStringLiteral("华联电器"), "2026-03-15", {{"G1", 1, 99}, {"G2", 1, 1}}, 95.0, 0);
    EXPECT_EQ(num("select jh_zje from jxc_jhsp where gl_djh=:d and g_sn='G1'", {{"d", djh}}), "96.5");
    EXPECT_EQ(num("select jh_dj from jxc_jhsp where gl_djh=:d and g_sn='G1'", {{"d", djh}}), "96.5");
    EXPECT_EQ(num("select jh_zje from jxc_jhsp where gl_djh=:d and g_sn='G2'", {{"d", djh}}), "1");
    EXPECT_EQ(num("select j_yfje from jxc_jhd where gl_djh=:d", {{"d", djh}}), "97.5");
    EXPECT_EQ(num("select j_sfje from jxc_jhd where gl_djh=:d", {{"d", djh}}), "97.5");
    EXPECT_EQ(count("jxc_jhsp", "gl_djh='" + djh + "' and g_sn='00000000'"), 0);
    // Equal amounts: nothing to balance, whatever the settlement.
    const QString plain = saveReceipt(QStringLiteral("华联电器"), "2026-03-15", {{"G1", 2, 10}}, 20.0, 0);
    EXPECT_EQ(count("jxc_jhsp", "gl_djh='" + plain + "'"), 1);
    EXPECT_EQ(num("select j_yfje from jxc_jhd where gl_djh=:d", {{"d", plain}}), "20");
}

// Un-audit gives back the stock, the supplier's balance and the status; what remains of the goods'
// purchase history sets the average (0 when the opening row is all that is left).
TEST_F(Receipt, UnauditRestoresStockAndBalance) {
    makeGoods("G1", "冰箱", 10, 5);
    makeGoods("G2", "插头");
    const QString djh = saveReceipt(QStringLiteral("华联电器"), "2026-03-13", {{"G1", 10, 7}, {"G2", 4, 2.5}}, 0.0, 1);
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, djh).ok);
    EXPECT_EQ(balance(), "80");
    EXPECT_EQ(goodsField("G2", "g_kc"), "4");

    TF_Cgjh* w = openWindow();
    w->cxPageControl1->setCurrentIndex(2);
    w->tdate1->setDate(QDate(2026, 3, 1));
    w->btnSearch3Click();
    ASSERT_EQ(F_DataModule->query("Q_GhsDJ")->recordCount(), 1);
    w->menuUnCheckOneClick();
    EXPECT_EQ(tmsgs.lastText(), "您确定要取消审核当前选中的单据吗！");

    EXPECT_EQ(status(djh), "0");
    EXPECT_EQ(value("select j_checker from jxc_jhd where gl_djh='" + djh + "'"), "");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + djh + "'"), 0);
    EXPECT_EQ(count("jxc_ysyfk", "gl_djh='" + djh + "'"), 0);
    EXPECT_EQ(balance(), "0");
    EXPECT_EQ(goodsField("G1", "g_kc"), "10");
    EXPECT_EQ(goodsField("G1", "g_pjjj"), "5");
    EXPECT_EQ(goodsField("G1", "g_hyj"), "50");
    EXPECT_EQ(goodsField("G1", "g_cgpl"), "0");
    EXPECT_EQ(goodsField("G2", "g_kc"), "0");
    EXPECT_EQ(goodsField("G2", "g_pjjj"), "0");
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '取消审核%'"), "取消审核采购入库单：" + djh);
    EXPECT_EQ(F_DataModule->query("Q_GhsDJ")->recordCount(), 0);
}

// A second audit of the same document (a stale list, a second window) books nothing more; the same
// for a second un-audit.
TEST_F(Receipt, DoubleAuditIsRefused) {
    makeGoods("G1", "冰箱");
    const QString djh = saveReceipt(QStringLiteral("华联电器"), "2026-03-15", {{"G1", 3, 4}}, 0.0, 1);
    TF_Cgjh* w = openWindow();
    w->cxPageControl1->setCurrentIndex(1);  // the list shows the document as unaudited
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, djh).ok);  // meanwhile audited elsewhere
    tmsgs.clear();
    w->btn_CheckClick();
    EXPECT_EQ(tmsgs.lastText(), "单据‘" + djh + "’已经审核，不能重复审核！");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + djh + "'"), 1);
    EXPECT_EQ(count("jxc_ysyfk", "gl_djh='" + djh + "'"), 1);
    EXPECT_EQ(goodsField("G1", "g_kc"), "3");
    EXPECT_EQ(balance(), "12");

    ASSERT_TRUE(unauditDocument(DocKindId::Cgjh, djh).ok);
    const DocResult again = unauditDocument(DocKindId::Cgjh, djh);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, "单据‘" + djh + "’未审核，不能取消审核！");
    EXPECT_EQ(goodsField("G1", "g_kc"), "0");
    EXPECT_EQ(balance(), "0");
    // An audited document is not deleted from a stale list either.
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, djh).ok);
    EXPECT_FALSE(deleteDocument(DocKindId::Cgjh, djh).ok);
    EXPECT_EQ(count("jxc_jhsp", "gl_djh='" + djh + "'"), 1);
}

// A stock-take dated after the document stops its audit with the guard's message; nothing moves.
TEST_F(Receipt, StockTakeGuardRefusesTheAudit) {
    makeGoods("G1", "冰箱");
    const QString djh = saveReceipt(QStringLiteral("华联电器"), "2026-03-10", {{"G1", 3, 4}}, 0.0, 1);
    execSql("insert into jxc_kcpd (gl_djh,pd_sl,kc_sl,pd_rq,pd_status,pd_note,pd_checker,pd_chkrq,a_name) "
            "values ('PD26031210001123',0,0,'2026-03-12',0,'','','','admin')");
    TF_Cgjh* w = openWindow();
    auditAllListed(w);
    EXPECT_EQ(tmsgs.lastText(), "还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！");
    EXPECT_EQ(tmsgs.shown.last().title, "系统提示");
    EXPECT_EQ(status(djh), "0");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + djh + "'"), 0);
    EXPECT_EQ(count("jxc_ysyfk", "gl_djh='" + djh + "'"), 0);
    EXPECT_EQ(goodsField("G1", "g_kc"), "0");

    execSql("update jxc_kcpd set pd_status=1");
    const DocResult r = auditDocument(DocKindId::Cgjh, djh);
    EXPECT_EQ(r.message, "在单据‘" + djh + "’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！");
}

// A line whose goods row is gone stops the audit: the document stays unaudited and nothing of it
// is booked, not even the lines whose goods exist.
TEST_F(Receipt, MissingGoodsFailsTheWholeAudit) {
    makeGoods("G1", "冰箱");
    makeGoods("G2", "插头");
    const QString djh = saveReceipt(QStringLiteral("华联电器"), "2026-03-15", {{"G1", 2, 3}, {"G2", 1, 1}}, 0.0, 1);
    execSql("delete from jxc_goods where g_sn='G2'");
    TF_Cgjh* w = openWindow();
    auditAllListed(w);
    EXPECT_EQ(tmsgs.lastText(), "单据‘" + djh + "’中的商品‘G2’在商品信息中不存在，不能审核！");
    EXPECT_EQ(status(djh), "0");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + djh + "'"), 0);
    EXPECT_EQ(count("jxc_ysyfk", "gl_djh='" + djh + "'"), 0);
    EXPECT_EQ(goodsField("G1", "g_kc"), "0");
    EXPECT_EQ(balance(), "0");
}

}  // namespace
