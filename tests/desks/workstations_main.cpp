// Several workstations on one server set at once:
//
//   jxc_workstations N SECONDS [--seed S] [--delay MS]
//
// makes a small set (20 goods, 5 suppliers, 5 customers) in a new database on the server JXC_PG_URL
// names, starts N desks (processes, each with its own operator, program folder and connection) that run
// random saves, audits, un-audits, deletes and account entries for the given time, kills one with
// SIGKILL now and then and starts it again. With --delay the desks reach the server through a proxy that
// adds MS of round trip (a shop's Wi-Fi, a branch across town); the setup and the judging go direct. Afterwards the books checker, every success a desk was told
// of, no document booked twice, no number used twice, no error other than the expected refusals.
// Prints workstations, operations, waits, retries, refusals and faults; exits 1 on any fault.
// scripts/workstations.sh starts a throw-away cluster when JXC_PG_URL is not set.
#include "core/dberror.h"
#include "core/serverdb.h"
#include "desks/desks.h"
#include "schema/schema.h"
#include "support/delayproxy.h"
#include "support/server_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>
#include <numeric>

namespace {

int runDesk(const QString& url, const QString& home, const QString& op, quint32 seed) {
    auto dm = openDesk(home, url, op);
    DeskWorker w(seed);
    for (;;) w.step();
}

struct Desk {
    std::unique_ptr<QProcess> process;
    QByteArray out;
    QString home, op;
};

struct Totals {
    double ops = 0, waits = 0, retries = 0, busy = 0, longest = 0;
    void add(const QList<double>& s) {
        if (s.size() < 5) return;
        ops += s[0];
        waits += s[1];
        retries += s[2];
        busy += s[3];
        longest = qMax(longest, s[4]);
    }
};

void start(Desk& d, const QString& url, quint32 seed) {
    d.process = std::make_unique<QProcess>();
    d.process->setProcessChannelMode(QProcess::SeparateChannels);
    d.process->setStandardErrorFile(d.home + QStringLiteral("/errors.log"), QIODevice::Append);
    d.process->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--desk"), url, d.home, d.op, QString::number(seed)});
    d.process->waitForStarted(10000);
    d.out.clear();
}

// Kills the desk (its own id only) and reads what it reported.
void stop(Desk& d, DeskLog& log, Totals& totals) {
    const qint64 pid = d.process->processId();
    if (pid > 0 && d.process->state() == QProcess::Running) ::kill(pid_t(pid), SIGKILL);
    d.process->waitForFinished(10000);
    d.out += d.process->readAllStandardOutput();
    readDeskOutput(d.out, log, true);
    totals.add(lastDeskStats(d.out));
}

int runWorkstations(int n, int seconds, quint32 seed, double delayMs) {
    if (qEnvironmentVariableIsEmpty("JXC_PG_URL")) {
        std::printf("JXC_PG_URL names no server and none could be started: nothing to run\n");
        return 77;
    }
    QTemporaryDir tmp;
    const QString db = createTestDatabase();
    const QString url = serverKey(testServerTarget(db));
    {
        auto dm = openDesk(tmp.path() + QStringLiteral("/setup"), url, QStringLiteral("admin"));
        createServerAccountSet();
        prepareDeskBooks();
    }
    std::unique_ptr<DelayProxy> proxy;
    QString deskUrl = url;
    if (delayMs > 0) {
        ServerTarget far = testServerTarget(db);
        proxy = std::make_unique<DelayProxy>(far.host, far.port);
        proxy->setRoundTripMs(delayMs);
        far.port = proxy->port();
        deskUrl = serverKey(far);
    }
    QRandomGenerator rnd(seed);
    std::vector<Desk> desks{size_t(n)};
    for (int i = 0; i < n; ++i) {
        desks[size_t(i)].home = tmp.path() + QStringLiteral("/desk%1").arg(i + 1);
        desks[size_t(i)].op = QStringLiteral("ws%1").arg(i + 1);
        QDir().mkpath(desks[size_t(i)].home);
        start(desks[size_t(i)], deskUrl, rnd.generate());
    }
    DeskLog log;
    Totals totals;
    int kills = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 nextKill = 1500 + rnd.bounded(2000);
    while (clock.elapsed() < qint64(seconds) * 1000) {
        QThread::msleep(50);
        for (Desk& d : desks) d.out += d.process->readAllStandardOutput();
        if (clock.elapsed() >= nextKill) {
            Desk& d = desks[size_t(rnd.bounded(n))];
            stop(d, log, totals);
            ++kills;
            start(d, deskUrl, rnd.generate());
            nextKill = clock.elapsed() + 1500 + rnd.bounded(2000);
        }
    }
    for (Desk& d : desks) stop(d, log, totals);

    QStringList faults;
    {
        auto dm = openDesk(tmp.path() + QStringLiteral("/setup"), url, QStringLiteral("admin"));
        faults = judgeDeskBooks(log);
    }
    dropTestDatabase(db);
    std::printf("workstations: %d, seconds: %d, round trip added: %.0f ms, killed and restarted: %d\n", n, seconds,
                delayMs, kills);
    std::printf("operations: %lld reported (saves %lld, audits %lld, un-audits %lld, deletes %lld, entries added %lld)\n",
                log.operations, qint64(std::accumulate(log.saved.begin(), log.saved.end(), 0)),
                qint64(std::accumulate(log.audited.begin(), log.audited.end(), 0)),
                qint64(std::accumulate(log.unaudited.begin(), log.unaudited.end(), 0)),
                qint64(std::accumulate(log.deleted.begin(), log.deleted.end(), 0)), qint64(log.entriesAdded.size()));
    std::printf("waits: %.0f (10 ms or more), longest wait: %.0f ms, retries: %.0f, refusals: %lld (of them \"busy\": %.0f)\n",
                totals.waits, totals.longest, totals.retries, log.refusals, totals.busy);
    for (const QString& f : faults) std::printf("  fault: %s\n", qPrintable(f));
    std::printf("faults: %lld\n", qint64(faults.size()));
    if (log.operations == 0) std::printf("no operation completed: the run proves nothing\n");
    return faults.isEmpty() && log.operations > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0) == QLatin1String("--desk"))
            return runDesk(args.value(1), args.value(2), args.value(3), args.value(4).toUInt());
        if (args.value(0) == QLatin1String("--serve")) {
            auto dm = openDesk(args.value(2), args.value(1), args.value(3));
            return serveDesk();
        }
        int n = 4, seconds = 15;
        quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
        double delayMs = 0;
        QList<int> plain;
        for (int i = 0; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--seed")) seed = args.value(++i).toUInt();
            else if (args[i] == QLatin1String("--delay")) delayMs = qMax(0.0, args.value(++i).toDouble());
            else plain << args[i].toInt();
        }
        if (plain.size() > 0) n = qMax(1, plain[0]);
        if (plain.size() > 1) seconds = qMax(1, plain[1]);
        std::printf("seed %u\n", seed);
        return runWorkstations(n, seconds, seed, delayMs);
    } catch (const DbError& e) {
        std::printf("database error: %s\n", qPrintable(e.message()));
        return 1;
    }
}
