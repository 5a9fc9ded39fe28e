// The grid and the workbook reader on large lists. Each benchmark reports its cost as a ratio to a
// baseline measured in the same iteration (opening the query the grid shows; inserting the rows the
// workbook holds), so the figures hold on a busy machine.
//   grid/open:    showing 100,000 rows (model, footer sums, first paint) against fetching them
//   grid/filter:  the quick filter over 100,000 rows against fetching them
//   workbook:     reading a 20,000-row .xlsx into tables against inserting the same rows
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/workbook.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <chrono>
#include <xlsxwriter.h>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// 100,000 rows, shared by both grid benchmarks.
constexpr int kRows = 100000;

// The static flag builds the table once per process. It lives in an in-memory database named
// "benchgrid", which persists while that connection stays open.
void makeTable() {
    static bool done = false;
    if (done) return;
    done = true;
    QSqlDatabase db = TF_DataModule::openSqlite(QStringLiteral("benchgrid"), QStringLiteral(":memory:"));
    QSqlQuery q(db);
    q.exec(QStringLiteral("create table t (id INTEGER PRIMARY KEY, g_sn TEXT, g_name TEXT, sl REAL, je REAL, note TEXT)"));
    // The recursive count yields i = 1..100,000. Row 42 gets code 00000042, quantity 42 % 17 = 8
    // and amount 52.5. Every fifth row is noted 退货, so the quick filter matches 20,000 rows.
    q.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                          "insert into t select i, printf('%08d', i), '商品' || i, i % 17, i * 1.25, "
                          "case when i % 5 = 0 then '退货' else '' end from n").arg(kRows));
}

// A fresh query and grid are built in each iteration. The baseline is the open alone; the grid
// time runs from setQuery to the first paint.
void BM_GridOpen_vs_QueryOpen(benchmark::State& state) {
    makeTable();
    double base = 0, grid = 0;
    for (auto _ : state) {
        DataQuery q(QStringLiteral("benchgrid"));
        q.setSql(QStringLiteral("select * from t"));
        const auto t0 = Clock::now();
        q.open();
        const auto t1 = Clock::now();
        DataGrid g;
        // A fixed size gives each iteration the same viewport to paint.
        g.resize(1000, 600);
        g.setQuery(&q);
        g.setColumns({{"g_sn", "商品编号"}, {"g_name", "商品名称"}, {"sl", "数量", GridFormat::Quantity},
                      {"je", "总金额", GridFormat::Money}, {"note", "备注"}});
        g.setSumColumns({"sl", "je"});
        g.show();
        g.view()->viewport()->grab();  // the first paint
        const auto t2 = Clock::now();
        base += seconds(t0, t1);
        grid += seconds(t1, t2);
        state.SetIterationTime(seconds(t1, t2));
    }
    state.counters["query_s"] = base / double(state.iterations());
    state.counters["grid_s"] = grid / double(state.iterations());
    state.counters["grid_per_query"] = grid / base;
}
BENCHMARK(BM_GridOpen_vs_QueryOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Query and grid are built once, outside the loop. Each round filters to the 20,000 退货 rows and
// clears the filter again, so every round starts from all 100,000 rows.
void BM_GridFilter_vs_QueryOpen(benchmark::State& state) {
    makeTable();
    double base = 0, filter = 0;
    DataQuery q(QStringLiteral("benchgrid"));
    q.setSql(QStringLiteral("select * from t"));
    q.open();
    DataGrid g;
    g.setQuery(&q);
    g.setSumColumns({"je"});
    for (auto _ : state) {
        // The probe is a second open of the same query, used only as the fetch baseline.
        DataQuery probe(QStringLiteral("benchgrid"));
        probe.setSql(QStringLiteral("select * from t"));
        const auto t0 = Clock::now();
        probe.open();
        const auto t1 = Clock::now();
        g.setFilterText(QStringLiteral("退货"));
        g.setFilterText(QString());
        const auto t2 = Clock::now();
        base += seconds(t0, t1);
        filter += seconds(t1, t2);
        state.SetIterationTime(seconds(t1, t2));
    }
    state.counters["filter_per_query"] = filter / base;
}
BENCHMARK(BM_GridFilter_vs_QueryOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The sheet has a header in row 0 and data in rows 1..20,000. The code is the number 20000000 + r
// (row 1 gives 20000001), and the cost is r × 0.5.
void BM_WorkbookLoad_vs_BareInsert(benchmark::State& state) {
    const int rows = 20000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("goods.xlsx"));
    {
        // The path is passed in the file system's encoding, as the C library expects.
        lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "商品");
        const char* caps[] = {"商品编号", "商品名称", "单位", "期初库存", "成本均价"};
        for (int c = 0; c < 5; ++c) worksheet_write_string(ws, 0, c, caps[c], nullptr);
        for (int r = 1; r <= rows; ++r) {
            worksheet_write_number(ws, r, 0, 20000000 + r, nullptr);
            worksheet_write_string(ws, r, 1, QStringLiteral("商品%1").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_string(ws, r, 2, "箱", nullptr);
            worksheet_write_number(ws, r, 3, r % 100, nullptr);
            worksheet_write_number(ws, r, 4, r * 0.5, nullptr);
        }
        workbook_close(wb);
    }
    double base = 0, load = 0;
    int n = 0;
    for (auto _ : state) {
        // A counter gives each iteration new connection names (benchwb1a, benchwb1b, …), so both
        // in-memory databases start empty.
        const QString name = QStringLiteral("benchwb%1").arg(++n);
        QSqlDatabase a = TF_DataModule::openSqlite(name + 'a', QStringLiteral(":memory:"));
        const auto t0 = Clock::now();
        a.transaction();
        {
            QSqlQuery q(a);
            // The baseline writes the same five values per row as text into a table named 商品$,
            // inside one transaction.
            q.exec(QStringLiteral("create table \"商品$\" (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT)"));
            q.prepare(QStringLiteral("insert into \"商品$\" values (?,?,?,?,?)"));
            for (int r = 1; r <= rows; ++r) {
                q.bindValue(0, QString::number(20000000 + r));
                q.bindValue(1, QStringLiteral("商品%1").arg(r));
                q.bindValue(2, QStringLiteral("箱"));
                q.bindValue(3, QString::number(r % 100));
                q.bindValue(4, QString::number(r * 0.5));
                q.exec();
            }
        }
        a.commit();
        const auto t1 = Clock::now();
        QSqlDatabase b = TF_DataModule::openSqlite(name + 'b', QStringLiteral(":memory:"));
        // Loaded into its own empty database, so the two timings do not share tables.
        loadWorkbookInto(path, b);
        const auto t2 = Clock::now();
        base += seconds(t0, t1);
        load += seconds(t1, t2);
        state.SetIterationTime(seconds(t1, t2));
        // The local handles are released before the connections are closed by name, so nothing
        // here still refers to them.
        a = b = QSqlDatabase();
        TF_DataModule::closeConnection(name + 'a');
        TF_DataModule::closeConnection(name + 'b');
    }
    state.counters["load_per_insert"] = load / base;
}
BENCHMARK(BM_WorkbookLoad_vs_BareInsert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used unless the caller has chosen one, so the grid can paint
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
