// The cost of auditing and un-auditing a backdated 20-line purchase receipt on a large account set,
// through the document engine (the same call the purchase window makes), against the bare insert of
// the rows that audit writes: one stock-ledger row per line and the supplier's account row, in one
// committed transaction. Every iteration measures its own baseline, so the ratio holds on a busy machine.
//
// The last argument picks the engine: 0 the file set, 1 the same set migrated to a PostgreSQL server
// (JXC_PG_URL; scripts/pgcluster.sh starts a throw-away one): audit/bare of each engine side by side.
// JXC_BENCH_SCALE=0.05 runs on a small set (quick check); the default is the full set.
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "books/docengine.h"
#include "core/helpers.h"
#include "core/sqlrun.h"
#include "core/workstations.h"
#include "gen_accountset.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

BenchSetInfo g_set;
BenchSession* g_session = nullptr;
std::mt19937 g_rng(11);
int g_serial = 0;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Receipt {
    QString djh, date, supplier;
    QStringList goods;
};

// A saved (unaudited) receipt dated `daysBack` days before the set's last document, its lines spread
// over the goods as the set spreads them (a share on the few busy goods with long ledgers), or with
// `busy` false over the ordinary goods only.
Receipt saveReceipt(int daysBack, int lines, bool busy) {
    Receipt r;
    r.date = dateText(QDate::fromString(g_set.lastDate, QStringLiteral("yyyy-MM-dd")).addDays(-daysBack));
    r.djh = QStringLiteral("CJ") + r.date.mid(2, 2) + r.date.mid(5, 2) + r.date.mid(8, 2) +
            QString::number(80000 + (++g_serial % 9999)) + QStringLiteral("000");
    r.supplier = g_set.suppliers.at(std::uniform_int_distribution<int>(0, int(g_set.suppliers.size()) - 1)(g_rng));
    std::uniform_real_distribution<double> u(0, 1);
    while (r.goods.size() < lines) {
        const QStringList& from = ((busy && u(g_rng) < 0.2) || g_set.normalGoods.isEmpty()) ? g_set.hotGoods : g_set.normalGoods;
        const QString g = from.at(std::uniform_int_distribution<int>(0, int(from.size()) - 1)(g_rng));
        if (!r.goods.contains(g)) r.goods << g;
    }
    DbTransaction tx;
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,j_status,"
                           "j_checker,j_chkrq,j_yhje,j_th,j_jsfs) values (:n,:s,'',:d,:t,0,'','',:a,0,'','',0,0,1)"),
            {{"n", r.djh}, {"s", r.supplier}, {"d", r.date}, {"t", 70.0 * lines}, {"a", G.CurrentAdmin}});
    for (const QString& g : r.goods)
        execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) "
                               "values (:n,7,10,70,:g,:a,'')"),
                {{"n", r.djh}, {"g", g}, {"a", G.CurrentAdmin}});
    tx.commit();
    return r;
}

void dropReceipt(const Receipt& r) {
    DbTransaction tx;
    execSql(QStringLiteral("delete from jxc_jhsp where gl_djh=:n"), {{"n", r.djh}});
    execSql(QStringLiteral("delete from jxc_jhd where gl_djh=:n"), {{"n", r.djh}});
    tx.commit();
}

// The rows the audit writes, inserted as they are and nothing else, committed; then removed again.
// With `least`, also what any audit that stores running balances per row must write besides: every later
// ledger row of each line's goods and every later account row of the supplier shifted by the receipt's
// own movement (one statement per goods and one for the supplier), and each goods' stock and the
// supplier's balance; undone again afterwards.
double timeBareInsert(const Receipt& r, bool least = false) {
    SqlRun run;
    SqlStmt goodsShift = run.prepare(
        "update jxc_goodslist set gl_sqsl=gl_sqsl+?1,gl_kc=gl_kc+?1,gl_sqje=gl_sqje+?2,gl_kczje=gl_kczje+?2 "
        "where g_sn=?3 and gl_kdrq>?4");
    SqlStmt stock = run.prepare("update jxc_goods set g_kc=g_kc+?1,g_hyj=g_hyj+?2 where g_sn=?3");
    SqlStmt accountShift = run.prepare("update jxc_ysyfk set k_ljje=k_ljje+?1 where k_ghskh=?2 and k_type='ghs' and k_rq>?3");
    SqlStmt balance = run.prepare("update jxc_ghsxx set ghs_lwje=ghs_lwje+?1 where ghs_sn=?2");
    const auto shift = [&](double sign) {
        for (const QString& g : r.goods) {
            goodsShift.bind(sign * 10, sign * 70, g, r.date);
            goodsShift.exec();
            stock.bind(sign * 10, sign * 70, g);
            stock.exec();
        }
        accountShift.bind(sign * 1400, r.supplier, r.date);
        accountShift.exec();
        balance.bind(sign * 1400, r.supplier);
        balance.exec();
    };
    const auto t0 = Clock::now();
    {
        DbTransaction tx;
        // Each row with the next id, as every insert into the ledgers gives it.
        SqlStmt ins = run.prepare(
            "insert into jxc_goodslist (id,gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,a_name,"
            "ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,"
            "gl_chkrq,gl_sqsl,gl_sqje,t_ph) values ((select max(id)+1 from jxc_goodslist),'cj',?,?,?,'商品','SP','个',7,10,"
            "70,0,'admin',?,'供货商','','',10,'',0,'',0,0,0,'admin',?,0,0,'')");
        for (const QString& g : r.goods) {
            ins.bind(r.djh, r.date, g, r.supplier, r.date);
            ins.exec();
        }
        SqlStmt acc = run.prepare(
            "insert into jxc_ysyfk (id,gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,k_djlx,k_djtxt,"
            "k_note,u_sn,a_name,k_ghskh) values ((select max(id)+1 from jxc_ysyfk),?,?,'',1400,0,0,0,0,1,'ghs','CJ',"
            "'采购进货单','','','admin',?)");
        acc.bind(r.djh, r.date, r.supplier);
        acc.exec();
        if (least) shift(1);
        tx.commit();
    }
    const auto t1 = Clock::now();
    DbTransaction tx;
    if (least) shift(-1);
    execSql(QStringLiteral("delete from jxc_goodslist where gl_djh=:n"), {{"n", r.djh}});
    execSql(QStringLiteral("delete from jxc_ysyfk where gl_djh=:n"), {{"n", r.djh}});
    tx.commit();
    return seconds(t0, t1);
}

double timeAudit(const Receipt& r) {
    const auto t0 = Clock::now();
    const DocResult res = auditDocument(DocKindId::Cgjh, r.djh);
    const auto t1 = Clock::now();
    if (!res.ok) std::fprintf(stderr, "audit refused: %s\n", qPrintable(res.message));
    return seconds(t0, t1);
}

double timeUnaudit(const Receipt& r) {
    const auto t0 = Clock::now();
    const DocResult res = unauditDocument(DocKindId::Cgjh, r.djh);
    const auto t1 = Clock::now();
    if (!res.ok) std::fprintf(stderr, "un-audit refused: %s\n", qPrintable(res.message));
    return seconds(t0, t1);
}

// Args: days back, lines, busy (1: goods as the set spreads them; 0: ordinary goods only), server.
void BM_PurchaseAudit_vs_BareInsert(benchmark::State& state) {
    const int daysBack = int(state.range(0)), lines = int(state.range(1));
    const bool busy = state.range(2) != 0;
    const bool server = state.range(3) != 0;
    if (server && !g_session->hasServer()) {
        state.SkipWithError("no PostgreSQL server (JXC_PG_URL)");
        return;
    }
    g_session->useServer(server);
    double bare = 0, least = 0, audit = 0, unaudit = 0, settings = 0;
    for (auto _ : state) {
        // What each operator action adds on a server: the look whether another desk saved the settings.
        const auto s0 = Clock::now();
        benchmark::DoNotOptimize(sharedSettingsMark());
        settings += seconds(s0, Clock::now());
        const Receipt r = saveReceipt(daysBack, lines, busy);
        bare += timeBareInsert(r);
        least += timeBareInsert(r, true);
        const double a = timeAudit(r);
        audit += a;
        unaudit += timeUnaudit(r);
        dropReceipt(r);
        state.SetIterationTime(a);
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = 1000 * bare / n;
    state.counters["least_ms"] = 1000 * least / n;
    state.counters["least/bare"] = least / bare;
    state.counters["audit/least"] = audit / least;
    state.counters["audit_ms"] = 1000 * audit / n;
    state.counters["unaudit_ms"] = 1000 * unaudit / n;
    state.counters["audit/bare"] = audit / bare;
    state.counters["unaudit/bare"] = unaudit / bare;
    state.counters["settings_ms"] = 1000 * settings / n;
    state.counters["settings/audit"] = settings / audit;
}

}  // namespace

BENCHMARK(BM_PurchaseAudit_vs_BareInsert)
    ->ArgNames({"days_back", "lines", "busy", "server"})
    ->ArgsProduct({{0, 30, 365}, {20}, {1}, {0, 1}})
    ->ArgsProduct({{30, 365}, {20}, {0}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchSession session;
    g_session = &session;
    g_set = session.set();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
