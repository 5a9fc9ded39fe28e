// One moving average per goods item, in ledger order, whatever order the documents are audited in: the
// documents are saved and audited through the engine as the windows do, and every figure below is worked
// by hand from the ledger's rule (only purchase and production receipts that leave stock move the average,
// every other row carries the one before it, value = average x quantity, two money decimals).
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "books/docengine.h"
#include "books/ledger.h"
#include "maintenance/maintops.h"
#include "statistics/jxcqueries.h"
#include "support/fixtures.h"
#include "support/ledger_samples.h"

namespace {

class MovingAverage : public AppFixture {
protected:
    QString ghs, kh;
    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        ghs = makeSampleSupplier(QStringLiteral("恒通日用品批发"));
        kh = makeSampleCustomer(QStringLiteral("华联超市"));
    }
    // "kc @ pjjj = kczje" of a document's row of the goods.
    QString row(const QString& djh, const QString& g) {
        return value(QStringLiteral("select ") + figure("gl_kc") + "||' @ '||" + figure("gl_pjjj") + "||' = '||" +
                     figure("gl_kczje") + " from jxc_goodslist where gl_djh=:d and g_sn=:g",
                     {{"d", djh}, {"g", g}});
    }
    QString goodsRow(const QString& g) {
        return value(QStringLiteral("select ") + figure("g_kc") + "||' @ '||" + figure("g_pjjj") + "||' = '||" +
                     figure("g_hyj") + " from jxc_goods where g_sn=:g",
                     {{"g", g}});
    }
    QString value(const QString& sql, const QVariantMap& p = {}) { return getSqlValue(sql, p); }
};

}  // namespace

// A sale, then a purchase of the same day audited after it: the sale keeps the cost it was booked at.
TEST_F(MovingAverage, ASaleThenAPurchaseOfTheSameDay) {
    makeSampleGoods("G1", "纸巾", 100, 0.5);
    const QString xs = bookDocument(DocKindId::Spxs, kh, "2026-03-10", {{"G1", 20, 1.2}});
    const QString cj = bookDocument(DocKindId::Cgjh, ghs, "2026-03-10", {{"G1", 50, 0.6}});
    EXPECT_EQ(row(xs, "G1"), "80 @ 0.5 = 40");
    // (30 + 40) / 130 = 0.538 -> 0.54; 130 x 0.54 = 70.2
    EXPECT_EQ(row(cj, "G1"), "130 @ 0.54 = 70.2");
    EXPECT_EQ(goodsRow("G1"), "130 @ 0.54 = 70.2");

    // The stock query shows the goods row; the summary's closing stock is the last row's.
    JxcFilter f;
    f.d1 = "2026-03-01";
    f.d2 = "2026-03-31 23:59:59";
    f.keyPattern = "%";
    QVariantMap params;
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(jxcSummarySql(f, params));
    q.setParams(params);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(numText(q.asFloat("glkc")), "130");
    EXPECT_EQ(numText(q.asFloat("glkczje")), "70.2");
    q.close();

    // The year-end carries the same cost into the new year.
    settleYear("2026");
    EXPECT_EQ(value("select " + figure("gl_kc") + "||' @ '||" + figure("gl_pjjj") + "||' = '||" + figure("gl_kczje") +
                    " from jxc_goodslist where g_sn='G1' and gl_flag='qc'"),
              "130 @ 0.54 = 70.2");
    EXPECT_EQ(goodsRow("G1"), "130 @ 0.54 = 70.2");
    // A walk from the new opening row keeps it.
    EXPECT_EQ(rewalkGoodsLedgers({"G1"}), 0);
}

// Backdated and undone documents, each figure worked from the rule.
TEST_F(MovingAverage, BackdatedAndUndoneDocumentsKeepOneAverage) {
    {
        // A purchase of 19 @ 0.59 on 01-07, then a sale of 18 dated 01-06: the sale carries the opening 0.50
        // (82 x 0.50 = 41); the purchase then averages (11.21 + 41) / 101 = 0.5169 -> 0.52, 101 x 0.52 = 52.52.
        makeSampleGoods("A1", "牙刷", 100, 0.5);
        const QString cj = bookDocument(DocKindId::Cgjh, ghs, "2026-01-07", {{"A1", 19, 0.59}});
        const QString xs = bookDocument(DocKindId::Spxs, kh, "2026-01-06", {{"A1", 18, 1}});
        EXPECT_EQ(row(xs, "A1"), "82 @ 0.5 = 41");
        EXPECT_EQ(row(cj, "A1"), "101 @ 0.52 = 52.52");
        EXPECT_EQ(goodsRow("A1"), "101 @ 0.52 = 52.52");
    }
    {
        // 40 @ 12.30 (492); a sale of 17 on 01-06; a purchase of 43 @ 11.39 (489.77) on 01-09; the sale undone:
        // the purchase averages (489.77 + 492) / 83 = 11.8285 -> 11.83, 83 x 11.83 = 981.89, the goods row too.
        makeSampleGoods("A2", "毛巾", 40, 12.3);
        const QString xs = bookDocument(DocKindId::Spxs, kh, "2026-01-06", {{"A2", 17, 20}});
        const QString cj = bookDocument(DocKindId::Cgjh, ghs, "2026-01-09", {{"A2", 43, 11.39}});
        ASSERT_TRUE(unauditDocument(DocKindId::Spxs, xs).ok);
        EXPECT_EQ(row(cj, "A2"), "83 @ 11.83 = 981.89");
        EXPECT_EQ(goodsRow("A2"), "83 @ 11.83 = 981.89");
    }
    {
        // A purchase return carries the average: 100 @ 0.50, +50 @ 0.80 -> (40 + 50) / 150 = 0.60;
        // 10 returned -> 140 @ 0.60 = 84 (not the plain average of the purchases, 0.59).
        makeSampleGoods("A3", "香皂", 100, 0.5);
        bookDocument(DocKindId::Cgjh, ghs, "2026-02-01", {{"A3", 50, 0.8}});
        const QString ct = bookDocument(DocKindId::Cgth, ghs, "2026-02-02", {{"A3", 10, 0.8}});
        EXPECT_EQ(row(ct, "A3"), "140 @ 0.6 = 84");
        EXPECT_EQ(goodsRow("A3"), "140 @ 0.6 = 84");
        // Undone, the purchase's figures come back.
        ASSERT_TRUE(unauditDocument(DocKindId::Cgth, ct).ok);
        EXPECT_EQ(goodsRow("A3"), "150 @ 0.6 = 90");
    }
    {
        // A production receipt rounds as the walk does (no extra nudge): 3 made for 1.0038 into no stock:
        // 0.3346 -> 0.33, 3 x 0.33 = 0.99. Undone, the goods go back to their opening 10 @ 5 = 50.
        makeSampleGoods("A4", "肥皂盒", 0, 0);
        const QString dept = value("select de_sn from jxc_dept order by id limit 1");
        const QString sc = bookDocument(DocKindId::Scrk, dept, "2026-02-03", {{"A4", 3, 0.3346}});
        EXPECT_EQ(row(sc, "A4"), "3 @ 0.33 = 0.99");
        EXPECT_EQ(goodsRow("A4"), "3 @ 0.33 = 0.99");
        makeSampleGoods("A5", "衣架", 10, 5);
        const QString sc2 = bookDocument(DocKindId::Scrk, dept, "2026-02-03", {{"A5", 10, 7}});
        EXPECT_EQ(goodsRow("A5"), "20 @ 6 = 120");
        ASSERT_TRUE(unauditDocument(DocKindId::Scrk, sc2).ok);
        EXPECT_EQ(goodsRow("A5"), "10 @ 5 = 50");
    }
    {
        // A decimal tie: 66572.01 / 342 is 194.655 exactly (its double lies below), rounded away: 194.66.
        makeSampleGoods("A6", "茶具", 0, 0);
        const QString cj = bookDocument(DocKindId::Cgjh, ghs, "2026-02-04", {{"A6", 342, 194.655}});
        EXPECT_EQ(value("select " + figure("gl_zje") + " from jxc_goodslist where gl_djh=:d", {{"d", cj}}), "66572.01");
        EXPECT_EQ(goodsRow("A6"), "342 @ 194.66 = 66573.72");
    }
}

TEST(AverageCost, RoundsTheDecimalQuotientHalfAwayFromZero) {
    struct Case {
        double value, qty;
        int decimals;
        double want;
    } cases[] = {
        {66572.01, 342, 2, 194.66},  // an exact tie whose double quotient lies just below
        {95, 15, 2, 6.33},           {70, 130, 2, 0.54},   {52.21, 101, 2, 0.52},
        {1.0038, 3, 2, 0.33},        {-1.0038, 3, 2, -0.33}, {0.125, 1, 2, 0.13}, {-0.125, 1, 2, -0.13},
        {1, 3, 4, 0.3333},           {2, 3, 0, 1},         {123456789.5, 1, 0, 123456790},
        {10, -4, 2, -2.5},
    };
    for (const Case& c : cases) EXPECT_EQ(averageCost(c.value, c.qty, c.decimals), c.want) << c.value << " / " << c.qty;
}
