// The windows a person opens in a working day, on the full set: from the main-window entry (or the button
// the person presses: the query, the tab, the search typed) to the first paint of the filled window,
// against the bare select of the rows its grid shows (the grid's own statement and parameters, run again
// and fetched to the end) measured in the same iteration.
//
// Counters: open_ms, select_ms, open/select (wall clock), and open_cpu_ms, select_cpu_ms (this process's
// CPU time, which a loaded machine inflates far less than the wall clock). rows: the rows the grid shows.
// full_ms: until the last row of a list read in the background is in (open_ms for the other windows).
// open_cpu_ms counts the background reader's processor time too.
// JXC_BENCH_SCALE=0.05 runs on a small set; JXC_BENCH_NOSTAT=1 drops the planner's statistics first
// (what a set made before the program kept them plans with).
#include "books/monthbalances.h"
#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/dataquery.h"
#include "core/docui.h"
#include "core/forms.h"
#include "documents/docwindow.h"
#include "documents/linedialogs.h"
#include "accounts/accounts_forms.h"
#include "gen_accountset.h"
#include "mainwindow/entries.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_add.h"
#include "sales/spxs.h"
#include "statistics/jxc.h"
#include "statistics/ledgerlist.h"
#include "statistics/ledgerlists.h"
#include "statistics/statwindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::unique_ptr<BenchSession> g_session;
QDate g_last;
QPointer<QDialog> g_shown;  // the window the last entry opened

struct Period {
    const char* name;
    QDate from, to;
};
QList<Period> periods() {
    return {{"最近一月", periodDates(4, g_last).first, g_last},
            {"一年", g_last.addYears(-1).addDays(1), g_last},
            {"所有时间", periodDates(7, g_last).first, g_last}};
}

// The grid a window shows its rows in: the visible one holding the most rows.
DataGrid* shownGrid(QWidget* w) {
    DataGrid* best = nullptr;
    for (DataGrid* g : w->findChildren<DataGrid*>()) {
        if (!g->isVisible() || !g->query()) continue;
        if (!best || g->query()->recordCount() > best->query()->recordCount()) best = g;
    }
    return best;
}

// Selects, in a partner picker grid, the row holding `code` in any column.
bool pickRow(DataGrid* picker, const QString& code) {
    DataQuery* q = picker ? picker->query() : nullptr;
    if (!q) return false;
    for (int r = 0; r < q->recordCount(); ++r)
        for (int c = 0; c < q->fieldCount(); ++c)
            if (q->valueAt(r, c).toString() == code) return picker->selectRow(r);
    return false;
}

// Every pending document a busy desk leaves: copies of the newest `count` documents of a kind, unaudited.
void addPendingDocuments(const QString& head, const QString& lines, const QString& status, int count) {
    auto columnsOf = [](const QString& table) {
        QStringList cols;
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(QStringLiteral("select name from pragma_table_info('%1') where name<>'id'").arg(table));
        q.open();
        for (q.first(); !q.eof(); q.next()) cols << q.asString(QStringLiteral("name"));
        return cols;
    };
    DbTransaction tx;
    execSql(QStringLiteral("create temp table pick as select gl_djh from %1 order by id desc limit %2").arg(head).arg(count));
    for (const QString& table : {head, lines}) {
        QStringList cols = columnsOf(table), values;
        for (const QString& c : cols)
            values << (c == QLatin1String("gl_djh") ? QStringLiteral("gl_djh||'W'")
                       : c == status               ? QStringLiteral("0")
                                                   : c);
        execSql(QStringLiteral("insert into %1 (%2) select %3 from %1 where gl_djh in (select gl_djh from pick)")
                    .arg(table, cols.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
    }
    execSql(QStringLiteral("drop table pick"));
    tx.commit();
}

void ensureSession() {
    if (g_session) return;
    g_session = std::make_unique<BenchSession>();
    g_last = QDate::fromString(g_session->set().lastDate, QStringLiteral("yyyy-MM-dd"));
    AppClock::setNow([] { return QDateTime(g_last, QTime(17, 0)); });
    // Windows shown by the main-window entries stay open, not modal, so that the benchmark goes on.
    setShowFormHook([](QDialog* w) {
        g_shown = w;
        w->show();
        return int(QDialog::Rejected);
    });
    addPendingDocuments(QStringLiteral("jxc_jhd"), QStringLiteral("jxc_jhsp"), QStringLiteral("j_status"), 200);
    addPendingDocuments(QStringLiteral("jxc_lsxsd"), QStringLiteral("jxc_lsxssp"), QStringLiteral("ls_status"), 200);
    if (qEnvironmentVariableIntValue("JXC_BENCH_NOSTAT")) {
        execSql(QStringLiteral("drop table if exists sqlite_stat1"));
        connectDb(QStringLiteral("jxc.mdb"));  // the planner forgets what it had read
    }
}

// One row of the table: `prepare` is untimed (opens the window, sets the filter), `act` is what the person
// does and is timed up to the first paint of `window()`.
struct WindowCase {
    std::function<void()> prepare;
    std::function<void()> act;
    std::function<QWidget*()> window;
};

void runCase(benchmark::State& state, const WindowCase& c) {
    ensureSession();
    double open = 0, openCpu = 0, select = 0, selectCpu = 0, full = 0;
    int rows = 0;
    for (auto _ : state) {
        destroyForms();
        if (c.prepare) c.prepare();
        const auto t0 = Clock::now();
        const double c0 = cpuSeconds();
        c.act();
        QWidget* w = c.window();
        w->grab();  // the first paint
        const double o = seconds(t0, Clock::now());
        open += o;
        openCpu += cpuSeconds() - c0;
        state.SetIterationTime(o);
        // A long list goes on reading in the background after its first paint: until its last row.
        for (DataGrid* lg : w->findChildren<DataGrid*>())
            if (lg->query()) lg->query()->fetchAll();
        full += seconds(t0, Clock::now());
        DataGrid* g = shownGrid(w);
        rows = g ? g->shownRecordCount() : 0;
        if (g) {
            DataQuery bare(g->query()->connectionName());
            bare.setSql(g->query()->sql());
            bare.setParams(g->query()->params());
            const auto t1 = Clock::now();
            const double c1 = cpuSeconds();
            bare.open();
            select += seconds(t1, Clock::now());
            selectCpu += cpuSeconds() - c1;
        }
        w->hide();
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = 1000 * open / n;
    state.counters["select_ms"] = 1000 * select / n;
    state.counters["open/select"] = select > 0 ? open / select : 0;
    state.counters["full_ms"] = 1000 * full / n;
    state.counters["open_cpu_ms"] = 1000 * openCpu / n;
    state.counters["select_cpu_ms"] = 1000 * selectCpu / n;
    state.counters["rows"] = rows;
}

QWidget* shown() { return g_shown.data(); }

template <class T>
QWidget* window() {
    return form<T>();
}

// A window opened from its main-window entry.
WindowCase entry(const QString& key, std::function<QWidget*()> shown) {
    return {{}, [key] { openMainWindowEntry(key); }, std::move(shown)};
}

// A statistics window's query over a period (the window opened first, untimed).
template <class T>
WindowCase statQuery(const QString& key, const Period& p, const QString& partner = QString()) {
    return {[key, p, partner] {
                openMainWindowEntry(key);
                T* w = form<T>();
                w->tdate1->setDate(p.from);
                w->tdate2->setDate(p.to);
                // The month's first report made its month-end balances (bench_statistics times that).
                if constexpr (std::is_same_v<T, TF_Jxchz>) prepareOpeningMonth(w->filter().d1);
                if (!partner.isEmpty()) {
                    if constexpr (std::is_base_of_v<LedgerListWindow, T>) {
                        w->btnGhsSeleClick();
                        pickRow(w->cxGridGhsView, partner);
                    }
                }
            },
            [partner] {
                T* w = form<T>();
                if constexpr (std::is_base_of_v<LedgerListWindow, T>) {
                    if (!partner.isEmpty()) return w->btnGhsOKClick();
                }
                w->btnSearch2Click();
            },
            [] { return window<T>(); }};
}

// A document window's tab 3 over a period, in one of its three views.
template <class T>
WindowCase auditedQuery(const QString& key, const Period& p, int view) {
    return {[key, p, view] {
                openMainWindowEntry(key);
                T* w = form<T>();
                w->cxPageControl1->setCurrentIndex(2);
                w->tdate1->setDate(p.from);
                w->tdate2->setDate(p.to);
                QRadioButton* r = view == 0 ? w->rDjb : view == 1 ? w->rHzb : w->rMxb;
                r->setChecked(true);
                // choosing the view queries it already; the person then presses 查询
                if (view == 0) w->rDjbClick();
                else if (view == 1) w->rHzbClick();
                else w->rMxbClick();
            },
            [] { form<T>()->btnSearch3Click(); },
            [] { return window<T>(); }};
}

template <class T>
WindowCase pendingTab(const QString& key) {
    return {[key] { openMainWindowEntry(key); }, [] { form<T>()->cxPageControl1->setCurrentIndex(1); },
            [] { return window<T>(); }};
}

// The goods picker of a purchase with a search typed.
WindowCase pickerSearch(const QString& typed) {
    return {[] {
                openMainWindowEntry(QStringLiteral("cgjh"));
                showForm<TF_Cgjh_Add>();
            },
            [typed] {
                auto* p = form<TF_Cgjh_Add>();
                p->tkey->setText(typed);
                p->tkeyChange();
            },
            [] { return window<TF_Cgjh_Add>(); }};
}

// The receivables of a busy customer over a year.
WindowCase receivables(const Period& p, const QString& customer) {
    return {[p, customer] {
                openMainWindowEntry(QStringLiteral("yskgl"));
                auto* w = qobject_cast<AccountReportForm*>(shown());
                w->tdate11->setDate(p.from);
                w->tdate12->setDate(p.to);
                w->btnPartnerSeleClick();
                pickRow(w->pickerGrid, customer);
            },
            [] { qobject_cast<AccountReportForm*>(shown())->btnPickerOKClick(); },
            [] { return shown(); }};
}

void registerAll() {
    auto add = [](const QString& name, WindowCase c) {
        benchmark::RegisterBenchmark(name.toStdString().c_str(), [c](benchmark::State& s) { runCase(s, c); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    };
    // Lists of master data and the stock.
    add(QStringLiteral("商品信息管理"), entry(QStringLiteral("spxxgl"), [] { return shown(); }));
    add(QStringLiteral("供货商信息"), entry(QStringLiteral("ghsgl"), [] { return shown(); }));
    add(QStringLiteral("客户信息"), entry(QStringLiteral("khgl"), [] { return shown(); }));
    add(QStringLiteral("库存查询"), entry(QStringLiteral("kccx"), [] { return shown(); }));
    add(QStringLiteral("库存报警"), entry(QStringLiteral("kcbj"), [] { return shown(); }));
    // The document windows: tab 1 on opening, tab 2 with 200 pending documents, tab 3's three views.
    add(QStringLiteral("采购入库/录入"), entry(QStringLiteral("cgjh"), [] { return window<TF_Cgjh>(); }));
    add(QStringLiteral("商品销售/录入"), entry(QStringLiteral("spxs"), [] { return window<TF_Spxs>(); }));
    add(QStringLiteral("采购入库/待审核(200)"), pendingTab<TF_Cgjh>(QStringLiteral("cgjh")));
    add(QStringLiteral("商品销售/待审核(200)"), pendingTab<TF_Spxs>(QStringLiteral("spxs")));
    const char* views[] = {"单据表", "汇总表", "明细表"};
    for (const Period& p : periods().mid(0, 2))
        for (int v = 0; v < 3; ++v) {
            add(QStringLiteral("采购入库/%1/%2").arg(QString::fromUtf8(views[v]), QString::fromUtf8(p.name)),
                auditedQuery<TF_Cgjh>(QStringLiteral("cgjh"), p, v));
            add(QStringLiteral("商品销售/%1/%2").arg(QString::fromUtf8(views[v]), QString::fromUtf8(p.name)),
                auditedQuery<TF_Spxs>(QStringLiteral("spxs"), p, v));
        }
    // The statistics lists over a month and a year; the summary and detail over all time too.
    for (const Period& p : periods()) {
        const QString period = QString::fromUtf8(p.name);
        const bool allTime = period == QStringLiteral("所有时间");
        if (!allTime) {
            add(QStringLiteral("入库统计表/") + period, statQuery<TF_Rktj>(QStringLiteral("rktj"), p));
            add(QStringLiteral("退货统计表/") + period, statQuery<TF_Rkthtj>(QStringLiteral("rkthtj"), p));
            add(QStringLiteral("出库统计表/") + period, statQuery<TF_Cktj>(QStringLiteral("cktj"), p));
            add(QStringLiteral("退库统计表/") + period, statQuery<TF_Cktktj>(QStringLiteral("cktktj"), p));
            add(QStringLiteral("收货对帐单/") + period, statQuery<TF_Shdzd>(QStringLiteral("shdzd"), p));
            add(QStringLiteral("发货对帐单/") + period, statQuery<TF_Fhdzd>(QStringLiteral("fhdzd"), p));
            add(QStringLiteral("销售毛利统计表/") + period, statQuery<TF_Xsmltj>(QStringLiteral("xsmltj"), p));
        }
        add(QStringLiteral("进销存汇总表/") + period, statQuery<TF_Jxchz>(QStringLiteral("jxchz"), p));
        add(QStringLiteral("进销存明细表/") + period, statQuery<TF_Jxcmx>(QStringLiteral("jxcmx"), p));
    }
    // One busy customer over a year: the statement of account and the receivables.
    const Period year = periods().at(1);
    const QString busy = g_session ? g_session->set().hotCustomers.value(0) : QString();
    add(QStringLiteral("发货对帐单/忙客户/一年"), statQuery<TF_Fhdzd>(QStringLiteral("fhdzd"), year, busy));
    add(QStringLiteral("应收款管理/忙客户/一年"), receivables(year, busy));
    // The goods picker with a search typed: pinyin initials, part of a name, a code.
    add(QStringLiteral("选择商品/拼音首字母"), pickerSearch(QStringLiteral("SP123")));
    add(QStringLiteral("选择商品/名称一部分"), pickerSearch(QStringLiteral("商品1234")));
    add(QStringLiteral("选择商品/编号"), pickerSearch(QStringLiteral("20012345")));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.contains(QLatin1String("propagateSizeHints"))) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ensureSession();
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroyForms();
    g_session.reset();
    return 0;
}
