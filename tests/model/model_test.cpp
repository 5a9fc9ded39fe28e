// The books against their model: hand-worked days, a fixed set of random days on both engines, and the
// campaign scripts/modelcheck.sh runs (disabled in the suite).
#include "model/days.h"
#include "model/model.h"

#include "books/docengine.h"
#include "support/fixtures.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

class ModelDays : public AppFixture {
protected:
    DayRunner runner{[this](const QDate& d) { setNow(QDateTime(d, QTime(10, 0))); }};

    // The running columns of the ledger rows of a goods item, "quantity@average=value" in ledger order.
    QString ledger(const QString& g) {
        return joined("select " + figure("gl_kc") + "||'@'||" + figure("gl_pjjj") + "||'='||" + figure("gl_kczje") +
                      " from jxc_goodslist where g_sn='" + g + "' order by gl_kdrq,id");
    }
    QString goodsRow(const QString& g) {
        return value("select " + figure("g_kc") + "||'@'||" + figure("g_pjjj") + "||'='||" + figure("g_hyj") +
                     " from jxc_goods where g_sn='" + g + "'");
    }
};

const int kSale = int(DocKindId::Spxs), kPurchase = int(DocKindId::Cgjh);

// M01 opens with 100 @ 0.50. A sale of 20 and then a purchase of 50 @ 0.60 on the same day: the sale
// keeps 0.50 (80 × 0.50 = 40.00); the purchase averages (30.00 + 40.00) / 130 = 0.538 → 0.54, 70.20.
TEST_F(ModelDays, SameDaySaleThenPurchase) {
    const QString d = runner.run({
        {.type = OpType::Save, .id = 1, .kind = kSale, .date = "2025-12-28", .lines = {{0, 20, 100}}, .paid = 2000},
        {.type = OpType::Audit, .ref = 1, .kind = kSale},
        {.type = OpType::Save, .id = 2, .kind = kPurchase, .date = "2025-12-28", .lines = {{0, 50, 60}}, .paid = 3000},
        {.type = OpType::Audit, .ref = 2, .kind = kPurchase},
    });
    EXPECT_EQ(d.toStdString(), "");
    EXPECT_EQ(ledger("M01").toStdString(), "100@0.5=50,80@0.5=40,130@0.54=70.2");
    EXPECT_EQ(goodsRow("M01").toStdString(), "130@0.54=70.2");
}

// A purchase of 19 @ 0.59 on the 28th, then a sale of 18 backdated to the 27th: the sale leaves
// 82 @ 0.50 = 41.00; the purchase (11.21 + 41.00) / 101 = 0.5169 → 0.52, 101 × 0.52 = 52.52.
TEST_F(ModelDays, BackdatedSaleBeforeAPurchase) {
    const QString d = runner.run({
        {.type = OpType::Save, .id = 1, .kind = kPurchase, .date = "2025-12-28", .lines = {{0, 19, 59}}, .paid = 1121},
        {.type = OpType::Audit, .ref = 1, .kind = kPurchase},
        {.type = OpType::Save, .id = 2, .kind = kSale, .date = "2025-12-27", .lines = {{0, 18, 100}}, .paid = 1800},
        {.type = OpType::Audit, .ref = 2, .kind = kSale},
    });
    EXPECT_EQ(d.toStdString(), "");
    EXPECT_EQ(ledger("M01").toStdString(), "100@0.5=50,82@0.5=41,101@0.52=52.52");
    EXPECT_EQ(goodsRow("M01").toStdString(), "101@0.52=52.52");
}

// M02 opens with 40 @ 12.30 (492.00). A sale of 17 on the 27th, a purchase of 43 @ 11.39 (489.77) on the
// 28th, then the sale un-audited: (489.77 + 492.00) / 83 = 11.8285 → 11.83, 83 × 11.83 = 981.89, and the
// goods row says the same.
TEST_F(ModelDays, UnauditedSaleBeforeAPurchase) {
    const QString d = runner.run({
        {.type = OpType::Save, .id = 1, .kind = kSale, .date = "2025-12-27", .lines = {{1, 17, 1500}}, .paid = 25500},
        {.type = OpType::Audit, .ref = 1, .kind = kSale},
        {.type = OpType::Save, .id = 2, .kind = kPurchase, .date = "2025-12-28", .lines = {{1, 43, 1139}}, .paid = 48977},
        {.type = OpType::Audit, .ref = 2, .kind = kPurchase},
        {.type = OpType::Unaudit, .ref = 1, .kind = kSale},
    });
    EXPECT_EQ(d.toStdString(), "");
    EXPECT_EQ(ledger("M02").toStdString(), "40@12.3=492,83@11.83=981.89");
    EXPECT_EQ(goodsRow("M02").toStdString(), "83@11.83=981.89");
}

// Found by the random days (seed 3): a customer return settled by what was paid (settlement 0) books its
// account row at the paid amount (due −708.82, paid −708.82: the balance does not move, as the model says)
// while the return's header keeps −738.36 due; the books checker now expects what the audit books.
TEST_F(ModelDays, ReturnSettledByPaymentPassesTheChecker) {
    const QString d = runner.run({
        {.type = OpType::Save, .id = 5, .kind = int(DocKindId::Xsth), .date = "2025-12-26", .partner = 1,
         .lines = {{0, 12, 2163, 100, false}, {4, 20, 1494, 100, false}, {2, 10, 1800, 100, false}}, .paid = 70882, .settle = 0},
        {.type = OpType::Audit, .ref = 5, .kind = int(DocKindId::Xsth)},
    });
    EXPECT_EQ(d.toStdString(), "");
}

// Found by the random days (seed 1311), a fault of the day runner: the year-end folds a supplier's
// payable registered on the 30th into one opening row, which takes the folded row's id; deleting the entry
// afterwards must find it gone, not delete the opening row.
TEST_F(ModelDays, EntryFoldedByTheYearEndIsGone) {
    const QString d = runner.run({
        {.type = OpType::Tick},
        {.type = OpType::Tick},
        {.type = OpType::Save, .id = 4, .kind = int(DocKindId::Xsth), .date = "2025-12-27", .partner = 1,
         .lines = {{1, 8, 650, 100, false}, {0, 4, 2645, 100, false}}, .paid = 15780, .settle = 1},
        {.type = OpType::Tick},
        {.type = OpType::Tick},
        {.type = OpType::Audit, .ref = 4, .kind = int(DocKindId::Xsth)},
        {.type = OpType::EntryAdd, .id = 9, .date = "2025-12-30", .partner = 1, .amount = 19160},
        {.type = OpType::YearEnd},
        {.type = OpType::EntryDelete, .ref = 9, .date = "2026-01-01", .amount = 17504},
    });
    EXPECT_EQ(d.toStdString(), "");
    // The supplier's one row: the opening row of 191.60 dated the 30th.
    EXPECT_EQ(joined("select k_rq||' '||" + figure("k_qcje") + "||' '||" + figure("k_ljje") + " from jxc_ysyfk where k_type='ghs' "
                     "and k_ghskh=(select ghs_sn from jxc_ghsxx where ghs_name='模型供货商2')").toStdString(),
              "2025-12-30 191.6 191.6");
}

// Found by the random days (seed 1616): the year-end of 2025 (settled on 2026-01-01) deletes the purchase
// CJ25122910001000 audited in 2025, but its row of M02 stays in the ledger behind the purchase return dated
// the 28th and audited in 2026 (a kept row ends the fold). A new purchase dated the 29th must not take that
// number again: the save passes over a number the ledgers still hold.
TEST_F(ModelDays, NumberFreedByTheYearEndIsNotTakenAgain) {
    const QString d = runner.run({
        {.type = OpType::Tick},
        {.type = OpType::Save, .id = 4, .kind = int(DocKindId::Cgth), .date = "2025-12-28", .partner = 1,
         .lines = {{4, 1, 1432, 100, false}, {1, 18, 1705, 100, false}, {3, 9, 1905, 100, false}}, .paid = 29560, .settle = 1},
        {.type = OpType::Tick},
        {.type = OpType::Save, .id = 8, .kind = int(DocKindId::Cgjh), .date = "2025-12-29", .partner = 1,
         .lines = {{5, 54, 1385, 100, false}, {1, 17, 765, 100, false}}, .paid = 0, .settle = 1},
        {.type = OpType::Audit, .ref = 8, .kind = int(DocKindId::Cgjh)},
        {.type = OpType::Tick},
        {.type = OpType::Tick},
        {.type = OpType::Audit, .ref = 4, .kind = int(DocKindId::Cgth)},
        {.type = OpType::YearEnd},
        {.type = OpType::Save, .id = 18, .kind = int(DocKindId::Cgjh), .date = "2025-12-29",
         .lines = {{4, 25, 2559, 100, false}, {1, 54, 897, 100, false}}, .paid = 112413, .settle = 0},
    });
    EXPECT_EQ(d.toStdString(), "");
}

// The model's own rounding: a quotient that is a decimal tie rounds away from zero, exactly.
TEST(BooksModelRounding, ATieRoundsAwayFromZero) {
    BooksModel m(2);
    // 0 in stock, then 342 received for 66,572.01: 194.655 exactly (the double is 194.65499999...).
    m.addGoods(0, 0, 0, "2025-12-01");
    ModelDoc d{"cj", "2025-12-02", "", 1, {{0, 342, 66572010000LL}}};
    m.audit(m.saveDoc(d), 2025);
    EXPECT_EQ(m.average(0), 194660000);
    EXPECT_EQ(m.goodsRows(0).back().kczje, 194660000LL * 342);
}

// A fixed set of random days (every kind, backdating, un-audits, deletes, stock-takes, entries, a
// year-end now and then) on both engines.
TEST_F(ModelDays, RandomDaysAgreeWithTheModel) {
    DayTally tally;
    for (unsigned seed = 1; seed <= 12; ++seed) runner.runSeed(seed, 50, tally);
    EXPECT_TRUE(tally.divergences.isEmpty()) << tally.divergences.join("\n\n").toStdString();
    EXPECT_EQ(tally.sequences, 12);
}

// The campaign (scripts/modelcheck.sh): JXC_MODEL_SEQUENCES sequences of JXC_MODEL_STEPS steps from the
// seed JXC_MODEL_SEED on.
TEST_F(ModelDays, DISABLED_Campaign) {
    const long long n = qEnvironmentVariableIntValue("JXC_MODEL_SEQUENCES");
    const unsigned seed = unsigned(qEnvironmentVariableIntValue("JXC_MODEL_SEED"));
    const int steps = qEnvironmentVariableIsSet("JXC_MODEL_STEPS") ? qEnvironmentVariableIntValue("JXC_MODEL_STEPS") : 50;
    DayTally tally;
    QElapsedTimer t;
    t.start();
    for (long long i = 0; i < n; ++i) {
        const int before = int(tally.divergences.size());
        runner.runSeed(seed + unsigned(i), steps, tally);
        if (tally.divergences.size() > before) std::printf("DIVERGENCE %s\n\n", qPrintable(tally.divergences.last()));
        if ((i + 1) % 100 == 0 || i + 1 == n)
            std::printf("progress: %lld sequences, %lld operations, %lld divergences, %.0f s\n", tally.sequences,
                        tally.operations, qint64(tally.divergences.size()), t.elapsed() / 1000.0);
        std::fflush(stdout);
    }
    std::printf("sequences %lld\noperations %lld\nrefused as predicted %lld\nrefused, not predicted (shortage) %lld\n"
                "divergences %lld\nseconds %.0f\n",
                tally.sequences, tally.operations, tally.refusedPredicted, tally.refusedOther, qint64(tally.divergences.size()),
                t.elapsed() / 1000.0);
    EXPECT_TRUE(tally.divergences.isEmpty());
}

}  // namespace
