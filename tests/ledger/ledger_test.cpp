#include "core/helpers.h"
#include "books/balances.h"
#include "books/ledger.h"
#include "schema/schema.h"
#include "schema/upgrade.h"
#include "schema/ledgerrows.h"
#include "support/fixtures.h"
#include "support/server_fixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstring>
#include <random>
#include <vector>

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct Row {
    QString kc, pjjj, kczje, sqsl, sqje;
};

}  // namespace

// One goods item with an opening row of 10 at 50 (average 5). Money has 2 decimals (the default setting).
class Ledger : public AppFixture {
protected:
    const QString g = QStringLiteral("20000001");

    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        prepareGoods();
    }
    void prepareGoods() {
        execSql("insert into jxc_goods (g_sn,g_name,gc_cid,g_kc,g_pjjj,g_hyj) values (:g,'苹果',2,10,5,50)", {{"g", g}});
        book("qc", "", "", 10, 50);
        execSql("update jxc_goodslist set gl_kc=10,gl_pjjj=5,gl_kczje=50,gl_sqsl=0,gl_sqje=0");
    }

    // A ledger row as an audit inserts it (running columns still to be computed).
    qint64 book(const QString& flag, const QString& djh, const QString& date, double qty, double amount,
                const QString& goods = {}) {
        insertLedgerRows({"jxc_goodslist", "gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl,gl_zje,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje",
                          ":f,:d,:r,:g,:s,:z,0,0,0,0,0"},
                {{"f", flag}, {"d", djh}, {"r", date}, {"g", goods.isEmpty() ? g : goods}, {"s", qty}, {"z", amount}});
        return value("select max(id) from jxc_goodslist").toLongLong();
    }
    Row row(const QString& djh) {
        openSelect("select gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje from jxc_goodslist where gl_djh=:d and g_sn=:g",
                   {{"d", djh}, {"g", g}});
        DataQuery* q = F_DataModule->QuerySelect;
        Row r;
        if (!q->isEmpty())
            r = {numText(q->asFloat("gl_kc")), numText(q->asFloat("gl_pjjj")), numText(q->asFloat("gl_kczje")),
                 numText(q->asFloat("gl_sqsl")), numText(q->asFloat("gl_sqje"))};
        q->close();
        return r;
    }
    QString goods(const QString& sn = {}) {
        const QVariantMap p{{"g", sn.isEmpty() ? g : sn}};
        return numText(getSqlValue("select g_kc from jxc_goods where g_sn=:g", p).toDouble()) + "/" +
               numText(getSqlValue("select g_hyj from jxc_goods where g_sn=:g", p).toDouble());
    }
    void setAverage(double c) { execSql("update jxc_goods set g_pjjj=:c where g_sn=:g", {{"c", c}, {"g", g}}); }
    void setStock(double q) { execSql("update jxc_goods set g_kc=:q where g_sn=:g", {{"q", q}, {"g", g}}); }

    // Purchase of 10 at 70 on 03-15, audited: the audit moves the average to (10*5+70)/20 = 6.
    void auditPurchase() {
        book("cj", "CJ1", "2026-03-15", 10, 70);
        setAverage(6);
        setStock(20);
        recalcGoodsLedger("CJ1", g, "0");
    }
    // Sale of 5 on 03-10, dated before that purchase, audited.
    void auditBackdatedSale() {
        book("xs", "XS1", "2026-03-10", 5, 45);
        setStock(15);
        recalcGoodsLedger("XS1", g, "0");
    }
};

#define EXPECT_ROW(r, kc_, pjjj_, kczje_, sqsl_, sqje_) \
    do {                                                \
        const Row rr = (r);                             \
        EXPECT_EQ(rr.kc, kc_);                          \
        EXPECT_EQ(rr.pjjj, pjjj_);                      \
        EXPECT_EQ(rr.kczje, kczje_);                    \
        EXPECT_EQ(rr.sqsl, sqsl_);                      \
        EXPECT_EQ(rr.sqje, sqje_);                      \
    } while (0)

TEST_F(Ledger, PurchaseAfterOpeningStock) {
    auditPurchase();
    EXPECT_ROW(row("CJ1"), "20", "6", "120", "10", "50");
    EXPECT_ROW(row(""), "10", "5", "50", "0", "0");
    EXPECT_EQ(goods(), "20/120");
}

TEST_F(Ledger, BackdatedSaleRecomputesTheLaterPurchase) {
    auditPurchase();
    auditBackdatedSale();
    // valued at the average of the row before it (the opening's 5), not at the goods' newest 6: 5 x 5 = 25;
    // the purchase after it then averages (70 + 25) / 15 = 6.333 -> 6.33, 15 x 6.33 = 94.95
    EXPECT_ROW(row("XS1"), "5", "5", "25", "10", "50");
    EXPECT_ROW(row("CJ1"), "15", "6.33", "94.95", "5", "25");
    EXPECT_ROW(row(""), "10", "5", "50", "0", "0");
    EXPECT_EQ(goods(), "15/94.95");
    EXPECT_EQ(numText(value("select g_pjjj from jxc_goods where g_sn='20000001'").toDouble()), "6.33");
}

TEST_F(Ledger, UnauditWithTheDocumentDateRestoresTheLaterRows) {
    auditPurchase();
    auditBackdatedSale();
    setStock(20);
    execSql("delete from jxc_goodslist where gl_djh='XS1'");
    recalcGoodsLedger("XS1", g, "1", "2026-03-10");
    EXPECT_ROW(row("CJ1"), "20", "6", "120", "10", "50");
    EXPECT_ROW(row(""), "10", "5", "50", "0", "0");
    EXPECT_EQ(goods(), "20/120");
}

TEST_F(Ledger, UnauditWithoutDateWalksEveryRowFromZero) {
    auditPurchase();
    auditBackdatedSale();
    setStock(20);
    execSql("delete from jxc_goodslist where gl_djh='XS1'");
    recalcGoodsLedger("XS1", g, "1");
    // from zero stock with the opening row's own average 5 (not the goods' 6): the opening row stays
    // 10 x 5 = 50, the purchase then averages (70 + 50) / 20 = 6
    EXPECT_ROW(row(""), "10", "5", "50", "0", "0");
    EXPECT_ROW(row("CJ1"), "20", "6", "120", "10", "50");
    EXPECT_EQ(goods(), "20/120");
}

TEST_F(Ledger, UnauditBeforeTheDeletionLeavesTheDocumentOut) {
    auditPurchase();
    // a sale of the same day, audited after the purchase: the last row of the ledger
    book("xs", "XS2", "2026-03-15", 5, 45);
    setStock(15);
    recalcGoodsLedger("XS2", g, "0");
    EXPECT_ROW(row("XS2"), "15", "6", "90", "20", "120");
    EXPECT_EQ(goods(), "15/90");

    setStock(20);
    recalcGoodsLedger("XS2", g, "1");  // the document's row is still there
    EXPECT_EQ(goods(), "20/120");      // not the stock of the row about to go
    EXPECT_ROW(row("CJ1"), "20", "6", "120", "10", "50");
    execSql("delete from jxc_goodslist where gl_djh='XS2'");
    setStock(999);
    syncGoodsStockToLedger(g);
    EXPECT_EQ(goods(), "20/120");
    execSql("delete from jxc_goodslist where g_sn=:g", {{"g", g}});
    syncGoodsStockToLedger(g);
    EXPECT_EQ(goods(), "0/0");
}

TEST_F(Ledger, SameDayRowsKeepTheBalanceBeforeThem) {
    auditPurchase();
    book("cj", "CJ2", "2026-03-15", 5, 40);
    setAverage(6.4);
    setStock(25);
    recalcGoodsLedger("CJ2", g, "0");
    EXPECT_ROW(row("CJ1"), "20", "6", "120", "10", "50");
    EXPECT_ROW(row("CJ2"), "25", "6.4", "160", "20", "120");
    EXPECT_EQ(goods(), "25/160");
}

TEST_F(Ledger, PurchaseIntoNegativeStockKeepsTheAverage) {
    setAverage(4);  // a goods row's average is never where a walk starts: the opening row's 5 is carried
    book("xs", "XS1", "2026-03-01", 18, 100);
    recalcGoodsLedger("XS1", g, "0");
    EXPECT_ROW(row("XS1"), "-8", "5", "-40", "10", "50");
    book("cj", "CJ1", "2026-03-02", 5, 50);
    recalcGoodsLedger("CJ1", g, "0");
    EXPECT_ROW(row("CJ1"), "-3", "5", "-15", "-8", "-40");
    book("cj", "CJ2", "2026-03-03", 3, 30);
    recalcGoodsLedger("CJ2", g, "0");
    EXPECT_ROW(row("CJ2"), "0", "5", "0", "-3", "-15");
    EXPECT_EQ(goods(), "0/0");
    EXPECT_EQ(numText(value("select g_pjjj from jxc_goods where g_sn='20000001'").toDouble()), "5");
}

TEST_F(Ledger, KindsMoveTheRunningQuantity) {
    struct Case {
        const char* flag;
        double qty;
        const char* kc;
    } cases[] = {
        {"sc", 2, "12"}, {"pd", -3, "7"}, {"ct", -4, "6"}, {"st", -1, "9"},
        {"xt", -2, "12"}, {"lt", -5, "15"}, {"xs", 4, "6"}, {"ly", 1, "9"}, {"qc", 7, "7"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString djh = QStringLiteral("D%1").arg(++n);
        book(c.flag, djh, "2026-03-15", c.qty, 0);
        setAverage(5);
        recalcGoodsLedger(djh, g, "0");
        EXPECT_EQ(row(djh).kc, c.kc) << c.flag;
        EXPECT_EQ(row(djh).sqsl, "10") << c.flag;
        execSql("delete from jxc_goodslist where gl_djh=:d", {{"d", djh}});
    }
}

TEST_F(Ledger, RowsBeforeTheDateAndOtherGoodsAreNotTouched) {
    auditPurchase();
    book("cj", "CJ9", "2026-03-01", 1, 1, "OTHER");
    execSql("update jxc_goodslist set gl_note='x', gl_sqje=-1 where gl_djh=''");
    execSql("update jxc_goodslist set gl_kc=-77 where g_sn='OTHER'");
    book("xs", "XS3", "2026-03-20", 1, 9);
    recalcGoodsLedger("XS3", g, "0");
    EXPECT_EQ(row("").sqje, "-1");
    EXPECT_EQ(value("select gl_kc from jxc_goodslist where g_sn='OTHER'"), "-77");
    EXPECT_ROW(row("XS3"), "19", "6", "114", "20", "120");
}

TEST_F(Ledger, FailureRollsBackTheWholeRecalculation) {
    FILE_ENGINE_ONLY("the failing trigger is written in SQLite's form");
    auditPurchase();
    auditBackdatedSale();
    execSql("create trigger t_fail before update of gl_kc on jxc_goodslist when new.gl_kc=20 "
            "begin select raise(abort,'boom'); end");
    book("cj", "CJ3", "2026-03-05", 5, 35);  // lifts the later rows by 5: the purchase row hits 20
    EXPECT_THROW(recalcGoodsLedger("CJ3", g, "0"), DbError);
    EXPECT_ROW(row("XS1"), "5", "5", "25", "10", "50");  // unchanged
    EXPECT_ROW(row("CJ1"), "15", "6.33", "94.95", "5", "25");
    EXPECT_EQ(goods(), "15/94.95");
}

TEST_F(Ledger, KeptStatementsFollowTheConnection) {
    FILE_ENGINE_ONLY("switches between files");
    auditPurchase();
    connectDb("jxc.mdb");  // the connection closes and opens again: statements kept for the old one go
    auditBackdatedSale();
    EXPECT_ROW(row("CJ1"), "15", "6.33", "94.95", "5", "25");
    const QString copy = home() + "/data/copy.mdb";
    TF_DataModule::openSqlite("t_copy", copy);
    TF_DataModule::closeConnection("t_copy");
    connectDb("copy.mdb");  // another file: its own statements
    execSql("create table jxc_goodslist (id integer primary key, g_sn, gl_djh, gl_kdrq, gl_sl, gl_zje, gl_flag, "
            "gl_sqsl, gl_sqje, gl_pjjj, gl_kc, gl_kczje)");
    execSql("create table jxc_goods (id integer primary key, g_sn, g_pjjj, g_kc, g_hyj)");
    execSql("create table jxc_xtcs (id integer primary key, cs_xsws)");
    execSql("insert into jxc_goods (g_sn,g_pjjj) values (:g,2)", {{"g", g}});
    execSql("insert into jxc_goodslist (g_sn,gl_djh,gl_kdrq,gl_sl,gl_zje,gl_flag) values (:g,'CJ9','2026-03-01',4,8,'cj')",
            {{"g", g}});
    recalcGoodsLedger("CJ9", g, "0");
    EXPECT_EQ(goods(), "4/8");
    EXPECT_TRUE(QFile::exists(copy));
}

// ---- The set-based walk against the row-by-row rules -------------------------------------------

namespace {

// The running columns of one goods item's rows from `from` on, computed one row after the other by the
// rules of the ledger (each balance rounded as it is stored, the average to the money decimals when a
// purchase or production receipt meets positive stock), seeded with the row before `from` (without one,
// nothing and the opening row's average). Rows of `skip` are left out.
struct Walked {
    qint64 id;
    double sqsl, sqje, pjjj, kc, kczje;
};
// A select on the account set through the data layer (either engine).
std::unique_ptr<DataQuery> select(const QString& sql, const QVariantMap& params) {
    auto q = std::make_unique<DataQuery>(QStringLiteral("ADOConn"));
    q->setSql(sql);
    q->setParams(params);
    q->open();
    return q;
}

std::vector<Walked> walkByRule(const QString& g, const QString& from, int decimals, const QString& skip = {}) {
    auto q = select("select gl_kc,gl_kczje from jxc_goodslist where g_sn=:g and gl_kdrq<:r order by gl_kdrq desc,id desc limit 1",
                    {{"g", g}, {"r", from}});
    double kc = 0, kczje = 0, c = 0;
    if (!q->isEmpty()) {
        kc = q->asFloat("gl_kc"), kczje = q->asFloat("gl_kczje");
        q = select("select gl_pjjj from jxc_goodslist where g_sn=:g and gl_kdrq<:r order by gl_kdrq desc,id desc limit 1",
                   {{"g", g}, {"r", from}});
        c = q->asFloat("gl_pjjj");
    } else {
        q = select("select gl_flag,gl_pjjj from jxc_goodslist where g_sn=:g order by gl_kdrq,id limit 1", {{"g", g}});
        if (!q->isEmpty() && q->asString("gl_flag") == "qc") c = q->asFloat("gl_pjjj");
    }
    q = select("select id,gl_flag,gl_sl,gl_zje,gl_djh from jxc_goodslist where g_sn=:g and gl_kdrq>=:r order by gl_kdrq,id",
               {{"g", g}, {"r", from}});
    const QStringList in{"cj", "sc", "pd", "ct", "st"}, out{"xt", "lt", "xs", "ly"};
    std::vector<Walked> rows;
    for (q->first(); !q->eof(); q->next()) {
        if (!skip.isEmpty() && q->asString("gl_djh") == skip) continue;
        const QString f = q->asString("gl_flag");
        const double s = q->asFloat("gl_sl"), a = q->asFloat("gl_zje");
        Walked w{q->value("id").toLongLong(), kc, kczje, 0, 0, 0};
        if (in.contains(f)) kc = roundStored(kc + s);
        if (out.contains(f)) kc = roundStored(kc - s);
        if (f == "qc") kc = roundStored(s);
        if ((f == "cj" || f == "sc") && kc > 0) c = averageCost(a + kczje, kc, decimals);
        kczje = roundStored(c * kc);
        w.pjjj = c, w.kc = kc, w.kczje = kczje;
        rows.push_back(w);
    }
    return rows;
}

// Every stored running column equal, to the last bit, to the walk by rule; the goods carry the last row.
void expectStoredAsWalked(const QString& g, const std::vector<Walked>& want) {
    ASSERT_FALSE(want.empty());
    for (const Walked& w : want) {
        auto q = select("select gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje from jxc_goodslist where g_sn=:g and id=:i",
                        {{"g", g}, {"i", w.id}});
        ASSERT_FALSE(q->isEmpty()) << w.id;
        const double stored[] = {q->asFloat("gl_sqsl"), q->asFloat("gl_sqje"), q->asFloat("gl_pjjj"), q->asFloat("gl_kc"),
                                 q->asFloat("gl_kczje")};
        const double walked[] = {w.sqsl, w.sqje, w.pjjj, w.kc, w.kczje};
        for (int i = 0; i < 5; ++i) ASSERT_EQ(stored[i], walked[i]) << "row " << w.id << " column " << i;
    }
    auto q = select("select g_kc,g_pjjj,g_hyj from jxc_goods where g_sn=:g", {{"g", g}});
    ASSERT_FALSE(q->isEmpty());
    EXPECT_EQ(q->asFloat("g_kc"), want.back().kc);
    EXPECT_EQ(q->asFloat("g_pjjj"), want.back().pjjj);
    EXPECT_EQ(q->asFloat("g_hyj"), want.back().kczje);
}

}  // namespace

// A long ledger of every kind, several rows a day, stock going negative and through zero, amounts that
// do not divide evenly: the one-statement recalculation stores what the walk row by row computes, from
// zero, from a backdated document on, and leaving a document out before its un-audit; with 2 and 4
// money decimals.
TEST_F(Ledger, SetBasedWalkStoresWhatTheRowByRowRulesGive) {
    for (const char* decimals : {"2", "4"}) {
        G.settings.insert(QStringLiteral("cs_xsws"), QString::fromLatin1(decimals));
        const int dec = QString::fromLatin1(decimals).toInt();
        execSql("delete from jxc_goodslist where g_sn=:g and gl_djh<>''", {{"g", g}});
        std::mt19937 rng(dec);
        const char* flags[] = {"cj", "cj", "sc", "pd", "ct", "st", "xt", "lt", "xs", "xs", "xs", "ly", "qc", "zz"};
        for (int i = 0; i < 240; ++i) {
            const QString date = QDate(2026, 1, 1).addDays(int(rng() % 60)).toString("yyyy-MM-dd");
            const double qty = roundStored(double(int(rng() % 61) - 10) / 3.0);
            const double amount = roundStored(double(rng() % 100000) / 7.0);
            book(flags[rng() % std::size(flags)], QStringLiteral("D%1").arg(i), date, qty, amount);
        }
        setAverage(4.35);
        recalcGoodsLedger("NONE", g, "1");  // no such document: every row from zero
        expectStoredAsWalked(g, walkByRule(g, "", dec));

        book("cj", "BD", "2026-01-20", 7.333333, 51.1);
        book("xs", "BD", "2026-01-20", 2, 30);
        setAverage(5.4321);
        recalcGoodsLedger("BD", g, "0");
        expectStoredAsWalked(g, walkByRule(g, "2026-01-20", dec));

        recalcGoodsLedger("BD", g, "1");  // before the deletion: the document's rows left out
        const std::vector<Walked> without = walkByRule(g, "2026-01-20", dec, "BD");
        expectStoredAsWalked(g, without);
    }
    G.settings.remove(QStringLiteral("cs_xsws"));
}

// The same mixed ledger (every kind, same-day rows, stock through zero, 2 and 4 decimals, a backdated
// document and its un-audit) on a file set and on a server set: every running column and the goods'
// stock and value equal bit for bit. Runs where a test server is given (JXC_PG_URL).
TEST_F(Ledger, BothEnginesStoreTheSameFiguresBitForBit) {
    if (testOnServer()) GTEST_SKIP() << "runs both engines from the file variant";
    if (qEnvironmentVariableIsEmpty("JXC_PG_URL")) GTEST_SKIP() << "no PostgreSQL server (JXC_PG_URL)";
    const auto run = [&] {
        std::vector<double> figures;
        for (const char* decimals : {"2", "4"}) {
            G.settings.insert(QStringLiteral("cs_xsws"), QString::fromLatin1(decimals));
            execSql("delete from jxc_goodslist where g_sn=:g and gl_djh<>''", {{"g", g}});
            std::mt19937 rng(QString::fromLatin1(decimals).toInt());
            const char* flags[] = {"cj", "cj", "sc", "pd", "ct", "st", "xt", "lt", "xs", "xs", "xs", "ly", "qc", "zz"};
            for (int i = 0; i < 240; ++i) {
                const QString date = QDate(2026, 1, 1).addDays(int(rng() % 60)).toString("yyyy-MM-dd");
                const double qty = roundStored(double(int(rng() % 61) - 10) / 3.0);
                const double amount = roundStored(double(rng() % 100000) / 7.0);
                book(flags[rng() % std::size(flags)], QStringLiteral("D%1").arg(i), date, qty, amount);
            }
            setAverage(4.35);
            recalcGoodsLedger("NONE", g, "1");
            book("cj", "BD", "2026-01-20", 7.333333, 51.1);
            book("xs", "BD", "2026-01-20", 2, 30);
            setAverage(5.4321);
            recalcGoodsLedger("BD", g, "0");
            for (const char* step : {"after", "unaudit"}) {
                if (QByteArray(step) == "unaudit") recalcGoodsLedger("BD", g, "1");
                auto q = select("select gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje from jxc_goodslist where g_sn=:g "
                                "order by gl_kdrq,id", {{"g", g}});
                EXPECT_EQ(q->recordCount(), 243);
                for (q->first(); !q->eof(); q->next())
                    for (const char* c : {"gl_sqsl", "gl_sqje", "gl_pjjj", "gl_kc", "gl_kczje"}) figures.push_back(q->asFloat(c));
                q = select("select g_kc,g_hyj from jxc_goods where g_sn=:g", {{"g", g}});
                figures.push_back(q->asFloat("g_kc"));
                figures.push_back(q->asFloat("g_hyj"));
            }
        }
        G.settings.remove(QStringLiteral("cs_xsws"));
        return figures;
    };
    const std::vector<double> file = run();
    connectFreshServerSet();
    prepareGoods();
    const std::vector<double> server = run();
    ASSERT_EQ(file.size(), server.size());
    ASSERT_EQ(file.size(), size_t(2 * 2 * (243 * 5 + 2)));
    for (size_t i = 0; i < file.size(); ++i)
        ASSERT_EQ(0, std::memcmp(&file[i], &server[i], sizeof(double))) << "figure " << i << ": " << file[i] << " / " << server[i];
}

// A document's goods recalculated together: each goods' rows as its own walk gives them, whether it has
// many later rows, none, or several rows of the document; goods outside the document are not touched.
TEST_F(Ledger, SeveralGoodsAreWalkedTogetherAsEachAlone) {
    const QString h = QStringLiteral("20000002"), k = QStringLiteral("20000003"), other = QStringLiteral("20000004");
    for (const QString& sn : {h, k, other})
        execSql("insert into jxc_goods (g_sn,g_name,gc_cid,g_kc,g_pjjj,g_hyj) values (:g,'梨',2,0,3.3,0)", {{"g", sn}});
    std::mt19937 rng(7);
    const char* flags[] = {"cj", "sc", "ct", "st", "xt", "lt", "xs", "xs", "ly"};
    for (int i = 0; i < 90; ++i) {
        const QString date = QDate(2026, 1, 1).addDays(int(rng() % 60)).toString("yyyy-MM-dd");
        book(flags[rng() % std::size(flags)], QStringLiteral("D%1").arg(i), date, double(rng() % 20) / 3.0,
             double(rng() % 9000) / 7.0, (i % 3 == 0) ? g : (i % 3 == 1) ? h : other);
    }
    book("cj", "K1", "2026-01-05", 4, 13, k);  // k: nothing after the document's date
    execSql("update jxc_goodslist set gl_kc=-5 where g_sn=:o", {{"o", other}});
    recalcGoodsLedgers("NONE", {g, h, k}, "1");  // no such document: every row of the three from zero
    expectStoredAsWalked(g, walkByRule(g, "", 2));
    expectStoredAsWalked(h, walkByRule(h, "", 2));
    expectStoredAsWalked(k, walkByRule(k, "", 2));

    book("cj", "BD", "2026-01-20", 7.333333, 51.1);
    book("xs", "BD", "2026-01-20", 2, 30);  // a second line of the same goods
    book("cj", "BD", "2026-01-20", 5, 16.5, h);
    book("ly", "BD", "2026-03-20", 1, 0, k);
    setAverage(5.4321);
    recalcGoodsLedgers("BD", {g, h, k, g}, "0");  // a goods item named twice is walked once
    expectStoredAsWalked(g, walkByRule(g, "2026-01-20", 2));
    expectStoredAsWalked(h, walkByRule(h, "2026-01-20", 2));
    expectStoredAsWalked(k, walkByRule(k, "2026-03-20", 2));

    recalcGoodsLedgers("BD", {g, h, k}, "1");  // before the deletion: the document's rows left out
    expectStoredAsWalked(g, walkByRule(g, "2026-01-20", 2, "BD"));
    expectStoredAsWalked(h, walkByRule(h, "2026-01-20", 2, "BD"));
    EXPECT_EQ(getSqlValue("select count(*) from jxc_goodslist where g_sn=:o and gl_kc=-5", {{"o", other}}), "30");

    // After the deletion each goods takes its last remaining row's stock and value, 0 and 0 without one.
    execSql("delete from jxc_goodslist where gl_djh in ('BD','K1')");
    execSql("update jxc_goods set g_kc=999,g_hyj=999");
    syncGoodsStockToLedgers({g, h, k, g});
    const Walked lastG = walkByRule(g, "2026-01-20", 2).back(), lastH = walkByRule(h, "2026-01-20", 2).back();
    EXPECT_EQ(goods(g), numText(lastG.kc) + "/" + numText(lastG.kczje));
    EXPECT_EQ(goods(h), numText(lastH.kc) + "/" + numText(lastH.kczje));
    EXPECT_EQ(goods(k), "0/0");
    EXPECT_EQ(goods(other), "999/999");
}

// The partner ledger likewise: each balance the previous one plus opening, payable and less paid,
// rounded as stored; the partner's own balance the last row's.
TEST_F(Ledger, SetBasedPartnerBalanceStoresWhatTheRowByRowRulesGive) {
    std::mt19937 rng(5);
    const QString kh = QStringLiteral("100001");
    for (int i = 0; i < 200; ++i) {
        const QString date = QDate(2026, 1, 1).addDays(int(rng() % 60)).toString("yyyy-MM-dd");
        insertLedgerRows({"jxc_ysyfk", "gl_djh,k_rq,k_qcje,k_yfje,k_sfje,k_ljje,k_type,k_ghskh", ":d,:r,:q,:y,:s,0,'kh',:p"},
                         {{"d", QStringLiteral("K%1").arg(i)},
                          {"r", date},
                          {"q", i % 50 == 0 ? roundStored(double(rng() % 1000) / 3.0) : 0.0},
                          {"y", roundStored(double(rng() % 100000) / 7.0)},
                          {"s", roundStored(double(rng() % 90000) / 9.0)},
                          {"p", kh}});
    }
    const auto check = [&](const QString& from) {
        updateLjje(kh, "kh", from);
        auto q = select("select k_ljje from jxc_ysyfk where k_type='kh' and k_ghskh=:p and k_rq<:r order by k_rq desc,id desc limit 1",
                        {{"p", kh}, {"r", from}});
        double b = q->isEmpty() ? 0 : q->asFloat("k_ljje");
        q = select("select k_qcje,k_yfje,k_sfje,k_ljje,id from jxc_ysyfk where k_type='kh' and k_ghskh=:p and k_rq>=:r "
                   "order by k_rq,id",
                   {{"p", kh}, {"r", from}});
        int n = 0;
        for (q->first(); !q->eof(); q->next()) {
            b = roundStored(b + q->asFloat("k_qcje") + q->asFloat("k_yfje") - q->asFloat("k_sfje"));
            ASSERT_EQ(q->asFloat("k_ljje"), b) << "row " << q->value("id").toLongLong();
            ++n;
        }
        EXPECT_GT(n, 0);
        q = select("select kh_lwje from jxc_khxx where kh_sn='100001'", {});
        ASSERT_FALSE(q->isEmpty());
        EXPECT_EQ(q->asFloat("kh_lwje"), b);
    };
    check("");
    insertLedgerRows({"jxc_ysyfk", "gl_djh,k_rq,k_yfje,k_sfje,k_ljje,k_type,k_ghskh", "'BD','2026-01-20',123.456789,0.1,0,'kh',:p"},
                     {{"p", kh}});
    check("2026-01-20");
}

// ---- Stock-take guards ------------------------------------------------------------------------

TEST_F(Ledger, AuditGuardMessages) {
    const QString first = QStringLiteral("还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！");
    const QString second = QStringLiteral("在单据‘CJ26031510001123’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！");
    struct Case {
        int status;
        const char* pdDate;
        QString want;
    } cases[] = {
        {0, "2026-03-20", first},
        {1, "2026-03-20", second},
        {0, "2026-03-15", "ok"},  // same day: not after the document
        {1, "2026-03-01", "ok"},
    };
    for (const Case& c : cases) {
        execSql("delete from jxc_kcpd");
        execSql("insert into jxc_kcpd (gl_djh,pd_rq,pd_status) values ('PD1',:r,:s)", {{"r", c.pdDate}, {"s", c.status}});
        EXPECT_EQ(checkKcpdBeforeAudit("CJ26031510001123", "2026-03-15"), c.want) << c.pdDate;
    }
    execSql("delete from jxc_kcpd");
    EXPECT_EQ(checkKcpdBeforeAudit("CJ26031510001123", "2026-03-15"), "ok");
    // an unaudited stock-take wins over an audited one
    execSql("insert into jxc_kcpd (gl_djh,pd_rq,pd_status) values ('PD1','2026-03-20',1),('PD2','2026-03-25',0)");
    EXPECT_EQ(checkKcpdBeforeAudit("CJ26031510001123", "2026-03-15"), first);
}

TEST_F(Ledger, UnauditGuardMessage) {
    const QString refused = QStringLiteral("在此单据‘CJ1’之后已做过库存盘点单，\r\n\r\n在库存盘点单之前的单据不能取消审核！");
    auditPurchase();
    EXPECT_EQ(checkKcpdBeforeUnaudit("CJ1"), "ok");
    book("pd", "PD0", "2026-03-01", 1, 0);  // booked later but dated before the document
    EXPECT_EQ(checkKcpdBeforeUnaudit("CJ1"), "ok");
    book("pd", "PD1", "2026-03-15", 1, 0);  // same day, booked after
    EXPECT_EQ(checkKcpdBeforeUnaudit("CJ1"), refused);
    execSql("delete from jxc_goodslist where gl_djh='PD1'");
    book("pd", "PD2", "2026-04-01", 1, 0, "OTHER");  // any goods
    EXPECT_EQ(checkKcpdBeforeUnaudit("CJ1"), refused);
    EXPECT_EQ(checkKcpdBeforeUnaudit("CJ404"), "ok");  // no ledger rows: it moved no stock
}

// ---- Upgrades -----------------------------------------------------------------------------------

class Upgrade : public AppFixture {
protected:
    QString version() { return value("select cs_employdate from jxc_xtcs"); }
    // The planner's steps for a statement, joined by " / ".
    static QString plan(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConn")));
        EXPECT_TRUE(q.exec("explain query plan " + sql)) << sql.toStdString();
        QStringList steps;
        while (q.next()) steps << q.value(QStringLiteral("detail")).toString();
        return steps.join(QStringLiteral(" / "));
    }
};

TEST_F(Upgrade, NewDatabaseOnlyRecordsTheVersion) {
    ASSERT_EQ(version(), "");
    execSql("insert into jxc_nj (nj_year) values ('2025')");
    execSql("update jxc_skin set a_name='张三'");
    execSql("update jxc_xtcs set cs_xsjgts=0");
    upgradeDb();
    EXPECT_EQ(version(), "2013-12-15");
    EXPECT_EQ(count("jxc_nj"), 0);  // recreated empty
    EXPECT_EQ(value("select cs_xsjgts from jxc_xtcs"), "0");
    EXPECT_EQ(count("jxc_import"), 27);
}

TEST_F(Upgrade, CurrentDatabaseIsLeftAlone) {
    execSql("update jxc_xtcs set cs_employdate='2013-12-15'");
    execSql("insert into jxc_nj (nj_year) values ('2025')");
    upgradeDb();
    EXPECT_EQ(count("jxc_nj"), 1);
    EXPECT_EQ(version(), "2013-12-15");
}

TEST_F(Upgrade, OldDatabaseGetsTheNewColumns) {
    execSql("insert into jxc_goods (g_sn,g_name,g_sj) values ('1','x',9.5)");
    for (const char* c : {"g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"})
        execSql(QStringLiteral("alter table jxc_goods drop column ") + c);
    execSql("alter table jxc_khxx drop column kt_sn");
    execSql("delete from jxc_import");
    execSql("update jxc_xtcs set cs_employdate='2013-12-08'");
    upgradeDb();
    EXPECT_EQ(version(), "2013-12-15");
    EXPECT_EQ(value("select g_sj1 || '/' || g_sj5 from jxc_goods where g_sn='1'"), "9.5/9.5");
    EXPECT_EQ(value("select kt_sn || kt_name from jxc_khxx where kh_sn='100001'"), "1000零级(零售客户)");
    EXPECT_EQ(count("jxc_import"), 27);
    EXPECT_EQ(count("jxc_khtype"), 6);
}

TEST_F(Upgrade, FailedStepIsRetriedAtTheNextLogin) {
    FILE_ENGINE_ONLY("the failing trigger is written in SQLite's form");
    for (const char* c : {"g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"})
        execSql(QStringLiteral("alter table jxc_goods drop column ") + c);
    execSql("update jxc_xtcs set cs_employdate='2013-12-08'");
    execSql("create trigger t_fail before update on jxc_khxx begin select raise(abort,'磁盘已满'); end");
    EXPECT_THROW(upgradeDb(), DbError);
    EXPECT_EQ(version(), "2013-12-08");  // not advanced
    EXPECT_THROW(getSqlValue("select g_sj1 from jxc_goods"), DbError);  // the step's columns rolled back
    execSql("drop trigger t_fail");
    upgradeDb();
    EXPECT_EQ(version(), "2013-12-15");
    EXPECT_NO_THROW(getSqlValue("select g_sj1 from jxc_goods"));
}

// The planner's statistics: a set without them gets them once at login, and a connection that used a
// table whose statistics are missing gathers them when it closes.
TEST_F(Upgrade, PlannerStatisticsAreGatheredAtLoginAndAtClose) {
    FILE_ENGINE_ONLY("SQLite's statistics table; a server gathers its own");
    execSql("update jxc_xtcs set cs_employdate='2013-12-15'");
    for (int i = 0; i < 40; ++i)
        execSql("insert into jxc_goods (g_sn,g_name) values (:s,'x')", {{"s", QString::number(30000000 + i)}});
    execSql("drop table if exists sqlite_stat1");
    upgradeDb();
    EXPECT_EQ(value("select stat from sqlite_stat1 where idx='ix_jxc_goods_g_sn'").section(' ', 0, 0), "41");
    upgradeDb();  // once: a set that has them keeps them
    EXPECT_EQ(value("select stat from sqlite_stat1 where idx='ix_jxc_goods_g_sn'").section(' ', 0, 0), "41");
    // An index an upgrade makes on a table with statistics gets its own.
    execSql("insert into jxc_jhd (gl_djh,j_jhrq) values ('CJ1','2026-03-01')");
    execSql("analyze jxc_jhd");
    execSql("drop index ix_jxc_jhd_j_jhrq");
    execSql("delete from sqlite_stat1 where idx='ix_jxc_jhd_j_jhrq'");
    upgradeDb();
    EXPECT_EQ(value("select stat from sqlite_stat1 where idx='ix_jxc_jhd_j_jhrq'"), "1 1");

    execSql("drop table sqlite_stat1");
    connectDb(QStringLiteral("jxc.mdb"));  // a fresh connection plans without statistics
    EXPECT_EQ(value("select g_name from jxc_goods where g_sn='30000007'"), "x");
    connectDb(QStringLiteral("jxc.mdb"));  // closing the one that used them gathers them
    EXPECT_EQ(value("select stat from sqlite_stat1 where idx='ix_jxc_goods_g_sn'").section(' ', 0, 0), "41");
}

// An account set made before the ledger indexes existed gets them at login, and the purchase history
// (the average cost after an un-audit) is read from its partial index alone, not from the table; a
// partner's statement of account reads that partner's rows only.
TEST_F(Upgrade, LedgerIndexesAreAddedAndThePurchaseHistoryIsReadFromItsIndex) {
    FILE_ENGINE_ONLY("reads SQLite's query plans");
    execSql("update jxc_xtcs set cs_employdate='2013-12-15'");
    for (const QString& ix : {QStringLiteral("ix_jxc_goodslist_id"), QString::fromUtf8(kPurchaseHistoryIndex),
                              QStringLiteral("ix_jxc_goodslist_ghs_sn_gl_kdrq")})
        execSql("drop index " + ix);
    upgradeDb();
    const QString names = value("select group_concat(name) from sqlite_master where type='index' and tbl_name='jxc_goodslist'");
    EXPECT_TRUE(names.contains("ix_jxc_goodslist_id")) << names.toStdString();
    EXPECT_TRUE(names.contains(kPurchaseHistoryIndex)) << names.toStdString();
    EXPECT_TRUE(names.contains("ix_jxc_goodslist_ghs_sn_gl_kdrq")) << names.toStdString();
    const QString statement = plan("select * from jxc_goodslist where gl_djh<>'' and gl_kdrq>='2026-01-01' and "
                                   "gl_kdrq<='2026-12-31' and gl_flag in ('xs','xt','ly','lt') and ghs_sn='K1' order by id desc");
    EXPECT_TRUE(statement.contains("INDEX ix_jxc_goodslist_ghs_sn_gl_kdrq (ghs_sn=? AND gl_kdrq>? AND gl_kdrq<?)"))
        << statement.toStdString();

    const QString history = plan(QStringLiteral("select sum(gl_sl),sum(gl_zje) from jxc_goodslist where g_sn='1' and ") +
                                 QString::fromUtf8(kPurchaseHistoryWhere));
    EXPECT_TRUE(history.contains(QStringLiteral("COVERING INDEX ") + kPurchaseHistoryIndex)) << history.toStdString();
    // The walk and the last-row lookup follow the ledger's clustered key.
    const QString last = plan("select gl_kc from jxc_goodslist where g_sn='1' order by gl_kdrq desc,id desc limit 1");
    EXPECT_TRUE(last.contains("PRIMARY KEY")) << last.toStdString();
}

// The un-audit guard reads the document's last row straight from the document index (no sorting of its
// rows) and a later stock-take from the period index; an account set whose document index an older
// release made on the number alone gets it again with the id at login.
TEST_F(Upgrade, UnauditGuardReadsFromIndexesOnly) {
    FILE_ENGINE_ONLY("reads SQLite's query plans");
    execSql("update jxc_xtcs set cs_employdate='2013-12-15'");
    execSql("drop index ix_jxc_goodslist_gl_djh");
    execSql("create index ix_jxc_goodslist_gl_djh on jxc_goodslist (gl_djh)");
    upgradeDb();
    EXPECT_EQ(value("select group_concat(name,',') from pragma_index_info('ix_jxc_goodslist_gl_djh')"), "gl_djh,id");
    const QString last = plan("select id,gl_kdrq from jxc_goodslist where gl_djh='CJ1' order by id desc limit 1");
    EXPECT_TRUE(last.contains("COVERING INDEX ix_jxc_goodslist_gl_djh")) << last.toStdString();
    EXPECT_FALSE(last.contains("TEMP B-TREE")) << last.toStdString();
    const QString later = plan("select id from jxc_goodslist where gl_flag='pd' and gl_kdrq>='2026-03-01' and id>4 limit 1");
    EXPECT_TRUE(later.contains("COVERING INDEX ix_jxc_goodslist_period")) << later.toStdString();
    upgradeDb();  // made once
    EXPECT_EQ(value("select count(*) from sqlite_master where name='ix_jxc_goodslist_gl_djh'"), "1");
}
