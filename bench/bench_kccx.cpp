// Opening the stock query on a large account set: from the window's activation to the filled grid
// (the goods query, the model, the footer sums, the first paint), against one aggregate scan of the
// stock ledger (select g_sn,sum(gl_sl) from jxc_goodslist group by g_sn) measured in the same iteration.
//
// The argument picks the engine: 0 the file set, 1 the same set migrated to a PostgreSQL server
// (JXC_PG_URL): open_s of the two side by side.
// JXC_BENCH_SCALE=0.05 runs on a small set (quick check); the default is the full set.
#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "gen_accountset.h"
#include "inventory/kccx.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <chrono>

namespace {

BenchSession* g_session = nullptr;
using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_KccxOpen_vs_LedgerScan(benchmark::State& state) {
    double scan = 0, open = 0;
    int rows = 0;
    const bool server = state.range(0) != 0;
    if (server && !g_session->hasServer()) {
        state.SkipWithError("no PostgreSQL server (JXC_PG_URL)");
        return;
    }
    destroyForms();  // the window's queries belong to the engine in use
    g_session->useServer(server);
    TF_Kccx* w = form<TF_Kccx>();
    w->show();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(QStringLiteral("select g_sn,sum(gl_sl) from jxc_goodslist group by g_sn"));
        q.open();
        const auto t1 = Clock::now();
        activateForm(w);
        w->cxGridView->view()->viewport()->grab();  // the first paint
        const auto t2 = Clock::now();
        rows = w->cxGridView->shownRecordCount();
        scan += seconds(t0, t1);
        open += seconds(t1, t2);
        state.SetIterationTime(seconds(t1, t2));
    }
    state.counters["goods"] = rows;
    state.counters["scan_s"] = scan / double(state.iterations());
    state.counters["open_s"] = open / double(state.iterations());
    state.counters["open_per_scan"] = open / scan;
}
BENCHMARK(BM_KccxOpen_vs_LedgerScan)->ArgName("server")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        BenchSession session;
        g_session = &session;
        benchmark::RunSpecifiedBenchmarks();
        destroyForms();
    }
    benchmark::Shutdown();
    return 0;
}
