// Year-end settlement of the first year on a copy of the large set (its safety copy, the summary rows,
// the settled documents deleted, the ledgers folded; one transaction), against one plain copy of the
// account-set file measured in the same iteration, and against the floor of any settlement that keeps
// these tables and indexes: on another fresh copy, one committed transaction that only deletes the year's
// rows of both ledgers and the year's documents with their lines.
//
// JXC_BENCH_SCALE=0.05 runs on a small set; the default is the full set.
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

void BM_YearEnd_vs_FileCopy(benchmark::State& state) {
    const QString data = QDir(G.programDir).filePath(QStringLiteral("data"));
    const QString set = QDir(data).filePath(QStringLiteral("jxc.mdb"));
    const QString copy = QDir(data).filePath(QStringLiteral("yearend.mdb"));
    double copying = 0, settling = 0, floor = 0;
    for (auto _ : state) {
        getSqlValue(QStringLiteral("pragma wal_checkpoint(truncate)"));
        QFile::remove(copy);
        const auto t0 = Clock::now();
        if (!QFile::copy(set, copy)) state.SkipWithError("the copy failed");
        const auto t1 = Clock::now();
        connectDb(QStringLiteral("yearend.mdb"));
        const auto t2 = Clock::now();
        const QString safety = settleYear(QStringLiteral("2021"));
        const auto t3 = Clock::now();
        connectDb(QStringLiteral("jxc.mdb"));
        QFile::remove(safety);
        getSqlValue(QStringLiteral("pragma wal_checkpoint(truncate)"));
        QFile::remove(copy);
        if (!QFile::copy(set, copy)) state.SkipWithError("the copy failed");
        connectDb(QStringLiteral("yearend.mdb"));
        floor += bareDeletes();
        connectDb(QStringLiteral("jxc.mdb"));
        copying += seconds(t0, t1);
        settling += seconds(t2, t3);
        state.SetIterationTime(seconds(t2, t3));
    }
    QFile::remove(copy);
    state.counters["copy_s"] = copying / double(state.iterations());
    state.counters["yearend_s"] = settling / double(state.iterations());
    state.counters["yearend_per_copy"] = settling / copying;
    state.counters["deletes_s"] = floor / double(state.iterations());
    state.counters["yearend_per_deletes"] = settling / floor;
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
