// Audits per second with 1, 2, 4 and 10 workstations on one server set, each desk (a process with its
// own connection and operator) auditing its own purchase receipts as fast as it can for a few seconds:
// on distinct goods and suppliers (desk i on goods i), and all on the same goods item and supplier.
// Counters: audits per second of all desks, the same ÷ one desk's in this run (vs_one), the longest
// wait for a lock and the longest single audit any desk saw.
//
// Needs a server: JXC_PG_URL (scripts/pgcluster.sh starts a throw-away one; JXC_PG_FSYNC=on makes it
// sync its commits as a real server does).
#include "books/docengine.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/serverdb.h"
#include "core/worklocks.h"
#include "desks/desks.h"
#include "masterdata/partner.h"
#include "schema/schema.h"
#include "support/server_fixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kDocsPerDesk = 1500;
constexpr int kSeconds = 6;

QString deskOperator(int i) { return QStringLiteral("bw%1").arg(i + 1); }

// The child: audits the operator's receipts in number order until the time is up; prints
// "audits elapsed-ms longest-wait-ms longest-audit-ms".
int auditDesk(const QString& url, const QString& home, const QString& op, int seconds) {
    auto dm = openDesk(home, url, op);
    const QStringList docs = [&] {
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(QStringLiteral("select gl_djh from jxc_jhd where a_name=:a and j_status=0 order by gl_djh"));
        q.setParams({{QStringLiteral("a"), op}});
        q.open();
        QStringList out;
        for (int i = 0; i < q.recordCount(); ++i) out << q.valueAt(i, 0).toString();
        return out;
    }();
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin)) return 1;
    QElapsedTimer all, one;
    all.start();
    int audits = 0;
    double longest = 0;
    for (const QString& d : docs) {
        if (all.elapsed() >= seconds * 1000) break;
        one.start();
        if (!auditDocument(DocKindId::Cgjh, d).ok) return 2;
        longest = qMax(longest, one.nsecsElapsed() / 1e6);
        ++audits;
    }
    std::printf("%d %lld %.1f %.1f\n", audits, all.elapsed(), workStats().longestWaitMs, longest);
    std::fflush(stdout);
    return 0;
}

QMap<int, double>& baseline() {
    static QMap<int, double> b;  // audits per second of one desk, by mode
    return b;
}

void BM_WorkstationAudits(benchmark::State& state) {
    const int desks = int(state.range(0));
    const bool same = state.range(1) != 0;
    if (qEnvironmentVariableIsEmpty("JXC_PG_URL")) {
        state.SkipWithError("JXC_PG_URL names no server");
        return;
    }
    QTemporaryDir tmp;
    const QString db = createTestDatabase();
    const QString url = serverKey(testServerTarget(db));
    {
        auto dm = openDesk(tmp.path() + QStringLiteral("/setup"), url, QStringLiteral("admin"));
        createServerAccountSet();
        prepareDeskBooks();
        for (int i = kDeskPartners; i < 10; ++i) {
            PartnerValues v;
            v.name = QStringLiteral("供货商%1").arg(i + 1);
            addPartner(PartnerSide::supplier(), v);
        }
        // Each desk's receipts of one line, written at once (the bench measures audits, not saves).
        for (int i = 0; i < desks; ++i) {
            const QVariantMap p{{QStringLiteral("a"), deskOperator(i)},
                                {QStringLiteral("g"), deskGoods(same ? 1 : i + 1)},
                                {QStringLiteral("k"), i},
                                {QStringLiteral("n"), kDocsPerDesk},
                                {QStringLiteral("s"), same ? 0 : i}};
            DbTransaction tx;
            execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,j_status,"
                                   "j_checker,j_chkrq,j_yhje,j_th,j_jsfs) select 'CJ260201'||lpad((:k*10000+s)::text,5,'0')||'000',"
                                   "(select ghs_sn from jxc_ghsxx order by ghs_sn offset :s limit 1),'','2026-02-01',20,20,'','',:a,0,"
                                   "'','',0,0,1 from generate_series(1,:n) s"),
                    p);
            execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) select "
                                   "'CJ260201'||lpad((:k*10000+s)::text,5,'0')||'000',10,2,20,:g,:a,'' from generate_series(1,:n) s"),
                    p);
            tx.commit();
        }
        execSql(QStringLiteral("analyze"));
    }
    double rate = 0, longestWait = 0, longestAudit = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < desks; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--audit-desk"), url, tmp.path() + QStringLiteral("/d%1").arg(i), deskOperator(i),
                      QString::number(kSeconds)});
            p->waitForStarted(10000);
            procs.push_back(std::move(p));
        }
        for (auto& p : procs)
            while (!p->canReadLine() && p->waitForReadyRead(60000)) {}
        for (auto& p : procs) p->readLine();
        // Each written out at once: a QProcess flushes on its own only while one waits on that process.
        for (auto& p : procs) {
            p->write("go\n");
            p->waitForBytesWritten(10000);
        }
        long long audits = 0;
        double elapsed = 0;
        for (auto& p : procs) {
            p->waitForFinished(120000);
            const QStringList f = QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
            audits += f.value(0).toLongLong();
            elapsed = qMax(elapsed, f.value(1).toDouble() / 1000);
            longestWait = qMax(longestWait, f.value(2).toDouble());
            longestAudit = qMax(longestAudit, f.value(3).toDouble());
        }
        rate = elapsed > 0 ? audits / elapsed : 0;
        state.SetIterationTime(elapsed);
    }
    if (desks == 1) baseline()[same] = rate;
    state.counters["audits_per_s"] = rate;
    if (baseline().contains(same) && baseline()[same] > 0) state.counters["vs_one"] = rate / baseline()[same];
    state.counters["longest_wait_ms"] = longestWait;
    state.counters["longest_audit_ms"] = longestAudit;
    dropTestDatabase(db);
}

// Distinct goods first, then the same goods; one desk first in each, the baseline of the ratio.
BENCHMARK(BM_WorkstationAudits)
    ->ArgNames({"desks", "same_goods"})
    ->ArgsProduct({{1, 2, 4, 10}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--audit-desk") == 0)
        return auditDesk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                         atoi(argv[5]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
