// Partner running balances (jxc_ysyfk) and the balancing of a document total.
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "books/balances.h"
#include "core/serverdb.h"
#include "core/sqlrun.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <optional>

QString getLjje(const QString& partner, const QString& kind, const QString& id, const QString& date) {
    const QString rowId = id.trimmed().isEmpty() ? QStringLiteral("0") : id.trimmed();
    // A missing date compares as the empty text, not as NULL.
    QVariantMap p{{QStringLiteral("t"), kind},
                  {QStringLiteral("p"), partner},
                  {QStringLiteral("d"), date.isNull() ? QStringLiteral("") : date}};
    QString sql = QStringLiteral("select k_ljje from jxc_ysyfk where k_type=:t and k_ghskh=:p and k_rq<=:d ");
    if (rowId != QLatin1String("0")) {
        sql += QStringLiteral("and id<:id ");
        p.insert(QStringLiteral("id"), rowId.toLongLong());
    }
    sql += QStringLiteral("order by k_rq desc,id desc limit 1");
    const QString v = getSqlValue(sql, p);
    return v.isEmpty() ? QStringLiteral("0") : v;
}

namespace {

// partner_walk(seed, k_qcje, k_yfje, k_sfje), a window function over one partner's rows in ledger order
// (rows unbounded preceding): the running balance after each row, rounded at every row as it is stored.
struct PartnerWalk {
    bool started;
    double balance;
};

void partnerWalkStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* w = static_cast<PartnerWalk*>(sqlite3_aggregate_context(ctx, sizeof(PartnerWalk)));
    if (!w) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!w->started) {
        w->started = true;
        w->balance = sqlite3_value_double(argv[0]);
    }
    w->balance = roundStored(w->balance + sqlite3_value_double(argv[1]) + sqlite3_value_double(argv[2]) -
                             sqlite3_value_double(argv[3]));
}

void partnerWalkValue(sqlite3_context* ctx) {
    auto* w = static_cast<PartnerWalk*>(sqlite3_aggregate_context(ctx, 0));
    if (w && w->started)
        sqlite3_result_double(ctx, w->balance);
    else
        sqlite3_result_null(ctx);
}

// Rows never leave the frame of a walk from its first row.
void partnerWalkInverse(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_error(ctx, "partner_walk: only over rows unbounded preceding", -1);
}

void installPartnerWalk(sqlite3* db) {
    sqlite3_create_window_function(db, "partner_walk", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, partnerWalkStep,
                                   partnerWalkValue, partnerWalkValue, partnerWalkInverse, nullptr);
}

[[maybe_unused]] const bool kPartnerWalkAdded = (addSqlFunctions(installPartnerWalk), true);

// The same walk on a server: read once in ledger order, walked here, the changed balances written back
// in one statement.
// Gives the balance after the partner's last row (the seed when nothing lies from the date on).
double walkPartnerOnServer(const SqlRun& run, const QString& partner, const QString& kind, const QString& date, double seed) {
    SqlCachedStmt rows = run.cached(QStringLiteral(
        "select id,k_qcje,k_yfje,k_sfje,k_ljje from jxc_ysyfk where k_ghskh=?1 and k_type=?2 and k_rq>=?3"
        " order by k_rq,id"));
    rows->bind(partner, kind, date);
    double balance = seed;
    QByteArray ids, balances;
    while (rows->next()) {
        balance = roundStored(balance + rows->real(1) + rows->real(2) - rows->real(3));
        const double old = rows->real(4);
        if (!rows->isNull(4) && std::memcmp(&old, &balance, sizeof old) == 0) continue;
        const char* sep = ids.isEmpty() ? "" : ",";
        unsigned type = 0;
        bool isNull = false;
        ids += sep + QByteArray::number(rows->int64(0));
        balances += sep + serverParamText(balance, &type, &isNull);
    }
    if (ids.isEmpty()) return balance;
    SqlCachedStmt upd = run.cached(QStringLiteral(
        "update jxc_ysyfk as t set k_ljje=v.b from unnest(?1::bigint[],?2::float8[]) as v(i,b)"
        " where t.k_ghskh=?3 and t.k_type=?4 and t.id=v.i"));
    upd->bind(QVariant(QByteArray('{' + ids + '}')), QVariant(QByteArray('{' + balances + '}')), partner, kind);
    upd->exec();
    return balance;
}

}  // namespace

void updateLjje(const QString& partner, const QString& kind, const QString& date) {
    SqlRun run;
    SqlSavepoint savepoint(run);
    double seed = 0.0;
    {
        SqlCachedStmt s = run.cached(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<? "
                                                  "order by k_rq desc,id desc limit 1"));
        s->bind(kind, partner, date);
        if (s->next()) seed = s->real(0);
    }
    // One statement rewrites the balances of the rows from the date on, a key range of the clustered
    // ledger, with the walk's (materialised once, looked up by id).
    std::optional<double> walked;  // a server's walk knows the last balance: no read of it
    if (run.isServer()) {
        walked = walkPartnerOnServer(run, partner, kind, date, seed);
    } else {
        SqlCachedStmt upd = run.cached(QStringLiteral(
            "with w as materialized (select id as i,partner_walk(?4,k_qcje,k_yfje,k_sfje)"
            " over (order by k_rq,id rows unbounded preceding) as b from jxc_ysyfk"
            " where k_ghskh=?1 and k_type=?2 and k_rq>=?3)"
            " update jxc_ysyfk set k_ljje=(select b from w where w.i=jxc_ysyfk.id)"
            " where k_ghskh=?1 and k_type=?2 and k_rq>=?3"));
        upd->bind(partner, kind, date, seed);
        upd->exec();
    }
    if (kind == QLatin1String("kh") || kind == QLatin1String("ghs")) {
        // The balance after the partner's last row: the walk's last one, or the seed when nothing lies
        // from the date on.
        double balance = walked.value_or(seed);
        if (!walked) {
            SqlCachedStmt last = run.cached(QStringLiteral(
                "select k_ljje from jxc_ysyfk where k_ghskh=? and k_type=? and k_rq>=? order by k_rq desc,id desc limit 1"));
            last->bind(partner, kind, date);
            if (last->next()) balance = last->real(0);
        }
        SqlCachedStmt mirror = run.cached(kind == QLatin1String("kh")
                                         ? QStringLiteral("update jxc_khxx set kh_lwje=? where kh_sn=?")
                                         : QStringLiteral("update jxc_ghsxx set ghs_lwje=? where ghs_sn=?"));
        mirror->bind(balance, partner);
        mirror->exec();
    }
    savepoint.commit();
}

void addZeroLine(const QString& kind, const QString& djh, double payable, double paid, bool reachPaid) {
    const bool sales = kind == QLatin1String("xs");
    const QString method = G.setting(QStringLiteral("cs_xsjgts")).trimmed();
    const QVariantMap doc{{QStringLiteral("djh"), djh}};
    if (method == QLatin1String("1")) {
        const QVariantMap p{{QStringLiteral("djh"), djh},
                            {QStringLiteral("je"), roundStored(paid - payable)},
                            {QStringLiteral("a"), G.CurrentAdmin}};
        if (sales) {
            execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,t_zp)"
                                   " values (:djh,0,0,:je,'00000000',:a,1,0,'','')"),
                    p);
        } else {
            execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph)"
                                   " values (:djh,0,0,:je,'00000000',:a,'')"),
                    p);
        }
        return;
    }
    if (method != QLatin1String("0")) return;

    const QString lines = sales ? QStringLiteral("jxc_lsxssp") : QStringLiteral("jxc_jhsp");
    const QString dj = sales ? QStringLiteral("ls_dj") : QStringLiteral("jh_dj");
    const QString sl = sales ? QStringLiteral("ls_sl") : QStringLiteral("jh_sl");
    const QString zje = sales ? QStringLiteral("ls_zje") : QStringLiteral("jh_zje");
    const QString gift = sales ? QStringLiteral("t_zp='' and ") : QString();

    DbTransaction tx;
    const int n = getSqlValue(QStringLiteral("select count(*) from %1 where %2%3>0 and gl_djh=:djh").arg(lines, gift, sl),
                              doc)
                      .toInt();
    if (n == 0) return;
    const double share = roundHalfAway((payable - paid) / n, 3);
    // Exactly the lines that lose the share get their unit price recomputed.
    DataQuery* q = F_DataModule->QueryTmp2;
    // A discounted sale line keeps price × rate × quantity = amount: the price is the amount over
    // quantity × rate.
    const QString rate = sales ? QStringLiteral("(case when ls_dzl>0 then ls_dzl else 1 end)") : QStringLiteral("1");
    openQuery(q,
              QStringLiteral("select id,%1,%2,%5 as rate from %3 where %4%1>=:e and %2>0 and gl_djh=:djh order by id")
                  .arg(zje, sl, lines, gift, rate),
              {{QStringLiteral("e"), share}, {QStringLiteral("djh"), djh}});
    struct Line {
        qint64 id;
        double amount;
        double price;
    };
    std::vector<Line> reduced;
    for (q->first(); !q->eof(); q->next()) {
        const double amount = roundStored(q->asFloat(zje) - share);
        reduced.push_back({q->value(QStringLiteral("id")).toLongLong(), amount,
                           roundHalfAway(amount / (q->asFloat(sl) * q->asFloat(QStringLiteral("rate"))), 3)});
    }
    q->close();
    for (const Line& l : reduced)
        execSql(QStringLiteral("update %1 set %2=:z,%3=:p where id=:id").arg(lines, zje, dj),
                {{QStringLiteral("z"), l.amount}, {QStringLiteral("p"), l.price}, {QStringLiteral("id"), l.id}});
    const auto sumOfLines = [&] {
        return roundStored(
            getSqlValue(QStringLiteral("select sum(%1) from %2 where gl_djh=:djh").arg(zje, lines), doc).toDouble());
    };
    // A line smaller than its share kept its amount, so the lines may still miss the paid amount: the
    // rest comes off the other lines, largest first (or goes onto the largest when they fall short),
    // so that lines, header and partner row agree to the cent.
    double rest = reachPaid ? roundStored(sumOfLines() - paid) : 0.0;
    if (std::fabs(rest) >= 0.005) {
        openQuery(q,
                  QStringLiteral("select id,%1,%2 from %3 where %4%2>0 and gl_djh=:djh order by %1 desc,id")
                      .arg(zje, sl, lines, gift),
                  doc);
        std::vector<Line> moved;
        for (q->first(); !q->eof() && rest != 0.0; q->next()) {
            const double amount = q->asFloat(zje);
            const double take = rest > 0 ? qMin(rest, qMax(amount, 0.0)) : rest;
            if (take == 0.0) continue;
            const double now = roundStored(amount - take);
            rest = roundStored(rest - take);
            moved.push_back({q->value(QStringLiteral("id")).toLongLong(), now, roundHalfAway(now / q->asFloat(sl), 3)});
        }
        q->close();
        for (const Line& l : moved)
            execSql(QStringLiteral("update %1 set %2=:z,%3=:p where id=:id").arg(lines, zje, dj),
                    {{QStringLiteral("z"), l.amount}, {QStringLiteral("p"), l.price}, {QStringLiteral("id"), l.id}});
    }
    const double total = sumOfLines();
    if (sales) {
        execSql(QStringLiteral("update jxc_lsxsd set ls_yfje=:s,ls_sfje=:s where gl_djh=:djh"),
                {{QStringLiteral("s"), total}, {QStringLiteral("djh"), djh}});
    } else {
        execSql(QStringLiteral("update jxc_jhd set j_yfje=:s,j_sfje=:s where gl_djh=:djh"),
                {{QStringLiteral("s"), total}, {QStringLiteral("djh"), djh}});
    }
    tx.commit();
}
