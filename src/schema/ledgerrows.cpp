#include "schema/ledgerrows.h"

#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/sqlrun.h"
#include "schema/schema.h"

qint64 insertLedgerRows(const LedgerRows& rows, const QVariantMap& binds) {
    // The table name goes into the statement text: only the ledgers themselves.
    if (!clusteredTableNames().contains(rows.table))
        throw DbError(QStringLiteral("表 %1 不是帐表").arg(rows.table));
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
