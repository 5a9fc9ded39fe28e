// The checks of an account set on a large set: what a login pays (the quick file check), what a login
// after a crash pays (the full file check and the books checker), against one scan of both ledgers
// (every row of the stock and partner ledgers fetched) measured in the same iteration.
//
// JXC_BENCH_SCALE=0.05 runs on a small set (quick check); the default is the full set.
#include "accountsets/sethealth.h"
#include "books/bookscheck.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "gen_accountset.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double ledgerScan() {
    const auto t0 = Clock::now();
    for (const char* sql : {"select g_sn,gl_kdrq,gl_flag,gl_sl,gl_zje,gl_kc,gl_kczje,gl_pjjj from jxc_goodslist",
                            "select k_ghskh,k_rq,k_yfje,k_sfje,k_ljje from jxc_ysyfk"}) {
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(QString::fromLatin1(sql));
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
    return seconds(t0, Clock::now());
}

void run(benchmark::State& state, const std::function<qsizetype()>& check) {
    double scan = 0, work = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        scan += ledgerScan();
        const auto t0 = Clock::now();
        found = check();
        const double s = seconds(t0, Clock::now());
        work += s;
        state.SetIterationTime(s);
    }
    state.counters["found"] = double(found);
    state.counters["scan_s"] = scan / double(state.iterations());
    state.counters["check_s"] = work / double(state.iterations());
    state.counters["check_per_scan"] = work / scan;
}

void BM_QuickFileCheck(benchmark::State& state) { run(state, [] { return fileDamage(false).size(); }); }
void BM_FullFileCheck(benchmark::State& state) { run(state, [] { return fileDamage(true).size(); }); }
void BM_BooksChecker(benchmark::State& state) { run(state, [] { return checkBooks().size(); }); }
BENCHMARK(BM_QuickFileCheck)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullFileCheck)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BooksChecker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
