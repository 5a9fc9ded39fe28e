// The power-cut test: the kill test's child, on a file system that logs every write since each file's
// last sync and stops the child at a random write or sync. The driver rebuilds the files as a disk
// could have left them when the power went (see support/testvfs.h), opens them the program's normal way
// and judges them: `pragma integrity_check`, the books checker, and every operation the child was told
// had succeeded is in the books (the one in flight wholly there or wholly absent, which the checker
// sees as consistency).
//
//   jxc_powercut [cuts=30] [--seed S] [--keep DIR] [--unsynced] [--fate mixed|dropped|kept|torn]
//
// --fate gives every unsynced write of the whole campaign one fate (dropped, kept or torn) instead of
// each its own: a harsher judge, under which a cut in a copy's or a journal's life shows its worst.
// --unsynced runs the child with `synchronous=OFF`: the campaign must then find lost operations or
// damage, which shows that it can.
// Prints cuts, operations and faults; exits 1 on any fault (or when no operation completed).
#include "books/bookscheck.h"
#include "core/datamodule.h"
#include "core/dberror.h"
#include "kill/killwork.h"
#include "support/testvfs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int runChild(const QString& home, quint32 seed, qint64 cutAt, bool unsynced) {
    installPowerCutVfs(cutAt);
    auto dm = openKillBooks(home);
    if (unsynced) execSql(QStringLiteral("pragma synchronous=OFF"));
    KillWorker w(seed);
    w.prepare();
    for (;;) {
        try {
            w.step(printBegin, printFacts);
        } catch (const DbError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        }
    }
    return 0;
}

int runCampaign(int cuts, quint32 seed, const QString& keep, bool unsynced, UnsyncedFate fate) {
    QTemporaryDir tmp;
    const QString home = keep.isEmpty() ? tmp.path() : keep;
    QDir().mkpath(home);
    generateKillBooks(home);
    QRandomGenerator rnd(seed);
    qint64 operations = 0;
    int faults = 0;
    RebuildStats total;
    ChildLog log;
    for (int i = 1; i <= cuts; ++i) {
        // Writes and syncs until the cut: from the first ones of opening the books to a few hundred
        // operations in.
        const qint64 cutAt = 1 + rnd.bounded(i % 5 == 0 ? 4000 : 600);
        QProcess child;
        child.setStandardErrorFile(home + QStringLiteral("/child-errors.log"), QIODevice::Append);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), home, QString::number(seed * 7919u + quint32(i)), QString::number(cutAt),
                     unsynced ? QStringLiteral("unsynced") : QString()});
        if (!child.waitForStarted(10000) || !child.waitForFinished(120000)) {
            std::printf("the child did not start or did not stop\n");
            return 1;
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::printf("the child failed before the cut (exit %d)\n", child.exitCode());
            return 1;
        }
        const qint64 before = log.operations;
        readChildLog(child.readAllStandardOutput(), log);
        const qint64 ops = log.operations - before;
        operations += ops;

        const RebuildStats st = rebuildAfterPowerCut(home, rnd, fate);
        total.files += st.files;
        total.writesKept += st.writesKept;
        total.writesDropped += st.writesDropped;
        total.writesTorn += st.writesTorn;

        const QStringList found = judgeBooks(home, log);
        for (const QString& f : std::as_const(found)) std::printf("  fault after cut %d: %s\n", i, qPrintable(f));
        faults += int(found.size());
        std::printf("cut %d after %lld writes and syncs: %lld operations\n", i, cutAt, ops);
        std::fflush(stdout);
        if (!found.isEmpty() && !keep.isEmpty()) break;  // keep the damaged books for a look
    }
    std::printf("unsynced writes kept %d, dropped %d, torn %d\n", total.writesKept, total.writesDropped, total.writesTorn);
    std::printf("cuts: %d, operations completed: %lld, faults: %d\n", cuts, operations, faults);
    if (operations == 0) std::printf("no operation completed: the campaign proves nothing\n");
    return faults > 0 || operations == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child"))
        return runChild(args.value(1), args.value(2).toUInt(), args.value(3).toLongLong(),
                        args.value(4) == QLatin1String("unsynced"));
    int cuts = 30;
    quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    QString keep;
    bool unsynced = false;
    UnsyncedFate fate = UnsyncedFate::Mixed;
    const QStringList fates{QStringLiteral("mixed"), QStringLiteral("dropped"), QStringLiteral("kept"), QStringLiteral("torn")};
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seed")) seed = args.value(++i).toUInt();
        else if (args[i] == QLatin1String("--unsynced")) unsynced = true;
        else if (args[i] == QLatin1String("--keep")) keep = args.value(++i);
        else if (args[i] == QLatin1String("--fate")) {
            const int f = int(fates.indexOf(args.value(++i)));
            if (f < 0) {
                std::printf("--fate takes mixed, dropped, kept or torn\n");
                return 2;
            }
            fate = UnsyncedFate(f);
        }
        else cuts = qMax(1, args[i].toInt());
    }
    std::printf("seed %u, unsynced writes %s\n", seed, qPrintable(fates.at(int(fate))));
    try {
        return runCampaign(cuts, seed, keep, unsynced, fate);
    } catch (const DbError& e) {
        std::printf("database error: %s\n", qPrintable(e.message()));
        return 1;
    }
}
