// Year-end settlement of the first year on a copy of the large set (its safety copy, the summary rows,
// the settled documents deleted, the ledgers folded; one transaction), against one plain copy of the
// account-set file measured in the same iteration.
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

void BM_YearEnd_vs_FileCopy(benchmark::State& state) {
    const QString data = QDir(G.programDir).filePath(QStringLiteral("data"));
    const QString set = QDir(data).filePath(QStringLiteral("jxc.mdb"));
    const QString copy = QDir(data).filePath(QStringLiteral("yearend.mdb"));
    double copying = 0, settling = 0;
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
        copying += seconds(t0, t1);
        settling += seconds(t2, t3);
        state.SetIterationTime(seconds(t2, t3));
    }
    QFile::remove(copy);
    state.counters["copy_s"] = copying / double(state.iterations());
    state.counters["yearend_s"] = settling / double(state.iterations());
    state.counters["yearend_per_copy"] = settling / copying;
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
