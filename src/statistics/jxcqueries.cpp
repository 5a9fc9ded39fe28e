#include "statistics/jxcqueries.h"

#include "core/dialect.h"
#include "schema/schema.h"

#include <QDate>
#include <QHash>
#include <QStringList>

namespace {

// Signed inbound and outbound figures of a ledger row: returns are stored negative and count negated
// on their own side; a stock-take difference counts inbound with its sign.
const char* kIn = "('cj','sc','pd','qc')";
const char* kInReturn = "('xt','lt')";
const char* kOut = "('xs','ly')";
const char* kOutReturn = "('ct','st')";

bool listed(const char* list, const char* kind) {
    return QString::fromLatin1(list).contains(QStringLiteral("'%1'").arg(QLatin1String(kind)));
}

// A figure of a row of one known kind on one side: the column, negated, or 0.
QString signedOf(const char* kind, const char* plus, const char* minus, const char* column) {
    const QString plain = QLatin1String(column);
    return listed(plus, kind) ? plain : listed(minus, kind) ? QLatin1Char('-') + plain : QStringLiteral("0");
}

// Written as a simple case over gl_flag that names every kind, the common ones (sales, purchase
// receipts) first: a row stops at its own kind's branch, where a list of the sum's own kinds made every
// sale walk all six inbound branches (a quarter of the all-time summary's aggregation). The branches,
// and so every figure, are the same: a kind of the other side adds 0, as the end did.
QString signedSum(const char* plus, const char* minus, const char* column) {
    QString s = QStringLiteral("case gl_flag");
    for (const char* k : kLedgerKinds) s += QStringLiteral(" when '%1' then %2").arg(QLatin1String(k), signedOf(k, plus, minus, column));
    return s + QStringLiteral(" else 0 end");
}

QString goodsWhere(const JxcFilter& f, QVariantMap& params, const QString& alias) {
    params.insert(QStringLiteral("k"), f.keyPattern);
    QString w = QStringLiteral("%1.g_sn<>'00000000' and (%1.g_sn like :k escape '\\' or %1.g_jm like :k escape '\\' or "
                               "%1.g_name like :k escape '\\' or %1.gg_name like :k escape '\\')")
                    .arg(alias);
    if (!f.classSn.isEmpty()) {
        params.insert(QStringLiteral("c"), f.classSn);
        w += QStringLiteral(" and %1.gc_sn=:c").arg(alias);
    }
    return w;
}

// One column of a goods item's last ledger row before (or up to) a bound: NULL without one.
QString lastRow(const QString& column, const QString& bound, const QString& alias) {
    return QStringLiteral("(select coalesce(l.%1,0) from jxc_goodslist l where l.g_sn=%3.g_sn and l.gl_kdrq%2 "
                          "order by l.gl_kdrq desc,l.id desc limit 1)")
        .arg(column, bound, alias);
}

}  // namespace

// Each goods item's opening balance is its last row before the period, read once: from the month-end
// balances of the month before the period's month (one row each), unless a later write marked the goods
// item or it moved between the first of the month and the period's start. A goods item that did not move
// in the period closes as it opened, so only the moving ones look up their last row in it (or, when
// nothing is booked after the period, take their goods row, which is that row).
QString jxcSummarySql(const JxcFilter& f, QVariantMap& params) {
    params.insert(QStringLiteral("d1"), f.d1);
    params.insert(QStringLiteral("d2"), f.d2);
    QString openKc = lastRow(QStringLiteral("gl_kc"), QStringLiteral("<:d1"), QStringLiteral("b"));
    QString openValue = lastRow(QStringLiteral("gl_kczje"), QStringLiteral("<:d1"), QStringLiteral("b"));
    QString monthJoin;
    if (!f.openingMonth.isEmpty()) {
        params.insert(QStringLiteral("om"), f.openingMonth);
        QString stale = QStringLiteral("exists (select 1 from jxc_monthbal_stale s where s.g_sn=b.g_sn and s.ym<=:om)");
        // A period from later than the first of its month: the goods items moved since the first.
        const QDate d1 = QDate::fromString(f.d1.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d1.isValid() && d1.day() != 1) {
            params.insert(QStringLiteral("ms"), QDate(d1.year(), d1.month(), 1).toString(QStringLiteral("yyyy-MM-dd")));
            stale += QStringLiteral(" or exists (select 1 from jxc_goodslist m where m.g_sn=b.g_sn and m.gl_kdrq>=:ms and m.gl_kdrq<:d1)");
        }
        openKc = QStringLiteral("case when %1 then %2 else mb.mb_kc end").arg(stale, openKc);
        openValue = QStringLiteral("case when %1 then %2 else mb.mb_kczje end").arg(stale, openValue);
        monthJoin = QStringLiteral(" left join jxc_monthbal mb on mb.ym=:om and mb.g_sn=b.g_sn");
    }
    // A short period's rows are read along the period index (a range per kind: 14 ms for a month of the
    // five-year set, against 48 ms seeking each goods item's part of the ledger); a long one in the
    // ledger's own goods order, which the grouping needs (a year: 0.14 s against 0.2 s).
    const QDate from = QDate::fromString(f.d1.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(f.d2.left(10), QStringLiteral("yyyy-MM-dd"));
    const bool shortPeriod = from.isValid() && to.isValid() && from.daysTo(to) <= 92;
    const QString moves = shortPeriod ? QStringLiteral("%1 where gl_flag in %2 and")
                                            .arg(readAlong(QStringLiteral("jxc_goodslist"), QLatin1String(kPeriodIndex)),
                                                 QLatin1String(kLedgerKindList))
                                      : QStringLiteral("jxc_goodslist where");
    return QStringLiteral(
               "with mv as (select g_sn,sum(%1) as rksl,sum(%2) as rkzje,sum(%3) as cksl,sum(%4) as ckzje "
               "from %12 gl_kdrq>=:d1 and gl_kdrq<=:d2 group by g_sn), "
               "gs as materialized (select b.g_sn,b.g_name,b.dw_name,b.gg_name,b.color_name,c.gc_name,b.g_kc,b.g_hyj,mv.g_sn as moved,"
               "coalesce(mv.rksl,0) as rksl,coalesce(mv.rkzje,0) as rkzje,coalesce(mv.cksl,0) as cksl,"
               "coalesce(mv.ckzje,0) as ckzje,%6 as okc,%7 as okczje from jxc_goods b join jxc_goodsclass c on c.gc_sn=b.gc_sn "
               "left join mv on mv.g_sn=b.g_sn%11 where %5%8) "
               "select gs.g_sn,gs.g_name,gs.dw_name,gs.gg_name,gs.color_name,gs.gc_name,"
               "round(coalesce(gs.okc,0),6) as gl_kc,round(coalesce(gs.okczje,0),6) as gl_kczje,round(gs.rksl,6) as rksl,"
               "round(gs.rkzje,6) as rkzje,round(gs.cksl,6) as cksl,round(gs.ckzje,6) as ckzje,"
               "round(case when gs.moved is null then coalesce(gs.okc,0) else coalesce(%9,0) end,6) as glkc,"
               "round(case when gs.moved is null then coalesce(gs.okczje,0) else coalesce(%10,0) end,6) as glkczje "
               "from gs where gs.moved is not null or gs.okc is not null order by gs.g_sn")
        .arg(signedSum(kIn, kInReturn, "gl_sl"), signedSum(kIn, kInReturn, "gl_zje"),
             signedSum(kOut, kOutReturn, "gl_sl"), signedSum(kOut, kOutReturn, "gl_zje"), goodsWhere(f, params, "b"),
             openKc, openValue, f.periodOnly ? QStringLiteral(" and mv.g_sn is not null") : QString())
        .arg(f.closingFromGoods ? QStringLiteral("gs.g_kc") : lastRow(QStringLiteral("gl_kc"), QStringLiteral("<=:d2"), QStringLiteral("gs")),
             f.closingFromGoods ? QStringLiteral("gs.g_hyj") : lastRow(QStringLiteral("gl_kczje"), QStringLiteral("<=:d2"), QStringLiteral("gs")),
             monthJoin, moves);
}

// One line per movement, in the operator's order (date, then id): the rows of each kind are read along the
// period index, which gives them by date, and only a day's rows are put in id order before the kinds are
// merged. So the first lines come at once, whatever the period's length, where sorting the whole period
// kept a year's list blank for seconds. The balance lines (no date) sort before every movement.
QString jxcDetailSql(const JxcFilter& f, QVariantMap& params) {
    params.insert(QStringLiteral("d1"), f.d1);
    params.insert(QStringLiteral("d2"), f.d2);
    const QString goods = QStringLiteral("jxc_goodsclass m join jxc_goods n on m.gc_sn=n.gc_sn");
    const QString where = goodsWhere(f, params, "n");
    static const QHash<QString, QString> kNotes{
        {"cj", "采购入库单"}, {"sc", "生产入库单"}, {"ct", "采购退货单"}, {"st", "次品返工单"}, {"xs", "商品销售单"},
        {"ly", "部门领用单"}, {"xt", "顾客退货单"}, {"lt", "部门退回单"}, {"pd", "库存盘点单"}, {"qc", "期初数"}};
    const QString ledger = readAlong(QStringLiteral("jxc_goodslist l"), QLatin1String(kPeriodIndex));
    QStringList arms;
    // One kind's movements: its figures are known to be inbound or outbound, so each is a column or 0.
    for (const char* k : kLedgerKinds) {
        const bool in = listed(kIn, k) || listed(kInReturn, k), out = listed(kOut, k) || listed(kOutReturn, k);
        arms << QStringLiteral("select m.gc_name,n.g_sn as g_sn,coalesce(l.g_name,n.g_name) as g_name,n.dw_name,n.gg_name,"
                               "n.color_name,l.id as id,l.gl_flag,l.gl_djh,l.gl_kdrq,'%1' as dnote,%2 as rkdj,%3 as rksl,"
                               "%4 as rkje,%5 as ckdj,%6 as cksl,%7 as ckje,l.gl_kc,l.gl_pjjj,l.gl_kczje,l.gl_checker,"
                               "l.gl_chkrq,l.a_name,l.ghs_name,l.t_ph,l.gl_kdrq as sk from ")
                        .arg(kNotes.value(QLatin1String(k)), in ? QStringLiteral("l.gl_dj") : QStringLiteral("0"),
                             signedOf(k, kIn, kInReturn, "l.gl_sl"), signedOf(k, kIn, kInReturn, "l.gl_zje"),
                             out ? QStringLiteral("l.gl_dj") : QStringLiteral("0"),
                             signedOf(k, kOut, kOutReturn, "l.gl_sl"), signedOf(k, kOut, kOutReturn, "l.gl_zje")) +
                    ledger +
                    QStringLiteral(" join jxc_goods n on n.g_sn=l.g_sn join jxc_goodsclass m on m.gc_sn=n.gc_sn "
                                   "where l.gl_flag='%1' and l.gl_kdrq>=:d1 and l.gl_kdrq<=:d2 and ")
                        .arg(QLatin1String(k)) +
                    where + (qstrcmp(k, "qc") == 0 ? QStringLiteral(" and l.gl_sl<>0") : QString());
    }
    if (!f.periodOnly)
        // Every goods item without a movement in the period: its balance line, the last ledger row up to
        // the period's end; an empty line when it has none, or when its only rows in the period are empty
        // openings.
        arms << QStringLiteral(
                    "select m.gc_name,n.g_sn,coalesce(l.g_name,n.g_name),n.dw_name,n.gg_name,n.color_name,l.id,"
                    "l.gl_flag,'',null,'',0,0,0,0,0,0,l.gl_kc,l.gl_pjjj,l.gl_kczje,'',null,'','',l.t_ph,'' from ") +
                    goods +
                    QStringLiteral(
                        " left join jxc_goodslist l on l.g_sn=n.g_sn and l.id=(select x.id from jxc_goodslist x where "
                        "x.g_sn=n.g_sn and x.gl_kdrq<=:d2 order by x.gl_kdrq desc,x.id desc limit 1) and not exists "
                        "(select 1 from jxc_goodslist p where p.g_sn=n.g_sn and p.gl_kdrq>=:d1 and p.gl_kdrq<=:d2) "
                        "where ") +
                    where +
                    QStringLiteral(" and not exists (select 1 from jxc_goodslist p where p.g_sn=n.g_sn and "
                                   "p.gl_kdrq>=:d1 and p.gl_kdrq<=:d2 and (p.gl_flag<>'qc' or p.gl_sl<>0))");
    return arms.join(QStringLiteral(" union all ")) + QStringLiteral(" order by sk,id,g_sn");
}
