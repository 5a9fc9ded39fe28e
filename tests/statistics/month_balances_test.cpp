// The month-end balances that give a report starting on the first of a month its openings: after every kind
// of ledger write (a later audit, a backdated one, an un-audit, a new goods item, the year-end, clearing)
// the summary read through them is row for row the summary read from the ledger alone, and the books
// checker holds them to the ledger. Figures worked by hand from the moving-average rule.
#include "books/bookscheck.h"
#include "books/monthbalances.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "maintenance/maintops.h"
#include "statistics/jxcqueries.h"
#include "support/fixtures.h"
#include "support/ledger_samples.h"

namespace {

class MonthBalances : public AppFixture {
protected:
    QString ghs, kh;
    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        execSql("update jxc_xtcs set cs_xsws=2");
        loadSystemParams();
        ghs = makeSampleSupplier(QStringLiteral("恒通日用品批发"));
        kh = makeSampleCustomer(QStringLiteral("华联超市"));
    }
    // The summary of a month, every goods item (not only the moved ones), as "code open/value in/amount
    // out/amount close/value"; from the month-end balances when `ym` is given.
    QStringList summary(const QString& d1, const QString& d2, const QString& ym, bool closingFromGoods = false) {
        JxcFilter f;
        f.closingFromGoods = closingFromGoods;
        f.d1 = d1;
        f.d2 = d2 + " 23:59:59";
        f.keyPattern = "%";
        f.periodOnly = false;
        f.openingMonth = ym;
        QVariantMap params;
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(jxcSummarySql(f, params));
        q.setParams(params);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells{q.asString("g_sn")};
            for (const char* c : {"gl_kc", "gl_kczje", "rksl", "rkzje", "cksl", "ckzje", "glkc", "glkczje"})
                cells << numText(q.asFloat(c));
            out << cells.join('/');
        }
        return out;
    }
    // February through the balances of January equals February read from the ledger; gives the rows.
    QStringList february() {
        const QString ym = prepareOpeningMonth("2026-02-01");
        EXPECT_EQ(ym, "2026-01");
        const QStringList viaMonth = summary("2026-02-01", "2026-02-28", ym);
        EXPECT_EQ(viaMonth, summary("2026-02-01", "2026-02-28", QString()));
        // Nothing is booked after February here: the goods rows are the closings.
        EXPECT_TRUE(ledgerEndsBy("2026-02-28 23:59:59"));
        EXPECT_EQ(viaMonth, summary("2026-02-01", "2026-02-28", ym, true));
        return viaMonth;
    }
    QStringList faults() {
        QStringList out;
        for (const BooksFault& f : checkBooks()) out << f.text();
        return out;
    }
};

}  // namespace

TEST_F(MonthBalances, OpeningsThroughTheMonthBeforeMatchTheLedgerAfterEveryWrite) {
    makeSampleGoods("G1", "纸巾", 100, 0.5);   // 100 @ 0.50 = 50
    makeSampleGoods("G2", "牙刷", 10, 2);      // 10 @ 2 = 20, sold in February only
    makeSampleGoods("G3", "毛巾", 0, 0);       // no stock until a backdated purchase
    // January: 50 @ 0.80 bought: (40 + 50) / 150 = 0.60, 150 @ 0.60 = 90.
    const QString cj = bookDocument(DocKindId::Cgjh, ghs, "2026-01-10", {{"G1", 50, 0.8}});
    bookDocument(DocKindId::Spxs, kh, "2026-02-03", {{"G2", 4, 3}});
    EXPECT_FALSE(ledgerEndsBy("2026-01-31 23:59:59"));
    EXPECT_EQ(february(), (QStringList{"G1/150/90/0/0/0/0/150/90", "G2/10/20/0/0/4/12/6/12", "G3/0/0/0/0/0/0/0/0"}));
    EXPECT_EQ(getSqlValue("select count(*) from jxc_monthbal where ym='2026-01'"), "3");
    // From the middle of February: G2, sold on 02-03, opens from its sale's row (6 @ 2 = 12), the others
    // from January's balances.
    EXPECT_EQ(prepareOpeningMonth("2026-02-15"), "2026-01");
    EXPECT_EQ(summary("2026-02-15", "2026-02-28", "2026-01"), summary("2026-02-15", "2026-02-28", QString()));
    EXPECT_EQ(summary("2026-02-15", "2026-02-28", "2026-01").value(1), "G2/6/12/0/0/0/0/6/12");

    // A write after every month made marks nothing.
    bookDocument(DocKindId::Spxs, kh, "2026-02-20", {{"G1", 10, 1}});
    EXPECT_EQ(getSqlValue("select count(*) from jxc_monthbal_stale"), "0");

    // A purchase backdated into January marks G1 from January; the month is brought up to date before
    // the next report: (20 @ 1.10 = 22 + 50) / 120 = 0.60 on 01-05, then (40 + 72) / 170 = 0.6588 -> 0.66,
    // 170 @ 0.66 = 112.2 at the end of January.
    const QString back = bookDocument(DocKindId::Cgjh, ghs, "2026-01-05", {{"G1", 20, 1.1}, {"G3", 5, 3}});
    EXPECT_EQ(getSqlValue("select count(*) from jxc_monthbal_stale where ym='2026-01'"), "2");
    // Read before the balances are brought up to date, the marked goods items come from the ledger.
    EXPECT_EQ(summary("2026-02-01", "2026-02-28", "2026-01"), summary("2026-02-01", "2026-02-28", QString()));
    const QStringList after = february();
    EXPECT_EQ(after.value(0), "G1/170/112.2/0/0/10/10/160/105.6");
    EXPECT_EQ(after.value(2), "G3/5/15/0/0/0/0/5/15");
    EXPECT_EQ(getSqlValue("select count(*) from jxc_monthbal_stale"), "0");
    EXPECT_EQ(faults(), QStringList());

    // Undone again: January closes at 150 @ 0.60 once more.
    ASSERT_TRUE(unauditDocument(DocKindId::Cgjh, back).ok);
    EXPECT_EQ(february().value(0), "G1/150/90/0/0/10/10/140/84");

    // A goods item made after the month with its opening stock (an opening row before every date).
    makeSampleGoods("G4", "香皂", 7, 3);
    EXPECT_EQ(february().value(3), "G4/7/21/0/0/0/0/7/21");
    EXPECT_EQ(faults(), QStringList());

    // A second month made, then the year-end of 2026: every row of the year becomes the goods item's
    // opening row (140 @ 0.60 = 84), so February now opens and closes there.
    EXPECT_EQ(prepareOpeningMonth("2026-03-01"), "2026-02");
    settleYear("2026");
    EXPECT_EQ(february().value(0), "G1/140/84/0/0/0/0/140/84");
    EXPECT_EQ(faults(), QStringList());
    (void)cj;
}

// The checker finds a balance that does not match the ledger, one missing and one too many.
TEST_F(MonthBalances, TheCheckerHoldsThemToTheLedger) {
    makeSampleGoods("G1", "纸巾", 100, 0.5);
    makeSampleGoods("G2", "牙刷", 0, 0);
    execSql("delete from jxc_goodslist where g_sn='G2'");  // a goods item without ledger rows
    bookDocument(DocKindId::Cgjh, ghs, "2026-01-10", {{"G1", 50, 0.8}});
    ASSERT_EQ(prepareOpeningMonth("2026-02-01"), "2026-01");
    EXPECT_EQ(faults(), QStringList());
    execSql("update jxc_monthbal set mb_kc=149,mb_kczje=89 where g_sn='G1'");
    execSql("insert into jxc_monthbal (ym,g_sn,mb_kc,mb_kczje) values ('2026-01','G2',1,1)");
    const QStringList found = faults();
    EXPECT_TRUE(found.contains("商品 G1 2026-01月末：月末结存数量与台帐不符（应为 150，实为 149）")) << found.join('\n').toStdString();
    EXPECT_TRUE(found.contains("商品 G1 2026-01月末：月末结存金额与台帐不符（应为 90，实为 89）")) << found.join('\n').toStdString();
    EXPECT_TRUE(found.contains("商品 G2 2026-01月末：月末结存多出一行（应为 0，实为 1）")) << found.join('\n').toStdString();
    execSql("delete from jxc_monthbal where g_sn='G1'");
    EXPECT_TRUE(faults().contains("商品 G1 2026-01月末：月末结存缺少一行（应为 150，实为 NULL）"));
}

// Clearing the documents makes the ledger anew: its balances go with it and come back right.
TEST_F(MonthBalances, ClearingEmptiesThem) {
    makeSampleGoods("G1", "纸巾", 100, 0.5);
    bookDocument(DocKindId::Cgjh, ghs, "2026-01-10", {{"G1", 50, 0.8}});
    ASSERT_EQ(prepareOpeningMonth("2026-02-01"), "2026-01");
    clearAccountSet(ClearKind::Documents);
    EXPECT_EQ(getSqlValue("select count(*) from jxc_monthbal"), "0");
    EXPECT_EQ(getSqlValue("select count(*) from jxc_monthbal_done"), "0");
    bookDocument(DocKindId::Cgjh, ghs, "2026-01-12", {{"G1", 5, 1}});
    february();
    EXPECT_EQ(faults(), QStringList());
}
