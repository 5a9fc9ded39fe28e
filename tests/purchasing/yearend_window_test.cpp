// The year-end settlement over receipts entered through the purchase window: the settled documents'
// movements leave the stock ledger, every stock figure stays, and the books stay consistent.
#include "purchasing/purchase_fixture.h"
#include "support/server_fixture.h"

#include "books/bookscheck.h"
#include "maintenance/maintops.h"
#include "statistics/jxcqueries.h"

namespace {

class YearEndWindows : public PurchaseFixture {
protected:
    void at(int y, int m, int d) { setNow(QDateTime(QDate(y, m, d), QTime(10, 0))); }
    // The movements of the detail report (进销存明细表) in a period, as "number/in/out/stock".
    QStringList detail(const QString& d1, const QString& d2) {
        JxcFilter f;
        f.d1 = d1;
        f.d2 = d2 + " 23:59:59";
        f.keyPattern = "%";
        QVariantMap p;
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(jxcDetailSql(f, p));
        q.setParams(p);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.asString("gl_djh") + "/" + numText(q.asFloat("rksl")) + "/" + numText(q.asFloat("cksl")) + "/" +
                       numText(q.asFloat("gl_kc"));
        return out;
    }
    // The goods item's ledger in ledger order, as "flag/qty/stock/average/value".
    QStringList ledger(const QString& g) {
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql("select * from jxc_goodslist where g_sn=:g order by gl_kdrq,id");
        q.setParams({{"g", g}});
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.asString("gl_flag") + "/" + numText(q.asFloat("gl_sl")) + "/" + numText(q.asFloat("gl_kc")) + "/" +
                       numText(q.asFloat("gl_pjjj")) + "/" + numText(q.asFloat("gl_kczje"));
        return out;
    }
    QString booksFaults() {
        QStringList t;
        for (const BooksFault& f : checkBooks()) t << f.text();
        return t.join('\n');
    }
};

// G1: opening 10 at 5; 2024-03-10 10 at 7 (stock 20, average 120/20 = 6); 2024-12-31 5 at 12 (25,
// (60+120)/25 = 7.2, 180). G2: opening 4 at 3, a receipt of 2024-12-20 audited only in 2025 (kept), and
// a receipt of 2024-12-28 audited in 2024 after it in ledger order (stays, the kept one rests on it).
TEST_F(YearEndWindows, SettledMovementsFoldIntoOneOpeningRow) {
    makeSupplier(QStringLiteral("华联电器"));
    at(2024, 1, 5);
    makeGoods("G1", "冰箱", 10, 5);
    makeGoods("G2", "插头", 4, 3);
    at(2024, 3, 10);
    saveReceipt(QStringLiteral("华联电器"), "2024-03-10", {{"G1", 10, 7}});
    auditAllListed(openWindow());
    at(2024, 12, 20);
    const QString late = saveReceipt(QStringLiteral("华联电器"), "2024-12-20", {{"G2", 6, 3}});
    at(2024, 12, 31);
    const QString g1End = saveReceipt(QStringLiteral("华联电器"), "2024-12-31", {{"G1", 5, 12}});
    const QString g2End = saveReceipt(QStringLiteral("华联电器"), "2024-12-28", {{"G2", 10, 3}});
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, g1End).ok);
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, g2End).ok);
    at(2025, 1, 2);
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, late).ok);
    ASSERT_TRUE(value("select count(*) from jxc_goodslist where ck_sn is null").toInt() > 0);  // as the window writes them
    const QStringList g2Before = ledger("G2");

    at(2025, 1, 3);
    settleYear("2024");

    EXPECT_EQ(ledger("G1"), QStringList{"qc/25/25/7.2/180"});
    EXPECT_EQ(value("select t_ph||'|'||gl_kdrq||'|'||gl_djh from jxc_goodslist where g_sn='G1'"), "2024年结转||");
    EXPECT_EQ(goodsField("G1", "g_kc"), "25");
    // G2: the opening row alone heads the ledger; the kept receipt and the one after it stay as they were.
    EXPECT_EQ(ledger("G2"), g2Before);
    EXPECT_EQ(count("jxc_jhd", "gl_djh='" + late + "'"), 1);
    EXPECT_EQ(detail("2024-01-01", "2024-12-31"), (QStringList{late + "/6/0/10", g2End + "/10/0/20"}));
    EXPECT_EQ(booksFaults(), "");

    // The books go on from the carried figures: 25 at 7.2 and 10 at 9.2 give 35 at (92+180)/35 = 7.77.
    at(2025, 2, 1);
    const QString next = saveReceipt(QStringLiteral("华联电器"), "2025-02-01", {{"G1", 10, 9.2}});
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, next).ok);
    EXPECT_EQ(ledger("G1"), (QStringList{"qc/25/25/7.2/180", "cj/10/35/7.77/271.95"}));
    EXPECT_EQ(booksFaults(), "");

    // Settling 2025 folds what the first settlement had to leave.
    at(2026, 1, 3);
    settleYear("2025");
    EXPECT_EQ(ledger("G2"), QStringList{"qc/20/20/3/60"});
    EXPECT_EQ(ledger("G1"), QStringList{"qc/35/35/7.77/271.95"});
    EXPECT_EQ(booksFaults(), "");
}

}  // namespace
