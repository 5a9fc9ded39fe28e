// The kill test: a child process loops saves, audits (with and without audit options), un-audits and
// deletes of receipts, sales, requisitions and stock-takes, and account entries, through the engine on
// a small generated account set; the driver kills it with SIGKILL at random moments and runs the books
// checker after each kill. Whatever moment a kill hits, the books must stay consistent (every
// operation is one transaction) and hold every operation the child reported as done.
//
//   jxc_killtest [kills=20] [--seed S] [--keep DIR]
//
// Prints the kills, the operations completed and the faults found; exits 1 on any fault (or when the
// child never completed an operation, which would make the campaign prove nothing).
#include "books/bookscheck.h"
#include "core/dberror.h"
#include "kill/killwork.h"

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
#include <unistd.h>

namespace {

int runChild(const QString& home, quint32 seed) {
    auto dm = openKillBooks(home);
    KillWorker w(seed);
    w.prepare();
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        try {
            w.step(printBegin, printFacts);
        } catch (const DbError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        }
    }
    return 0;
}

// ---- The driver --------------------------------------------------------------------------------

int runCampaign(int kills, quint32 seed, const QString& keep) {
    QTemporaryDir tmp;
    const QString home = keep.isEmpty() ? tmp.path() : keep;
    QDir().mkpath(home);
    generateKillBooks(home);
    QRandomGenerator rnd(seed);
    qint64 operations = 0;
    int faults = 0;
    ChildLog log;
    for (int i = 1; i <= kills; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(home + QStringLiteral("/child-errors.log"), QIODevice::Append);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), home, QString::number(seed * 7919u + quint32(i))});
        if (!child.waitForStarted(10000)) {
            std::printf("the child did not start\n");
            return 1;
        }
        // Wait for the child to be at work, then kill it 1–500 ms later, wherever it is.
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains("ready\n") && t.elapsed() < 20000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        QThread::msleep(1 + rnd.bounded(500));
        // Only the child's own id: an id of 0 would signal our whole process group.
        const qint64 pid = child.processId();
        if (child.state() != QProcess::Running || pid <= 0) {
            std::printf("the child ended before it was killed (exit %d)\n", child.exitCode());
            return 1;
        }
        ::kill(pid_t(pid), SIGKILL);
        child.waitForFinished(10000);
        out += child.readAllStandardOutput();
        const qint64 before = log.operations;
        readChildLog(out, log);
        const qint64 ops = log.operations - before;
        operations += ops;

        const QStringList found = judgeBooks(home, log);
        for (const QString& f : found) std::printf("  fault after kill %d: %s\n", i, qPrintable(f));
        faults += int(found.size());
        std::printf("kill %d: %lld operations\n", i, ops);
        std::fflush(stdout);
    }
    std::printf("kills: %d, operations completed: %lld, faults: %d\n", kills, operations, faults);
    if (operations == 0) std::printf("no operation completed: the campaign proves nothing\n");
    return faults > 0 || operations == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child")) return runChild(args.value(1), args.value(2).toUInt());
    int kills = 20;
    quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    QString keep;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seed")) seed = args.value(++i).toUInt();
        else if (args[i] == QLatin1String("--keep")) keep = args.value(++i);
        else kills = qMax(1, args[i].toInt());
    }
    std::printf("seed %u\n", seed);
    try {
        return runCampaign(kills, seed, keep);
    } catch (const DbError& e) {
        std::printf("database error: %s\n", qPrintable(e.message()));
        return 1;
    }
}
