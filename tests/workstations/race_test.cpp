// Two workstations on one server set pressing at the same moment: each pair of operations is started
// together (two desk processes, each with its own connection and operator, told to act at the same
// instant) many times, and the books must come out as if one had run after the other.
#include "books/bookscheck.h"
#include "books/docengine.h"
#include "core/helpers.h"
#include "core/serverdb.h"
#include "desks/desks.h"
#include "support/delayproxy.h"
#include "support/fixtures.h"
#include "support/server_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>

#include <memory>

namespace {

constexpr int kRounds = 12;

class RaceDesk {
public:
    void start(const QString& url, const QString& home, const QString& op) {
        QDir().mkpath(home);
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(QStringLiteral(JXC_WORKSTATIONS_BIN), {QStringLiteral("--serve"), url, home, op});
        ASSERT_TRUE(m_p.waitForStarted(10000));
        ASSERT_EQ(readLine(), QStringLiteral("ready"));
    }
    // Written out at once: a QProcess flushes on its own only while one waits on that same process.
    void send(qint64 at, const QString& command) {
        m_p.write(QStringLiteral("%1 %2\n").arg(at).arg(command).toUtf8());
        m_p.waitForBytesWritten(10000);
    }
    QString readLine() {
        while (!m_p.canReadLine())
            if (!m_p.waitForReadyRead(60000)) return QStringLiteral("(no answer)");
        return QString::fromUtf8(m_p.readLine()).trimmed();
    }
    ~RaceDesk() {
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(5000)) m_p.kill();
        m_p.waitForFinished(5000);
    }

private:
    QProcess m_p;
};

// The desks beside the server, and both behind one proxy that holds every packet as a shop's Wi-Fi
// does: the statements of the two then interleave at the server as they do from far desks.
class WorkstationRace : public AppFixture, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!testOnServer()) GTEST_SKIP() << "two workstations share a server set only";
        prepareDeskBooks();
        ServerTarget target = serverTargetOf();
        if (GetParam() > 0) {
            proxy = std::make_unique<DelayProxy>(target.host, target.port);
            proxy->setRoundTripMs(GetParam());
            target.port = proxy->port();
        }
        const QString url = serverKey(target);
        a.start(url, home() + QStringLiteral("/deskA"), QStringLiteral("wsA"));
        b.start(url, home() + QStringLiteral("/deskB"), QStringLiteral("wsB"));
    }
    // Both commands at the same instant; the two answers.
    std::pair<QString, QString> together(const QString& first, const QString& second) {
        const qint64 at = QDateTime::currentMSecsSinceEpoch() + 60;
        a.send(at, first);
        b.send(at, second);
        return {a.readLine(), b.readLine()};
    }
    // A saved, unaudited document of the kind (0 receipt, 1 sale, 3 stock-take) with one line.
    QString document(int which, const QString& goods, double qty, const QString& date = QStringLiteral("2026-02-02"),
                     double price = 10) {
        const DocKind& k = deskKind(which);
        const QString n = getNewDjhForDate(k.headTable, QStringLiteral("gl_djh"), k.prefix, date);
        const QString partner = value(which == 0 ? QStringLiteral("select min(ghs_sn) from jxc_ghsxx")
                                                 : QStringLiteral("select min(kh_sn) from jxc_khxx"));
        QString refusal;
        const QString saved = saveDeskDocument(which, n, {goods}, qty, price, partner, date, &refusal);
        EXPECT_FALSE(saved.isEmpty()) << qPrintable(refusal);
        return saved;
    }
    int status(int which, const QString& djh) { return readHeader(deskKind(which).id, djh).status; }
    int ledgerRows(const QString& djh) { return count(QStringLiteral("jxc_goodslist"), QStringLiteral("gl_djh='%1'").arg(djh)); }
    void booksSound() {
        for (const BooksFault& f : checkBooks()) ADD_FAILURE() << qPrintable(f.text());
    }
    std::unique_ptr<DelayProxy> proxy;  // outlives the desks: declared before them
    RaceDesk a, b;
};

QString msg(const char* pattern, const QString& djh) { return QStringLiteral("refused ") + QString::fromUtf8(pattern).arg(djh); }

TEST_P(WorkstationRace, AuditAgainstAuditBooksOnceAndTellsTheOther) {
    for (int i = 0; i < kRounds; ++i) {
        const QString d = document(0, deskGoods(1), 5);
        const auto [x, y] = together(QStringLiteral("audit 0 ") + d, QStringLiteral("audit 0 ") + d);
        const QString refused = msg("单据‘%1’已经审核，不能重复审核！", d);
        EXPECT_TRUE((x == "ok" && y == refused) || (x == refused && y == "ok")) << qPrintable(x + " | " + y);
        EXPECT_EQ(status(0, d), 1);
        EXPECT_EQ(ledgerRows(d), 1);
        EXPECT_EQ(count(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh='%1'").arg(d)), 1);
    }
    booksSound();
}

TEST_P(WorkstationRace, AuditAgainstUnauditEndsAsOneAfterTheOther) {
    for (int i = 0; i < kRounds; ++i) {
        const QString d = document(0, deskGoods(1), 5);
        const auto [x, y] = together(QStringLiteral("audit 0 ") + d, QStringLiteral("unaudit 0 ") + d);
        ASSERT_EQ(x, "ok");
        if (y == "ok") {  // audited, then un-audited
            EXPECT_EQ(status(0, d), 0);
            EXPECT_EQ(ledgerRows(d), 0);
        } else {  // the un-audit came first and found nothing to undo
            EXPECT_EQ(y, msg("单据‘%1’未审核，不能取消审核！", d));
            EXPECT_EQ(status(0, d), 1);
            EXPECT_EQ(ledgerRows(d), 1);
        }
    }
    booksSound();
}

TEST_P(WorkstationRace, AuditAgainstDeleteEitherBooksOrRemoves) {
    for (int i = 0; i < kRounds; ++i) {
        const QString d = document(1, deskGoods(2), 2);
        const auto [x, y] = together(QStringLiteral("audit 1 ") + d, QStringLiteral("delete 1 ") + d);
        if (x == "ok") {
            EXPECT_EQ(y, msg("单据‘%1’已经审核，不能删除！", d));
            EXPECT_EQ(status(1, d), 1);
            EXPECT_EQ(ledgerRows(d), 1);
        } else {
            EXPECT_EQ(x, msg("单据‘%1’不存在，可能已被删除！", d));
            EXPECT_EQ(y, "ok");
            EXPECT_EQ(status(1, d), -1);
            EXPECT_EQ(ledgerRows(d), 0);
            EXPECT_EQ(count(QStringLiteral("jxc_lsxssp"), QStringLiteral("gl_djh='%1'").arg(d)), 0);
        }
    }
    booksSound();
}

TEST_P(WorkstationRace, TwoDocumentsOnOneGoodsItemRunAsInCommitOrder) {
    const QString g = deskGoods(3);
    const QString opening = value(QStringLiteral("select g_kc from jxc_goods where g_sn='%1'").arg(g));
    const auto goods = [&](const char* col) { return value(QStringLiteral("select %1 from jxc_goods where g_sn='%2'").arg(col, g)).toDouble(); };
    const double kc0 = goods("g_kc"), value0 = goods("g_hyj");
    for (int i = 0; i < kRounds; ++i) {
        // Two receipts at different prices, dated apart and alike by turns: each is blended into the
        // moving average at its place in the ledger, whichever desk commits first.
        const QString first = document(0, g, 1000, QStringLiteral("2026-02-%1").arg(10 + i % 3), 20);
        const QString second = document(0, g, 2000, QStringLiteral("2026-02-%1").arg(10 + (i / 2) % 3), 5);
        const double kc = goods("g_kc");
        const auto [x, y] = together(QStringLiteral("audit 0 ") + first, QStringLiteral("audit 0 ") + second);
        ASSERT_EQ(x, "ok");
        ASSERT_EQ(y, "ok");
        EXPECT_EQ(goods("g_kc"), kc + 3000);
        // Only receipts: the average is the whole value over the whole stock, up to the rounding of each
        // receipt's average on the way (at most half a cent each, shrinking as the stock grows).
        const int receipts = 2 * (i + 1);
        EXPECT_NEAR(goods("g_pjjj"), (value0 + (i + 1) * (1000 * 20 + 2000 * 5)) / (kc0 + (i + 1) * 3000), 0.005 * receipts);
        EXPECT_NEAR(goods("g_hyj"), goods("g_pjjj") * goods("g_kc"), 0.000001 * goods("g_kc"));
    }
    // Every row's running stock is the opening stock and every row before it, in ledger order.
    EXPECT_EQ(value(QStringLiteral("select count(*) from (select gl_kc, %1+sum(gl_sl) over (order by gl_kdrq,id) as run "
                                   "from jxc_goodslist where g_sn='%2' and gl_flag<>'qc') x where abs(gl_kc-run)>0.000001")
                        .arg(opening, g)),
              QStringLiteral("0"));
    booksSound();
}

TEST_P(WorkstationRace, SaleAgainstStockTakeOfTheSameGoodsOnOneDate) {
    for (int i = 0; i < kRounds; ++i) {
        const QString g = deskGoods(4 + i % 3);
        const QString date = QStringLiteral("2026-03-%1").arg(10 + i, 2, 10, QLatin1Char('0'));
        const QString sale = document(1, g, 3, date);
        const QString take = document(3, g, 50, date);
        const auto [x, y] = together(QStringLiteral("audit 1 ") + sale, QStringLiteral("audit 3 ") + take);
        EXPECT_FALSE(x.startsWith("error") || y.startsWith("error")) << qPrintable(x + " | " + y);
        const double stock = value(QStringLiteral("select g_kc from jxc_goods where g_sn='%1'").arg(g)).toDouble();
        if (x == "ok" && y == "ok") {
            // The serial result in commit order: the count replaces the stock; a sale after it takes from it.
            const qint64 saleId = value(QStringLiteral("select id from jxc_goodslist where gl_djh='%1'").arg(sale)).toLongLong();
            const qint64 takeId = value(QStringLiteral("select id from jxc_goodslist where gl_djh='%1'").arg(take)).toLongLong();
            EXPECT_EQ(stock, saleId < takeId ? 50 : 47) << qPrintable(x + " | " + y);
        }
        // Whatever was refused, the books tell the same story throughout.
        EXPECT_EQ(value(QStringLiteral("select gl_kc from jxc_goodslist where g_sn='%1' order by gl_kdrq desc,id desc limit 1").arg(g))
                      .toDouble(),
                  stock);
    }
    booksSound();
}

TEST_P(WorkstationRace, TwoNumberDrawsSaveTwoDocuments) {
    for (int i = 0; i < kRounds; ++i) {
        const DocKind& k = deskKind(0);
        const QString n = getNewDjhForDate(k.headTable, QStringLiteral("gl_djh"), k.prefix, QStringLiteral("2026-04-01"));
        const QString cmd = QStringLiteral("save 0 %1 %2 2 2026-04-01").arg(n);
        const auto [x, y] = together(cmd.arg(deskGoods(7)), cmd.arg(deskGoods(8)));
        ASSERT_TRUE(x.startsWith("ok ") && y.startsWith("ok ")) << qPrintable(x + " | " + y);
        const QString nx = x.mid(3), ny = y.mid(3);
        EXPECT_NE(nx, ny);
        EXPECT_TRUE(nx == n || ny == n) << qPrintable(n + ": " + nx + ", " + ny);
        // Each document holds its own desk's line, and only that.
        EXPECT_EQ(joined(QStringLiteral("select a_name||'/'||g_sn from jxc_jhsp where gl_djh='%1'").arg(nx)),
                  QStringLiteral("wsA/") + deskGoods(7));
        EXPECT_EQ(joined(QStringLiteral("select a_name||'/'||g_sn from jxc_jhsp where gl_djh='%1'").arg(ny)),
                  QStringLiteral("wsB/") + deskGoods(8));
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from (select gl_djh from jxc_jhd group by gl_djh having count(*)>1) x")),
              QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Desks, WorkstationRace, testing::Values(0, 6),
                         [](const testing::TestParamInfo<int>& i) { return i.param ? "Wifi" : "Beside"; });

}  // namespace

namespace {
class VanishedWorkstation : public AppFixture {};

// A workstation switched off or cut from the network holds nothing for long: the server probes a silent
// connection after 30 s and ends a transaction left open for two minutes, undoing it.
TEST_F(VanishedWorkstation, TheServerLetsGoOfItsLocksWithinMinutes) {
    if (!testOnServer()) GTEST_SKIP() << "a server's sessions only";
    EXPECT_EQ(value(QStringLiteral("show idle_in_transaction_session_timeout")), QStringLiteral("2min"));
    EXPECT_EQ(value(QStringLiteral("show tcp_keepalives_idle")), QStringLiteral("30"));
    EXPECT_EQ(value(QStringLiteral("show tcp_keepalives_count")), QStringLiteral("3"));
}

// A desk's reports run without the server's JIT compiler, which spent longer compiling a summary over the
// ledger than running it.
TEST_F(VanishedWorkstation, ReportsRunWithoutTheJitCompiler) {
    if (!testOnServer()) GTEST_SKIP() << "a server's sessions only";
    EXPECT_EQ(value(QStringLiteral("show jit")), QStringLiteral("off"));
}
}  // namespace
