#include "schema/ledgerrows.h"

#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/sqlrun.h"
#include "schema/schema.h"

qint64 insertLedgerRows(const LedgerRows& rows, const QVariantMap& binds) {
    // The table name goes into the statement text: only the ledgers themselves.
    if (!clusteredTableNames().contains(rows.table))
        throw DbError(QStringLiteral("表 %1 不是帐表").arg(rows.table));
    // On a server several desks book at once: the ids come from the ledger's sequence, in the rows'
    // order (a server evaluates nextval after the sort), each one unique whoever else inserts.
    if (SqlRun().isServer()) {
        QVariantMap p = binds;
        if (rows.from.isEmpty() && !rows.wantId) {
            // Written with its id drawn in the statement: nothing to wait for (sent ahead in a transaction).
            execSqlCached(QStringLiteral("insert into %1 (id,%2) values (nextval('%3'),%4)")
                              .arg(rows.table, rows.columns, ledgerIdSequence(rows.table), rows.values),
                          p);
            return -1;
        }
        if (rows.from.isEmpty()) {
            SqlCachedStmt s = SqlRun().cached(QStringLiteral("select nextval('%1')").arg(ledgerIdSequence(rows.table)));
            const qint64 id = s->next() ? s->int64(0) : 0;
            p.insert(QStringLiteral("ledger_first_id"), id);
            execSqlCached(QStringLiteral("insert into %1 (id,%2) values (:ledger_first_id,%3)").arg(rows.table, rows.columns, rows.values), p);
            return id;
        }
        execSqlCached(QStringLiteral("insert into %1 (id,%2) select nextval('%3'),%4 %5 order by %6")
                          .arg(rows.table, rows.columns, ledgerIdSequence(rows.table), rows.values, rows.from,
                               rows.idOrder.isEmpty() ? QStringLiteral("1") : rows.idOrder),
                      p);
        return -1;
    }
    // Both statements run on every audit: kept prepared.
    qint64 first = 1;
    {
        SqlCachedStmt s = SqlRun().cached(QStringLiteral("select coalesce(max(id),0)+1 from %1").arg(rows.table));
        if (s->next()) first = s->int64(0);
    }
    const QString id = rows.from.isEmpty()
                           ? QStringLiteral(":ledger_first_id")
                           : QStringLiteral(":ledger_first_id-1+row_number() over (order by %1)")
                                 .arg(rows.idOrder.isEmpty() ? QStringLiteral("1") : rows.idOrder);
    QVariantMap p = binds;
    p.insert(QStringLiteral("ledger_first_id"), first);
    execSqlCached(QStringLiteral("insert into %1 (id,%2) select %3,%4 %5").arg(rows.table, rows.columns, id, rows.values, rows.from),
                  p);
    return first;
}

QString ledgerIdSequence(const QString& table) { return table + QStringLiteral("_idseq"); }

QString syncLedgerIdSequenceSql(const QString& table) {
    // Never moved back: a desk may hold ids above the highest one committed.
    const QString seq = ledgerIdSequence(table);
    return QStringLiteral("create sequence if not exists %1; select setval('%1',greatest((select coalesce(max(id),0)+1 from %2),"
                          "(select last_value+case when is_called then 1 else 0 end from %1)),false)")
        .arg(seq, table);
}

QString nextLedgerIdExpr(const QString& table) {
    return SqlRun().isServer() ? QStringLiteral("nextval('%1')").arg(ledgerIdSequence(table))
                               : QStringLiteral("(select coalesce(max(id),0)+1 from %1)").arg(table);
}

PeriodWalk ledgerPeriodWalk(const QString& alias, const QString& kinds) {
    return periodWalk(QStringLiteral("jxc_goodslist"), alias, QString::fromLatin1(kLedgerIdIndex),
                      QString::fromLatin1(kPeriodIndex), kinds + QStringLiteral(" and gl_kdrq>=:d1 and gl_kdrq<=:d2"));
}
