// The cost of auditing a backdated document on a large account set: the ledger recalculation
// (recalcGoodsLedger) and the partner balance (updateLjje), measured against
//   (a) the bare insert of the same ledger rows in one transaction, and
//   (b) the row-by-row walk (three statements per later ledger row, one update per partner row).
// Every iteration measures its own baseline, so the ratios hold on a busy machine.
//
// JXC_BENCH_SCALE=0.05 runs on a small set (quick check); the default is the full set.
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "books/balances.h"
#include "core/sqlrun.h"
#include "gen_accountset.h"
#include "books/ledger.h"
#include "schema/schema.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

BenchSetInfo g_set;
std::mt19937 g_rng(7);
int g_docSerial = 0;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// ---- The walk as the old text describes it: one statement per row ---------------------------------

void literalRecalc(const QString& djh, const QString& g, const QString& mode) {
    DataQuery* walk = F_DataModule->QueryTmp2;
    openQuery(walk, QStringLiteral("select id,gl_kdrq from jxc_goodslist where gl_djh=:d and g_sn=:g"),
              {{"d", djh}, {"g", g}});
    const qint64 D = walk->isEmpty() ? 0 : walk->value("id").toLongLong();
    const QString R = walk->isEmpty() ? QStringLiteral("") : walk->asString("gl_kdrq");  // '' (not NULL) without a row
    walk->close();
    qint64 P1 = getSqlValue("select id from jxc_goodslist where gl_kdrq<=:r and id<:d and g_sn=:g order by id desc limit 1",
                            {{"r", R}, {"d", D}, {"g", g}})
                    .toLongLong();
    qint64 P2 = getSqlValue("select id from jxc_goodslist where gl_kdrq<:r and g_sn=:g order by id desc limit 1",
                            {{"r", R}, {"g", g}})
                    .toLongLong();
    if (P2 < P1) P2 = P1;
    DataQuery* tmp = F_DataModule->QueryTmp;
    openQuery(tmp, "select gl_kc,gl_kczje,gl_pjjj from jxc_goodslist where id=:p limit 1", {{"p", P2}});
    double Q = tmp->isEmpty() ? 0 : tmp->asFloat("gl_kc");
    double V = tmp->isEmpty() ? 0 : tmp->asFloat("gl_kczje");
    openQuery(tmp,
              "select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=:g and gl_kdrq<:r "
              "order by gl_kdrq desc,id desc limit 1",
              {{"g", g}, {"r", R}});
    double q = tmp->isEmpty() ? 0 : tmp->asFloat("gl_kc");
    double v = tmp->isEmpty() ? 0 : tmp->asFloat("gl_kczje");
    openQuery(tmp, "select g_kc,g_pjjj from jxc_goods where g_sn=:g", {{"g", g}});
    double c = tmp->isEmpty() ? 0 : tmp->asFloat("g_pjjj");
    tmp->close();
    if (mode == "1")
        openQuery(walk, "select * from jxc_goodslist where g_sn=:g and gl_kdrq>=:r and id<>:d order by gl_kdrq,id",
                  {{"g", g}, {"r", R}, {"d", D}});
    else
        openQuery(walk, "select * from jxc_goodslist where g_sn=:g and gl_kdrq>=:r order by gl_kdrq,id", {{"g", g}, {"r", R}});
    for (walk->first(); !walk->eof(); walk->next()) {
        const double s = walk->asFloat("gl_sl"), a = walk->asFloat("gl_zje");
        const QString f = walk->asString("gl_flag");
        const qint64 i = walk->value("id").toLongLong();
        if (i >= P1) execSql("update jxc_goodslist set gl_sqsl=:q,gl_sqje=:v where id=:i", {{"q", Q}, {"v", V}, {"i", i}});
        if (f == "cj" || f == "sc" || f == "pd" || f == "ct" || f == "st") q += s;
        if (f == "xt" || f == "lt" || f == "xs" || f == "ly") q -= s;
        if ((f == "cj" || f == "sc") && q > 0) c = roundHalfAway((a + v) / q, 2);
        if (f == "qc") q = s;
        v = c * q;
        execSql("update jxc_goodslist set gl_pjjj=:c,gl_kc=:q,gl_kczje=:v where id=:i",
                {{"c", c}, {"q", q}, {"v", v}, {"i", i}});
        Q = q;
        V = v;
        const QString k =
            getSqlValue("select gl_kc from jxc_goodslist where g_sn=:g order by gl_kdrq desc,id desc limit 1", {{"g", g}});
        execSql("update jxc_goods set g_kc=:k,g_hyj=:v where g_sn=:g", {{"k", k.toDouble()}, {"v", v}, {"g", g}});
    }
    walk->close();
}

void literalUpdateLjje(const QString& partner, const QString& kind, const QString& date) {
    double balance = getSqlValue("select k_ljje from jxc_ysyfk where k_type=:t and k_ghskh=:p and k_rq<:d "
                                 "order by k_rq desc,id desc limit 1",
                                 {{"t", kind}, {"p", partner}, {"d", date}})
                         .toDouble();
    DataQuery* q = F_DataModule->QuerySelect;
    openQuery(q, "select * from jxc_ysyfk where k_type=:t and k_ghskh=:p and k_rq>=:d order by k_rq,id",
              {{"t", kind}, {"p", partner}, {"d", date}});
    for (q->first(); !q->eof(); q->next()) {
        balance = balance + q->asFloat("k_qcje") + q->asFloat("k_yfje") - q->asFloat("k_sfje");
        q->edit();
        q->setField("k_ljje", balance);
        q->post();
    }
    q->close();
    execSql(kind == "kh" ? "update jxc_khxx set kh_lwje=:b where kh_sn=:p" : "update jxc_ghsxx set ghs_lwje=:b where ghs_sn=:p",
            {{"b", balance}, {"p", partner}});
}

// ---- One backdated sale --------------------------------------------------------------------------

struct Doc {
    QString djh, date, customer;
    QStringList goods;
    std::vector<double> qty, amount;
};

// `busy`: lines and customer drawn as the set spreads them (a share on the few busy goods and customers);
// otherwise only from the ordinary ones.
Doc makeDoc(int daysBack, int lines, bool busy = true) {
    Doc d;
    d.date = dateText(QDate::fromString(g_set.lastDate, "yyyy-MM-dd").addDays(-daysBack));
    d.djh = QStringLiteral("XS%1%2").arg(d.date.mid(2, 2) + d.date.mid(5, 2) + d.date.mid(8, 2)).arg(90000 + (++g_docSerial % 9999)) + "000";
    // Customers and goods as the set spreads them: a share of the lines on a few busy goods and customers.
    auto pick = [](const QStringList& hot, const QStringList& normal, double share) {
        std::uniform_real_distribution<double> u(0, 1);
        const QStringList& from = (u(g_rng) < share || normal.isEmpty()) ? hot : normal;
        return from.at(std::uniform_int_distribution<int>(0, int(from.size()) - 1)(g_rng));
    };
    d.customer = pick(g_set.hotCustomers, g_set.normalCustomers, busy ? 0.3 : 0.0);
    while (d.goods.size() < lines) {
        const QString g = pick(g_set.hotGoods, g_set.normalGoods, busy ? 0.2 : 0.0);
        if (d.goods.contains(g)) continue;
        d.goods << g;
        d.qty.push_back(3);
        d.amount.push_back(39);
    }
    return d;
}

// Where the two ledgers live: the account set's own tables (stored clustered by goods and date / partner
// and date, ids given by the insert), or the copies in the former layout that the comparison below makes
// (ordinary tables numbered by the database, with that layout's indexes).
struct Ledgers {
    QString goods = QStringLiteral("jxc_goodslist");
    QString account = QStringLiteral("jxc_ysyfk");
    bool explicitId = true;
};
const Ledgers kStored;
const Ledgers kFormer{QStringLiteral("bench_goodslist_former"), QStringLiteral("bench_ysyfk_former"), false};

// The document's own rows: one stock-ledger row per line and the customer's account row.
void insertRows(SqlRun& run, const Doc& d, const Ledgers& t = kStored) {
    const QString idCol = t.explicitId ? QStringLiteral("id,") : QString();
    const auto idVal = [&](const QString& table) {
        return t.explicitId ? QStringLiteral("(select coalesce(max(id),0)+1 from %1),").arg(table) : QString();
    };
    SqlStmt ins = run.prepare(
        QStringLiteral("insert into %1 (%2gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,gl_kc,"
                       "gl_pjjj,gl_kczje,gl_sqsl,gl_sqje,gl_checker,gl_chkrq,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_note,"
                       "gl_dqkc,t_ph,t_zp) values (%3'xs',?,?,?,'商品','SP','个',13,?,?,0,0,0,0,0,0,'admin',?,'admin',?,"
                       "'客户',?,'','',0,'','')")
            .arg(t.goods, idCol, idVal(t.goods)));
    for (int i = 0; i < d.goods.size(); ++i) {
        ins.bind(d.djh, d.date, d.goods.at(i), d.qty[i], d.amount[i], d.date, d.customer, d.qty[i]);
        ins.exec();
    }
    SqlStmt acc = run.prepare(
        QStringLiteral("insert into %1 (%2gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,k_djlx,k_djtxt,"
                       "k_note,a_name,k_ghskh) values (%3?,?,'',117,0,0,0,0,1,'kh','XS','商品销售单','','admin',?)")
            .arg(t.account, idCol, idVal(t.account)));
    acc.bind(d.djh, d.date, d.customer);
    acc.exec();
}

void deleteRows(const Doc& d, const Ledgers& t = kStored) {
    execSql(QStringLiteral("delete from %1 where gl_djh=:d").arg(t.goods), {{"d", d.djh}});
    execSql(QStringLiteral("delete from %1 where gl_djh=:d").arg(t.account), {{"d", d.djh}});
}

// Copies of both ledgers in the former layout: the same columns and rows in ordinary tables (an
// autonumbered id), with the indexes that layout had. Made once per run in the working copy (about a
// minute on the full set), and analysed as the generated set is.
void ensureFormerCopies() {
    static bool made = false;
    if (made) return;
    made = true;
    const auto copy = [](const QString& from, const QString& to, const QStringList& indexes) {
        QStringList cols;
        {
            SqlRun run;
            SqlStmt info = run.prepare(QStringLiteral("pragma table_info(%1)").arg(from));
            while (info.next()) {
                const QString name = info.text(1);
                cols << (name == QLatin1String("id") ? QStringLiteral("id integer primary key autoincrement")
                                                     : name + QLatin1Char(' ') + info.text(2));
            }
        }
        DbTransaction tx;
        execSql(QStringLiteral("create table %1 (%2)").arg(to, cols.join(',')));
        execSql(QStringLiteral("insert into %1 select * from %2 order by id").arg(to, from));
        for (const QString& ix : indexes) {
            const QString cols = ix.section(QLatin1Char('|'), 0, 0), where = ix.section(QLatin1Char('|'), 1);
            execSql(QStringLiteral("create index %1_%2 on %1 (%3)%4")
                        .arg(to, QString(cols).remove(' ').replace(',', '_'), cols,
                             where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
        }
        tx.commit();
        execSql(QStringLiteral("analyze ") + to);
    };
    std::fprintf(stderr, "Making the former-layout copies of the ledgers...\n");
    copy(kStored.goods, kFormer.goods,
         {QStringLiteral("g_sn,gl_kdrq,id"), QStringLiteral("g_sn,id"), QStringLiteral("gl_djh"),
          QStringLiteral("gl_flag,gl_kdrq"),
          QStringLiteral("g_sn,gl_flag,gl_sl,gl_zje|") + QString::fromUtf8(kPurchaseHistoryWhere)});
    copy(kStored.account, kFormer.account, {QStringLiteral("k_ghskh,k_type,k_rq,id"), QStringLiteral("gl_djh")});
}

// Bare insert, committed. Returns seconds; leaves the set as it was.
double timeBareInsert(const Doc& d, bool commit, const Ledgers& t = kStored) {
    SqlRun run;
    const auto t0 = Clock::now();
    {
        DbTransaction tx;
        insertRows(run, d, t);
        if (commit) tx.commit();
    }
    const auto t1 = Clock::now();
    if (commit) {
        DbTransaction tx;
        deleteRows(d, t);
        tx.commit();
    }
    return seconds(t0, t1);
}

// Insert + recalculation + partner balance. `literal` runs the row-by-row walk instead.
double timeAudit(const Doc& d, bool commit, bool literal) {
    SqlRun run;
    const auto t0 = Clock::now();
    {
        DbTransaction tx;
        insertRows(run, d);
        for (const QString& g : d.goods) literal ? literalRecalc(d.djh, g, "0") : recalcGoodsLedger(d.djh, g, "0");
        literal ? literalUpdateLjje(d.customer, "kh", d.date) : updateLjje(d.customer, "kh", d.date);
        if (commit) tx.commit();
    }
    const auto t1 = Clock::now();
    if (commit) {  // un-audit again, so every iteration meets the same set
        DbTransaction tx;
        deleteRows(d);
        for (const QString& g : d.goods) recalcGoodsLedger(d.djh, g, "1", d.date);
        updateLjje(d.customer, "kh", d.date);
        tx.commit();
    }
    return seconds(t0, t1);
}

// The least that any recalculation storing running balances per row must do: the document's rows,
// then each later ledger row of its goods and each later account row of its customer rewritten, one
// statement per goods and one for the customer (the balances shifted by the document's own movement).
// `withOwners` adds what the recalculation writes besides the ledgers: each goods' stock and value and
// the customer's balance, one statement each.
double timeLeastWrite(const Doc& d, bool commit, const Ledgers& t = kStored, bool withOwners = false) {
    SqlRun run;
    auto shift = [&](double sign) {
        SqlStmt goods = run.prepare(
            QStringLiteral("update %1 set gl_sqsl=gl_sqsl+?1,gl_kc=gl_kc+?1,gl_sqje=gl_sqje+?2,gl_kczje=gl_kczje+?2 "
                           "where g_sn=?3 and gl_kdrq>?4")
                .arg(t.goods));
        for (int i = 0; i < d.goods.size(); ++i) {
            goods.bind(-sign * d.qty[i], -sign * d.amount[i], d.goods.at(i), d.date);
            goods.exec();
        }
        SqlStmt account = run.prepare(
            QStringLiteral("update %1 set k_ljje=k_ljje+?1 where k_ghskh=?2 and k_type='kh' and k_rq>?3").arg(t.account));
        account.bind(sign * 117, d.customer, d.date);
        account.exec();
        if (!withOwners) return;
        SqlStmt stock = run.prepare(QStringLiteral("update jxc_goods set g_kc=g_kc+?1,g_hyj=g_hyj+?2 where g_sn=?3"));
        for (int i = 0; i < d.goods.size(); ++i) {
            stock.bind(-sign * d.qty[i], -sign * d.amount[i], d.goods.at(i));
            stock.exec();
        }
        SqlStmt balance = run.prepare(QStringLiteral("update jxc_khxx set kh_lwje=kh_lwje+?1 where kh_sn=?2"));
        balance.bind(sign * 117, d.customer);
        balance.exec();
    };
    const auto t0 = Clock::now();
    {
        DbTransaction tx;
        insertRows(run, d, t);
        shift(1);
        if (commit) tx.commit();
    }
    const auto t1 = Clock::now();
    if (commit) {
        DbTransaction tx;
        shift(-1);
        deleteRows(d, t);
        tx.commit();
    }
    return seconds(t0, t1);
}

// Un-audit of a backdated sale: the rows go, the goods are recalculated. The set-based form starts at
// the document's date; the old walk, called after the deletion, starts from the first row of the goods.
double timeUnaudit(const Doc& d, bool literal, bool commit) {
    {
        DbTransaction tx;
        SqlRun run;
        insertRows(run, d);
        for (const QString& g : d.goods) recalcGoodsLedger(d.djh, g, "0");
        updateLjje(d.customer, "kh", d.date);
        tx.commit();
    }
    const auto t0 = Clock::now();
    {
        DbTransaction tx;
        deleteRows(d);
        for (const QString& g : d.goods) literal ? literalRecalc(d.djh, g, "1") : recalcGoodsLedger(d.djh, g, "1", d.date);
        literal ? literalUpdateLjje(d.customer, "kh", d.date) : updateLjje(d.customer, "kh", d.date);
        if (commit) tx.commit();
    }
    const auto t1 = Clock::now();
    if (!commit) {  // rolled back: un-audit for real, so every iteration meets the same set
        DbTransaction tx;
        deleteRows(d);
        for (const QString& g : d.goods) recalcGoodsLedger(d.djh, g, "1", d.date);
        updateLjje(d.customer, "kh", d.date);
        tx.commit();
    }
    return seconds(t0, t1);
}

// One backdated sale measured four ways in each iteration: the bare insert of its rows, the least write
// (above), the set-based recalculation and the row-by-row walk.
// Args: days back, lines, commit (1) or roll back (0: the work alone, without the disk flush),
// busy (1: goods and customer as the set spreads them; 0: ordinary ones only).
void BM_BackdatedAudit(benchmark::State& state) {
    const int daysBack = int(state.range(0)), lines = int(state.range(1));
    const bool commit = state.range(2) != 0, busy = state.range(3) != 0;
    double bare = 0, least = 0, leastOwners = 0, setBased = 0, literal = 0;
    for (auto _ : state) {
        const Doc d = makeDoc(daysBack, lines, busy);
        bare += timeBareInsert(d, commit);
        least += timeLeastWrite(d, commit);
        leastOwners += timeLeastWrite(d, commit, kStored, true);
        const double a = timeAudit(d, commit, false);
        setBased += a;
        literal += timeAudit(d, commit, true);
        state.SetIterationTime(a);
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = 1000 * bare / n;
    state.counters["least_ms"] = 1000 * least / n;
    state.counters["setbased_ms"] = 1000 * setBased / n;
    state.counters["rowbyrow_ms"] = 1000 * literal / n;
    state.counters["least+owners_ms"] = 1000 * leastOwners / n;
    state.counters["least/bare"] = least / bare;
    state.counters["setbased/bare"] = setBased / bare;
    state.counters["setbased/least"] = setBased / least;
    state.counters["setbased/least+owners"] = setBased / leastOwners;
    state.counters["rowbyrow/least"] = literal / least;
    state.counters["rowbyrow/setbased"] = literal / setBased;
}

// The least write and the bare insert on the stored (clustered) ledgers, next to the same on the copies
// in the former layout. Args as BM_BackdatedAudit.
void BM_LeastWrite_FormerLayout(benchmark::State& state) {
    const int daysBack = int(state.range(0)), lines = int(state.range(1));
    const bool commit = state.range(2) != 0, busy = state.range(3) != 0;
    ensureFormerCopies();
    double bare = 0, least = 0, bareF = 0, leastF = 0;
    for (auto _ : state) {
        const Doc d = makeDoc(daysBack, lines, busy);
        bareF += timeBareInsert(d, commit, kFormer);
        leastF += timeLeastWrite(d, commit, kFormer);
        bare += timeBareInsert(d, commit);
        const double c = timeLeastWrite(d, commit);
        least += c;
        state.SetIterationTime(c);
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = 1000 * bare / n;
    state.counters["least_ms"] = 1000 * least / n;
    state.counters["former_bare_ms"] = 1000 * bareF / n;
    state.counters["former_least_ms"] = 1000 * leastF / n;
    state.counters["least/bare"] = least / bare;
    state.counters["former_least/former_bare"] = leastF / bareF;
    state.counters["least/former_least"] = least / leastF;
}

// ---- The reads, on the stored ledgers and on the former layout -----------------------------------

// The program's reads of the ledgers, "%1" the stock ledger and "%2" the partner ledger.
enum class Binds { Goods, Customer, DocumentAndDate, Month };
struct Read {
    const char* name;
    Binds binds;
    const char* sql;
};
const Read kReads[] = {
    // the last row of a goods item (its stock after an un-audit; the start of a recalculation)
    {"last row", Binds::Goods, "select gl_kc,gl_kczje from %1 where g_sn=?1 order by gl_kdrq desc,id desc limit 1"},
    // a goods item's history in date order
    {"goods history", Binds::Goods, "select gl_sl,gl_kdrq,gl_flag,gl_zje,gl_kc from %1 where g_sn=?1 order by gl_kdrq,id"},
    // the purchase history (the average cost after a purchase is un-audited)
    {"purchase history", Binds::Goods,
     "select sum(gl_sl),sum(gl_zje) from %1 where g_sn=?1 and gl_flag in ('cj','ct','qc')"},
    // the partner ledger of one customer
    {"partner ledger", Binds::Customer,
     "select k_ljje,k_rq,k_yfje,k_sfje from %2 where k_type='kh' and k_ghskh=?1 order by k_rq,id"},
    // the un-audit guard: the document's last row, then a later stock-take
    {"unaudit guard", Binds::DocumentAndDate,
     "select (select id from %1 where gl_djh=?1 order by id desc limit 1),"
     "(select id from %1 where gl_flag='pd' and gl_kdrq>=?2 limit 1)"},
    // a period scan: every goods row of a month, by kind
    {"period scan by date", Binds::Month,
     "select count(*),gl_flag,sum(gl_sl),sum(gl_zje) from %1 where gl_kdrq>=?1 and gl_kdrq<=?2 group by gl_flag"},
    // a period scan of one kind: a month's sales per goods item
    {"period scan by kind and date", Binds::Month,
     "select sum(gl_sl),g_sn,sum(gl_zje) from %1 where gl_flag='xs' and gl_kdrq>=?1 and gl_kdrq<=?2 group by g_sn"},
    // a period scan of one kind reading a running column, which no date-ordered index can carry (every
    // backdated recalculation rewrites it): a month's cost of sales
    {"period scan reading a running column", Binds::Month,
     "select count(*),sum(gl_sl*gl_pjjj) from %1 where gl_flag='xs' and gl_kdrq>=?1 and gl_kdrq<=?2"},
};

struct ReadValues {
    QString goods, customer, djh, d1, d2;
};

double timeRead(const Read& r, SqlStmt& st, const ReadValues& v) {
    const auto t0 = Clock::now();
    switch (r.binds) {
    case Binds::Goods: st.bind(v.goods); break;
    case Binds::Customer: st.bind(v.customer); break;
    case Binds::DocumentAndDate: st.bind(v.djh, v.d1); break;
    case Binds::Month: st.bind(v.d1, v.d2); break;
    }
    double sink = 0;
    while (st.next()) sink += st.real(0);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(sink);
    return seconds(t0, t1);
}

// Args: the read (index into kReads), busy (1: a busy goods item and customer; 0: ordinary ones).
// Both layouts read the same goods, customer, document and month in each iteration, in turn.
void BM_Reads_vs_FormerLayout(benchmark::State& state) {
    const Read& r = kReads[state.range(0)];
    const bool busy = state.range(1) != 0;
    ensureFormerCopies();
    state.SetLabel(r.name);
    SqlRun run;
    const auto sql = [&](const Ledgers& t) {
        return QString::fromUtf8(r.sql).replace(QStringLiteral("%1"), t.goods).replace(QStringLiteral("%2"), t.account);
    };
    SqlStmt stored = run.prepare(sql(kStored));
    SqlStmt former = run.prepare(sql(kFormer));
    const QDate last = QDate::fromString(g_set.lastDate, "yyyy-MM-dd");
    double s = 0, f = 0;
    int round = 0;
    for (auto _ : state) {
        const auto any = [](const QStringList& from) {
            return from.at(std::uniform_int_distribution<int>(0, int(from.size()) - 1)(g_rng));
        };
        ReadValues v;
        v.goods = any(busy ? g_set.hotGoods : g_set.normalGoods);
        v.customer = any(busy ? g_set.hotCustomers : g_set.normalCustomers);
        const QString month = dateText(last.addDays(-std::uniform_int_distribution<int>(30, 1500)(g_rng)));
        v.d1 = month.left(8) + QStringLiteral("01");
        v.d2 = month.left(8) + QStringLiteral("31");
        v.djh = getSqlValue(QStringLiteral("select gl_djh from jxc_goodslist where g_sn=:g and gl_djh<>'' "
                                           "order by gl_kdrq desc limit 1"),
                            {{"g", v.goods}});
        double a, b;
        if (++round % 2) {
            a = timeRead(r, stored, v);
            b = timeRead(r, former, v);
        } else {
            b = timeRead(r, former, v);
            a = timeRead(r, stored, v);
        }
        s += a;
        f += b;
        state.SetIterationTime(a);
    }
    stored.reset();
    former.reset();
    const double n = double(state.iterations());
    state.counters["stored_ms"] = 1000 * s / n;
    state.counters["former_ms"] = 1000 * f / n;
    state.counters["stored/former"] = s / f;
}

void BM_BackdatedUnaudit_vs_RowByRow(benchmark::State& state) {
    const int daysBack = int(state.range(0)), lines = int(state.range(1));
    const bool commit = state.range(2) != 0;
    double setBased = 0, literal = 0;
    for (auto _ : state) {
        const Doc d = makeDoc(daysBack, lines);
        const double a = timeUnaudit(d, false, commit);
        setBased += a;
        literal += timeUnaudit(d, true, commit);
        state.SetIterationTime(a);
    }
    const double n = double(state.iterations());
    state.counters["setbased_ms"] = 1000 * setBased / n;
    state.counters["rowbyrow_ms"] = 1000 * literal / n;
    state.counters["rowbyrow/setbased"] = literal / setBased;
}

// One recalculation call: a one-line sale dated `days back` before the set's last day, on an ordinary
// or a busy goods item, recalculated again and again inside one transaction that is rolled back, against
// the least write's one statement for the same goods. On the last day the walk covers the sale's own
// row only: the fixed cost of a call.
void BM_RecalcCallCost(benchmark::State& state) {
    const int daysBack = int(state.range(0));
    const bool busy = state.range(1) != 0;
    Doc d = makeDoc(daysBack, 1, false);
    if (busy) d.goods = QStringList{g_set.hotGoods.first()};
    SqlRun run;
    DbTransaction tx;
    insertRows(run, d);
    SqlStmt shift = run.prepare(QStringLiteral(
        "update jxc_goodslist set gl_sqsl=gl_sqsl+?1,gl_kc=gl_kc+?1,gl_sqje=gl_sqje+?2,gl_kczje=gl_kczje+?2 "
        "where g_sn=?3 and gl_kdrq>=?4"));
    // Each round changes the sale's quantity first, so that every later row gets new balances.
    SqlStmt quantity = run.prepare(QStringLiteral("update jxc_goodslist set gl_sl=?1 where gl_djh=?2"));
    double recalc = 0, least = 0, sign = 1;
    for (auto _ : state) {
        sign = -sign;
        quantity.bind(3.0 + sign, d.djh);
        quantity.exec();
        const auto t0 = Clock::now();
        recalcGoodsLedger(d.djh, d.goods.first(), "0");
        const auto t1 = Clock::now();
        shift.bind(sign, 13 * sign, d.goods.first(), d.date);
        shift.exec();
        const auto t2 = Clock::now();
        recalc += seconds(t0, t1);
        least += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    const double n = double(state.iterations());
    state.counters["recalc_us"] = 1e6 * recalc / n;
    state.counters["least_us"] = 1e6 * least / n;
}

}  // namespace

BENCHMARK(BM_RecalcCallCost)
    ->ArgNames({"days_back", "busy"})
    ->Args({0, 0})
    ->Args({365, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackdatedAudit)
    ->ArgNames({"days_back", "lines", "commit", "busy"})
    ->Args({30, 5, 1, 1})
    ->Args({365, 5, 1, 1})
    ->Args({30, 5, 0, 1})
    ->Args({365, 5, 0, 1})
    ->Args({30, 5, 1, 0})
    ->Args({365, 5, 1, 0})
    ->Args({30, 5, 0, 0})
    ->Args({365, 5, 0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeastWrite_FormerLayout)
    ->ArgNames({"days_back", "lines", "commit", "busy"})
    ->Args({30, 5, 1, 1})
    ->Args({365, 5, 1, 1})
    ->Args({365, 5, 0, 1})
    ->Args({365, 5, 1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reads_vs_FormerLayout)
    ->ArgNames({"read", "busy"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({3, 0})
    ->Args({4, 1})
    ->Args({5, 1})
    ->Args({6, 1})
    ->Args({7, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The old walk of an un-audit takes about a second per document here: a fixed number of rounds.
BENCHMARK(BM_BackdatedUnaudit_vs_RowByRow)
    ->ArgNames({"days_back", "lines", "commit"})
    ->Args({30, 5, 1})
    ->Args({365, 5, 1})
    ->Args({30, 5, 0})
    ->Args({365, 5, 0})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchSession session;
    g_set = session.set();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
