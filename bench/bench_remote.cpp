// What a desk far from the server meets: the actions of a working day on a server set (the generated
// books, JXC_BENCH_SCALE small), every statement through a delay proxy that holds each chunk for half the
// round trip in each direction, at 0, 2 and 30 ms round trip. Each row is the action in the window's own
// words with the delay ("审核/采购入库20行/30ms").
//
// Counters: ms (wall clock of the action), round_trips (the waits for the server's answer the data layer
// counted in the action), wire_turns (the same seen by the proxy: how often the desk spoke again after
// the server answered; a check on the first).
//
// Needs a server: JXC_PG_URL (scripts/pgcluster.sh starts a throw-away one). The set is migrated to it
// once, through the proxy at no delay.
#include "accounts/accounts.h"
#include "books/docengine.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dataquery.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "core/serverdb.h"
#include "core/workstations.h"
#include "documents/docwindow.h"
#include "gen_accountset.h"
#include "mainwindow/entries.h"
#include "mainwindow/mainform.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_add.h"
#include "sales/spxs.h"
#include "security/login.h"
#include "statistics/jxc.h"
#include "statistics/ledgerlists.h"
#include "statistics/statwindow.h"
#include "support/delayproxy.h"
#include "support/fixtures.h"
#include "support/ledger_samples.h"
#include "schema/schema.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<DelayProxy> g_proxy;
std::unique_ptr<BenchSession> g_session;
ScriptedMessages g_msgs;
QDate g_last;
QPointer<QDialog> g_shown;
int g_serial = 0;

QString lastDate() { return dateText(g_last); }

// `count` goods of the set for a document's lines, a different slice each time.
QList<SampleLine> linesOf(int count, double price) {
    const QStringList& goods = g_session->set().normalGoods;
    QList<SampleLine> out;
    const int start = (g_serial++ * count) % qMax(1, int(goods.size()) - count);
    for (int i = 0; i < count; ++i) out.append({goods.at(start + i), 1, price});
    return out;
}

QString saveReceipt(int lines) {
    return saveSampleDocument(DocKindId::Cgjh, g_session->set().suppliers.at(0), lastDate(), linesOf(lines, 7));
}

// One row: `prepare` runs at no delay and is not counted; `act` is the action, timed and counted.
struct RemoteCase {
    std::function<void()> prepare;
    std::function<void()> act;
};

void runCase(benchmark::State& state, const RemoteCase& c, double rttMs) {
    double total = 0;
    qint64 trips = 0, turns = 0;
    for (auto _ : state) {
        g_proxy->setRoundTripMs(0);
        if (c.prepare) c.prepare();
        g_proxy->setRoundTripMs(rttMs);
        const qint64 t0 = serverRoundTrips(), w0 = g_proxy->turns();
        const auto start = Clock::now();
        c.act();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        trips = serverRoundTrips() - t0;
        turns = g_proxy->turns() - w0;
        total += s;
        state.SetIterationTime(s);
        g_proxy->setRoundTripMs(0);
        if (g_shown) g_shown->hide();
    }
    if (!g_msgs.shown.isEmpty() && g_msgs.shown.last().kind != QLatin1String("confirm"))
        std::fprintf(stderr, "the action said: %s\n", qPrintable(g_msgs.lastText()));
    g_msgs.clear();
    state.counters["ms"] = 1000 * total / double(state.iterations());
    state.counters["round_trips"] = double(trips);
    state.counters["wire_turns"] = double(turns);
}

// Logs in again through the login window: the set listed in the directory, the connection opened,
// the operators read, "确定" and what the main window does after it.
RemoteCase login() {
    return {[] {
                destroyForms();
                endSession();
                g_session->useServer(false);  // the desk starts with no connection to the server set
                G.LoggedIn.clear();
            },
            [] {
                auto* w = form<TF_Login>();
                activateForm(w);
                w->btnOKClick();
                if (G.LoggedIn != QLatin1String("1")) std::fprintf(stderr, "login refused: %s\n", qPrintable(g_msgs.lastText()));
            }};
}

RemoteCase entry(const QString& key) {
    return {[] { destroyForms(); }, [key] { openMainWindowEntry(key); }};
}

template <class T>
RemoteCase statMonth(const QString& key) {
    return {[key] {
                destroyForms();
                openMainWindowEntry(key);
                T* w = form<T>();
                w->tdate1->setDate(g_last.addMonths(-1).addDays(1));
                w->tdate2->setDate(g_last);
            },
            [] { form<T>()->btnSearch2Click(); }};
}

RemoteCase pickerSearch(const QString& typed) {
    return {[] {
                destroyForms();
                openMainWindowEntry(QStringLiteral("cgjh"));
            },
            [typed] {
                showForm<TF_Cgjh_Add>();
                auto* p = form<TF_Cgjh_Add>();
                p->tkey->setText(typed);
                p->tkeyChange();
            }};
}

// "保存" of a document whose lines are entered: the header, as the window saves it.
RemoteCase save(DocKindId kind, int lines) {
    auto pending = std::make_shared<std::pair<QString, double>>();
    return {[kind, lines, pending] {
                const double price = kind == DocKindId::Spxs ? 10 : 7;
                pending->first = addSampleLines(kind, lastDate(), linesOf(lines, price), &pending->second);
            },
            [kind, lines, pending] {
                const QString partner =
                    kind == DocKindId::Spxs ? g_session->set().normalCustomers.value(0) : g_session->set().suppliers.at(0);
                saveSampleHeader(kind, pending->first, partner, lastDate(), lines, pending->second);
            }};
}

RemoteCase audit(DocKindId kind, int lines) {
    auto djh = std::make_shared<QString>();
    return {[kind, lines, djh] {
                *djh = kind == DocKindId::Spxs
                           ? saveSampleDocument(kind, g_session->set().normalCustomers.value(0), lastDate(), linesOf(lines, 10))
                           : saveReceipt(lines);
            },
            [kind, djh] {
                const DocResult r = auditDocument(kind, *djh);
                if (!r.ok) std::fprintf(stderr, "audit refused: %s\n", qPrintable(r.message));
            }};
}

RemoteCase unaudit(int lines) {
    auto djh = std::make_shared<QString>();
    return {[lines, djh] {
                *djh = saveReceipt(lines);
                auditDocument(DocKindId::Cgjh, *djh);
            },
            [djh] {
                const DocResult r = unauditDocument(DocKindId::Cgjh, *djh);
                if (!r.ok) std::fprintf(stderr, "un-audit refused: %s\n", qPrintable(r.message));
            }};
}

// "审核数据" in the purchase window with `count` receipts pending (two lines each).
RemoteCase auditPending(int count) {
    return {[count] {
                destroyForms();
                for (int i = 0; i < count; ++i) saveReceipt(2);
                openMainWindowEntry(QStringLiteral("cgjh"));
                form<TF_Cgjh>()->cxPageControl1->setCurrentIndex(1);
            },
            [] { form<TF_Cgjh>()->btn_CheckClick(); }};
}

RemoteCase receipt() {
    return {{}, [] {
                const AccountSide& side = AccountSide::customer();
                addEntry(side, side.payment, {g_session->set().normalCustomers.value(0), lastDate(), 10, QString(), QString()});
            }};
}

// A long list: "ms" until the window's search returns with its first rows shown, "all_ms" until every row
// is in, "rows" the list's length. The rows ending in "/at_once" run the same search while the program's
// connection is inside a transaction (begun before the clock starts), where a list is read at once on that
// connection: what a server set did with every long list before they were read in the background. The
// rows ending in "/first" and "/open" read the window's select alone, with openProgressive() and open().
enum class ListRead { Window, AtOnce, First, Open };
struct ListCase {
    QString entry;  // the main window's entry
    std::function<void()> setUp;   // the window's period and view, at no delay
    std::function<void()> search;  // the window's search
    QString queryName;
};

ListCase salesDetailYear() {
    return {QStringLiteral("spxs"),
            [] {
                auto* w = form<TF_Spxs>();
                w->tdate1->setDate(g_last.addYears(-1).addDays(1));
                w->tdate2->setDate(g_last);
                w->rMxb->setChecked(true);
            },
            [] { form<TF_Spxs>()->btnSearch3Click(); }, QStringLiteral("Q_GoodsList")};
}

ListCase stockDetailAllTime() {
    return {QStringLiteral("jxcmx"),
            [] {
                auto* w = form<TF_Jxcmx>();
                w->tdate1->setDate(QDate(2000, 1, 1));
                w->tdate2->setDate(g_last);
            },
            [] { form<TF_Jxcmx>()->btnSearch2Click(); }, QStringLiteral("Q_Jxcmx")};
}

void runList(benchmark::State& state, const ListCase& c, double rttMs, ListRead how) {
    double first = 0, all = 0;
    qint64 trips = 0, rows = 0;
    for (auto _ : state) {
        g_proxy->setRoundTripMs(0);
        destroyForms();
        openMainWindowEntry(c.entry);
        c.setUp();
        c.search();  // the select as the window makes it
        DataQuery* q = F_DataModule->query(c.queryName);
        q->fetchAll();
        const QString sql = q->sql();
        const QVariantMap params = q->params();
        q->close();
        DataQuery eagerQuery(QStringLiteral("ADOConn"));
        eagerQuery.setSql(sql);
        eagerQuery.setParams(params);
        std::optional<DbTransaction> held;
        if (how == ListRead::AtOnce) held.emplace();
        g_proxy->setRoundTripMs(rttMs);
        const qint64 t0 = serverRoundTrips();
        const auto start = Clock::now();
        if (how == ListRead::Open) eagerQuery.open();
        else if (how == ListRead::First) eagerQuery.openProgressive();
        else c.search();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        trips = serverRoundTrips() - t0;
        DataQuery* shown = how == ListRead::Window || how == ListRead::AtOnce ? q : &eagerQuery;
        while (shown->isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);  // idle as the desk is
        all += std::chrono::duration<double>(Clock::now() - start).count();
        held.reset();
        rows = shown->recordCount();
        first += s;
        state.SetIterationTime(s);
        g_proxy->setRoundTripMs(0);
        if (g_shown) g_shown->hide();
    }
    if (!g_msgs.shown.isEmpty() && g_msgs.shown.last().kind != QLatin1String("confirm"))
        std::fprintf(stderr, "the list said: %s\n", qPrintable(g_msgs.lastText()));
    g_msgs.clear();
    state.counters["ms"] = 1000 * first / double(state.iterations());
    state.counters["all_ms"] = 1000 * all / double(state.iterations());
    state.counters["round_trips"] = double(trips);
    state.counters["rows"] = double(rows);
}

void registerAll() {
    const QList<std::pair<QString, RemoteCase>> cases = {
        {QStringLiteral("登录"), login()},
        {QStringLiteral("采购入库"), entry(QStringLiteral("cgjh"))},
        {QStringLiteral("商品销售"), entry(QStringLiteral("spxs"))},
        {QStringLiteral("选择商品/搜索"), pickerSearch(QStringLiteral("商品12"))},
        {QStringLiteral("库存查询"), entry(QStringLiteral("kccx"))},
        {QStringLiteral("入库统计表/一月"), statMonth<TF_Rktj>(QStringLiteral("rktj"))},
        {QStringLiteral("进销存汇总表/一月"), statMonth<TF_Jxchz>(QStringLiteral("jxchz"))},
        {QStringLiteral("保存/采购入库20行"), save(DocKindId::Cgjh, 20)},
        {QStringLiteral("审核/采购入库20行"), audit(DocKindId::Cgjh, 20)},
        {QStringLiteral("保存/商品销售20行"), save(DocKindId::Spxs, 20)},
        {QStringLiteral("审核/商品销售20行"), audit(DocKindId::Spxs, 20)},
        {QStringLiteral("审核数据/10张待审核"), auditPending(10)},
        {QStringLiteral("取消审核/采购入库20行"), unaudit(20)},
        {QStringLiteral("收款登记"), receipt()},
    };
    for (const double rtt : {0.0, 2.0, 30.0})
        for (const auto& [name, c] : cases)
            benchmark::RegisterBenchmark(QStringLiteral("%1/%2ms").arg(name).arg(rtt).toStdString().c_str(),
                                         [c, rtt](benchmark::State& s) { runCase(s, c, rtt); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(2);
    const QList<std::pair<QString, ListCase>> lists = {
        {QStringLiteral("商品销售明细表/一年"), salesDetailYear()},
        {QStringLiteral("进销存明细表/全部"), stockDetailAllTime()},
    };
    for (const double rtt : {0.0, 30.0})
        for (const auto& [name, c] : lists)
            for (const auto& [how, suffix] : {std::pair{ListRead::Window, ""}, {ListRead::AtOnce, "/at_once"}, {ListRead::First, "/first"},
                                             {ListRead::Open, "/open"}})
                benchmark::RegisterBenchmark(
                    QStringLiteral("%1/%2ms%3").arg(name).arg(rtt).arg(QLatin1String(suffix)).toStdString().c_str(),
                    [c, rtt, how = how](benchmark::State& s) { runList(s, c, rtt, how); })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("JXC_BENCH_SCALE")) qputenv("JXC_BENCH_SCALE", "0.02");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.contains(QLatin1String("propagateSizeHints"))) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString url = qEnvironmentVariable("JXC_PG_URL");
    if (url.isEmpty()) {
        std::fprintf(stderr, "bench_remote needs a server: JXC_PG_URL (scripts/pgcluster.sh starts one)\n");
        return 77;
    }
    // Every connection of the run goes through the proxy: the server's URL names the proxy's port.
    const ServerTarget server = ServerTarget::fromUrl(url);
    g_proxy = std::make_unique<DelayProxy>(server.host, server.port);
    ServerTarget viaProxy = server;
    viaProxy.port = g_proxy->port();
    qputenv("JXC_PG_URL", QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
                              .arg(viaProxy.user).arg(viaProxy.port).arg(viaProxy.database).toUtf8());
    setMessageSeam(&g_msgs);
    g_session = std::make_unique<BenchSession>();
    if (!g_session->hasServer()) return 1;
    g_session->useServer(true);
    g_last = QDate::fromString(g_session->set().lastDate, QStringLiteral("yyyy-MM-dd"));
    AppClock::setNow([] { return QDateTime(g_last, QTime(17, 0)); });
    // The login window lists the server set; the main window is there to be logged in to.
    {
        const ServerTarget t = ServerTarget::fromUrl(F_DataModule->currentDbFile());
        connectZtDb();
        if (getZtSqlValue(QStringLiteral("select count(*) from sqlite_master where name='jxc_xtzt'")) == QLatin1String("0"))
            createDirectoryTables();
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConnZT")));
        q.prepare(QStringLiteral("update jxc_xtzt set zt_dbname=?,zt_kind='server',zt_host=?,zt_port=?,zt_db=?,zt_user=?"));
        for (const QVariant& v : QVariantList{F_DataModule->currentDbFile(), t.host, t.port, t.database, t.user}) q.addBindValue(v);
        if (!q.exec()) std::fprintf(stderr, "directory: %s\n", qPrintable(q.lastError().text()));
        closeZtDb();
    }
    setWorkstationName(QStringLiteral("分店"));
    auto main = std::make_unique<TF_MainForm>();
    setShowFormHook([](QDialog* w) {
        g_shown = w;
        w->show();
        return int(QDialog::Rejected);
    });
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroyForms();
    main.reset();
    endSession();
    g_session.reset();
    setMessageSeam(nullptr);
    g_proxy.reset();
    return 0;
}
