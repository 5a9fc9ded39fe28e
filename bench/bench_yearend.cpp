// Year-end settlement of the first year on a copy of the large set, both ways, against one plain copy of
// the account-set file measured in the same iteration:
// - the new file (a file set's way): what stays copied into a new file in key order, indexes built at
//   the end, the books checker run on it, the file put in place (the old one becomes the safety copy);
// - in place (a server set's way, kept): a safety copy, then one transaction of deletes and folds;
// and where the new way's time goes: the same rebuild keeping every row (bulk copy, indexes, checker,
// swap: the floor of the mechanism), and the books checker alone on the settled file.
// The in-place way's own floor: one committed transaction that only deletes the year's rows of both
// ledgers and the year's documents with their lines, on another fresh copy.
//
// JXC_BENCH_SCALE=0.05 runs on a small set; the default is the full set.
#include "accountsets/setrebuild.h"
#include "books/bookscheck.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "gen_accountset.h"
#include "maintenance/maintops.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The deletes alone, in one committed transaction.
double bareDeletes() {
    const auto t0 = Clock::now();
    DbTransaction tx;
    const char* const kDeletes[] = {
        "delete from jxc_goodslist where gl_kdrq<='2021-12-31'",
        "delete from jxc_ysyfk where k_rq<='2021-12-31'",
        "delete from jxc_jhsp where gl_djh in (select gl_djh from jxc_jhd where j_jhrq<='2021-12-31')",
        "delete from jxc_jhd where j_jhrq<='2021-12-31'",
        "delete from jxc_lsxssp where gl_djh in (select gl_djh from jxc_lsxsd where ls_xsrq<='2021-12-31')",
        "delete from jxc_lsxsd where ls_xsrq<='2021-12-31'",
    };
    for (const char* sql : kDeletes) execSql(QString::fromLatin1(sql));
    tx.commit();
    return seconds(t0, Clock::now());
}

struct Paths {
    QString data = QDir(G.programDir).filePath(QStringLiteral("data"));
    QString set = QDir(data).filePath(QStringLiteral("jxc.mdb"));
    QString copy = QDir(data).filePath(QStringLiteral("yearend.mdb"));
};

// A fresh plain copy of the set at yearend.mdb, connected; the copy's time.
double freshCopy(const Paths& p, benchmark::State& state) {
    connectDb(QStringLiteral("jxc.mdb"));
    getSqlValue(QStringLiteral("pragma wal_checkpoint(truncate)"));
    for (const char* s : {"", "-wal", "-shm"}) QFile::remove(p.copy + QLatin1String(s));
    const auto t0 = Clock::now();
    if (!QFile::copy(p.set, p.copy)) state.SkipWithError("the copy failed");
    const double t = seconds(t0, Clock::now());
    connectDb(QStringLiteral("yearend.mdb"));
    return t;
}

template <class F>
double timed(F&& f) {
    const auto t0 = Clock::now();
    const QString safety = f();
    const double t = seconds(t0, Clock::now());
    QFile::remove(safety);
    return t;
}

void BM_YearEnd_vs_FileCopy(benchmark::State& state) {
    const Paths p;
    double copying = 0, newWay = 0, inPlace = 0, floor = 0, keepAll = 0, checker = 0;
    for (auto _ : state) {
        copying += freshCopy(p, state);
        const double t = timed([] { return settleYearInNewFile(QStringLiteral("2021")); });
        newWay += t;
        state.SetIterationTime(t);
        const auto c0 = Clock::now();
        if (!checkBooks().isEmpty()) state.SkipWithError("the settled books have faults");
        checker += seconds(c0, Clock::now());

        freshCopy(p, state);
        keepAll += timed([] {
            return rebuildCurrentFileSet(QDir(F_DataModule->dataDir()).filePath(QStringLiteral("yearend_keepall.bak")),
                                         [](RebuiltFile&) {}, [] {});
        });

        freshCopy(p, state);
        inPlace += timed([] { return settleYearInPlace(QStringLiteral("2021")); });

        freshCopy(p, state);
        floor += bareDeletes();
    }
    connectDb(QStringLiteral("jxc.mdb"));
    QFile::remove(p.copy);
    const double n = double(state.iterations());
    state.counters["copy_s"] = copying / n;
    state.counters["newfile_s"] = newWay / n;
    state.counters["newfile_per_copy"] = newWay / copying;
    state.counters["keepall_s"] = keepAll / n;
    state.counters["keepall_per_copy"] = keepAll / copying;
    state.counters["checker_s"] = checker / n;
    state.counters["inplace_s"] = inPlace / n;
    state.counters["inplace_per_copy"] = inPlace / copying;
    state.counters["deletes_s"] = floor / n;
    state.counters["inplace_per_deletes"] = inPlace / floor;
}
BENCHMARK(BM_YearEnd_vs_FileCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        BenchSession session;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
