#include "books/monthbalances.h"

#include "core/datamodule.h"
#include "core/dberror.h"
#include "schema/schema.h"

#include <QDate>

namespace {

// The last ledger row of goods item `goods` below `bound` (SQL expressions).
QString lastRowId(const QString& goods, const QString& bound) {
    return QStringLiteral("(select x.id from jxc_goodslist x where x.g_sn=%1 and x.gl_kdrq<%2 "
                          "order by x.gl_kdrq desc,x.id desc limit 1)")
        .arg(goods, bound);
}

}  // namespace

QString monthEndBound(const QString& ym) { return ym + QStringLiteral("-32"); }

QString prepareOpeningMonth(const QString& d1) {
    const QDate start = QDate::fromString(d1.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!start.isValid()) return {};
    const QString ym = QDate(start.year(), start.month(), 1).addMonths(-1).toString(QStringLiteral("yyyy-MM"));
    const QVariantMap p{{QStringLiteral("ym"), ym}};
    try {
        // One read: whether the month is made and whether any goods item waits to be brought up to date.
        const int state = getSqlValue(
            QStringLiteral("select (select count(*) from jxc_monthbal_done where ym=:ym)*2+"
                           "(select count(*) from (select 1 from jxc_monthbal_stale limit 1) s)"),
            p).toInt();
        const bool made = state >= 2, marked = state % 2 == 1;
        if (made && !marked) return ym;
        // The whole set: no ledger write runs between reading the marks and deleting them.
        DbTransaction tx;
        // Each marked goods item's months made from its mark on, again from its rows.
        execSql(QStringLiteral("delete from jxc_monthbal where exists (select 1 from jxc_monthbal_stale s "
                               "where s.g_sn=jxc_monthbal.g_sn and s.ym<=jxc_monthbal.ym)"));
        execSql(QStringLiteral("insert into jxc_monthbal (ym,g_sn,mb_kc,mb_kczje) select m.ym,s.g_sn,l.gl_kc,l.gl_kczje "
                               "from (select g_sn,min(ym) as ym from jxc_monthbal_stale group by g_sn) s "
                               "join jxc_monthbal_done m on m.ym>=s.ym "
                               "join jxc_goodslist l on l.id=%1")
                    .arg(lastRowId(QStringLiteral("s.g_sn"), QStringLiteral("m.ym||'-32'"))));  // monthEndBound in SQL
        execSql(QStringLiteral("delete from jxc_monthbal_stale"));
        if (!made) {
            execSql(QStringLiteral("insert into jxc_monthbal (ym,g_sn,mb_kc,mb_kczje) select :ym,g.g_sn,l.gl_kc,l.gl_kczje "
                                   "from jxc_goods g join jxc_goodslist l on l.id=%1")
                        .arg(lastRowId(QStringLiteral("g.g_sn"), QStringLiteral(":bound"))),
                    {{QStringLiteral("ym"), ym}, {QStringLiteral("bound"), monthEndBound(ym)}});
            execSql(QStringLiteral("insert into jxc_monthbal_done (ym) values (:ym)"), p);
        }
        tx.commit();
        return ym;
    } catch (const DbError&) {
        // A set that cannot be written now (another desk's long work, a read-only file): the report
        // reads the ledger itself.
        return {};
    }
}

void clearMonthBalances() {
    for (const QString& t : monthBalanceTableNames()) execSql(QStringLiteral("delete from ") + t);
}

bool ledgerEndsBy(const QString& d2) {
    // Through the period index, one seek per kind (the index leads with the kind; the engine books no
    // other kinds).
    return getSqlValue(QStringLiteral("select count(*) from (select 1 from jxc_goodslist where gl_flag in %1 "
                                      "and gl_kdrq>:d limit 1) r")
                           .arg(QLatin1String(kLedgerKindList)),
                       {{QStringLiteral("d"), d2}})
               .toInt() == 0;
}
