// The purchase-sales-stock summary on the large account set, against one aggregate scan of the whole
// ledger measured in the same iteration (select g_sn,sum(gl_sl),sum(gl_zje) ... group by g_sn).
//   all time / one month: "统计本期" unchecked, every goods item, from the query button until the
//   result is open in the window (grid and chart included); "statement" the summary's select alone.
// A month's openings come from the month-end balances of the month before: made once, by the month's
// first report (FirstReport: forgotten before each iteration, so each pays for making them), and read
// by every later one (the other one-month rows: made before the timing).
// The argument picks the engine: 0 the file set, 1 the same set migrated to a PostgreSQL server
// (JXC_PG_URL): summary_ms of the two side by side.
// goods_rows_ms: the floor of any statement giving the summary's rows, every goods item's row and as many
// columns read from the goods table alone.
// JXC_BENCH_SCALE=0.05 runs on a small set; the default is the full set.
#include "books/monthbalances.h"
#include "core/datamodule.h"
#include "core/dataquery.h"
#include "core/docui.h"
#include "core/forms.h"
#include "gen_accountset.h"
#include "statistics/jxc.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::unique_ptr<BenchSession> g_session;

double aggregateScan() {
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(QStringLiteral("select g_sn,sum(gl_sl),sum(gl_zje) from jxc_goodslist group by g_sn"));
    const auto t0 = Clock::now();
    q.open();
    return seconds(t0, Clock::now());
}

// The floor of any statement that gives the summary's rows: the same number of goods rows and columns read
// from the goods table alone (no ledger).
double goodsRowsAlone() {
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(QStringLiteral("select b.g_sn,b.g_name,b.dw_name,b.gg_name,b.color_name,c.gc_name,b.g_kc as gl_kc,b.g_hyj as gl_kczje,"
                            "b.g_kc as rksl,b.g_hyj as rkzje,b.g_kc as cksl,b.g_hyj as ckzje,b.g_kc as glkc,b.g_hyj as glkczje "
                            "from jxc_goods b join jxc_goodsclass c on c.gc_sn=b.gc_sn where b.g_sn<>'00000000' order by b.g_sn"));
    const auto t0 = Clock::now();
    q.open();
    return seconds(t0, Clock::now());
}

void forgetMonths() {
    DbTransaction tx;
    clearMonthBalances();
    tx.commit();
}

void run(benchmark::State& state, bool allTime, bool window, bool firstReport = false) {
    if (!g_session) g_session = std::make_unique<BenchSession>();
    const bool server = state.range(0) != 0;
    if (server && !g_session->hasServer()) {
        state.SkipWithError("no PostgreSQL server (JXC_PG_URL)");
        return;
    }
    destroyForms();  // the window's queries belong to the engine in use
    g_session->useServer(server);
    const QDate last = QDate::fromString(g_session->set().lastDate, QStringLiteral("yyyy-MM-dd"));
    TF_Jxchz* w = form<TF_Jxchz>();
    activateForm(w);
    w->chkBq->blockSignals(true);
    w->chkBq->setChecked(false);
    w->chkBq->blockSignals(false);
    w->tdate1->setDate(allTime ? periodDates(7, last).first : QDate(last.year(), last.month(), 1));
    w->tdate2->setDate(last);
    double base = 0, summary = 0;
    int rows = 0;
    if (!firstReport) prepareOpeningMonth(w->filter().d1);
    double rowsAlone = 0;
    for (auto _ : state) {
        base += aggregateScan();
        rowsAlone += goodsRowsAlone();
        if (firstReport) forgetMonths();
        JxcFilter f = w->filter();
        if (!window) {
            f.openingMonth = prepareOpeningMonth(f.d1);
            f.closingFromGoods = ledgerEndsBy(f.d2);
        }
        const auto t0 = Clock::now();
        if (window) {
            w->btnSearch2Click();
            rows = F_DataModule->query(QStringLiteral("Q_Jxchz"))->recordCount();
        } else {
            QVariantMap params;
            DataQuery q(QStringLiteral("ADOConn"));
            q.setSql(jxcSummarySql(f, params));
            q.setParams(params);
            q.open();
            rows = q.recordCount();
        }
        const double t = seconds(t0, Clock::now());
        summary += t;
        state.SetIterationTime(t);
    }
    state.counters["scan_ms"] = 1000 * base / double(state.iterations());
    state.counters["summary_ms"] = 1000 * summary / double(state.iterations());
    state.counters["summary_per_scan"] = summary / base;
    state.counters["goods_rows_ms"] = 1000 * rowsAlone / double(state.iterations());
    state.counters["goods"] = rows;
}

void BM_Summary_AllTime(benchmark::State& s) { run(s, true, true); }
void BM_Summary_OneMonth(benchmark::State& s) { run(s, false, true); }
void BM_Summary_OneMonth_FirstReport(benchmark::State& s) { run(s, false, true, true); }
void BM_SummaryStatement_AllTime(benchmark::State& s) { run(s, true, false); }
void BM_SummaryStatement_OneMonth(benchmark::State& s) { run(s, false, false); }
BENCHMARK(BM_Summary_AllTime)->ArgName("server")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Summary_OneMonth)->ArgName("server")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Summary_OneMonth_FirstReport)->ArgName("server")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SummaryStatement_AllTime)->ArgName("server")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SummaryStatement_OneMonth)->ArgName("server")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroyForms();
    g_session.reset();
    return 0;
}
