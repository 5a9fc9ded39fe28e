#include "core/dialect.h"

#include "core/dberror.h"
#include "core/serverdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QStringList column(const QString& connectionName, const QString& sql, const QVariantList& binds) {
    QStringList out;
    if (onServer(connectionName)) {
        const ServerResult r = serverExecList(connectionName, sql, binds);
        for (int i = 0; i < r.rows(); ++i) out << r.text(i, 0);
        return out;
    }
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    if (!q.prepare(sql)) throw DbError(q.lastError().text(), sql);
    for (const QVariant& v : binds) q.addBindValue(v);
    if (!q.exec()) throw DbError(q.lastError().text(), sql);
    while (q.next()) out << q.value(0).toString();
    return out;
}

}  // namespace

bool onServer(const QString& connectionName) { return isServerConnection(connectionName); }

QString likeNoCase(const QString& expr, const QString& pattern, const QString& connectionName) {
    return QStringLiteral("%1 %2 %3").arg(expr, onServer(connectionName) ? QStringLiteral("ilike") : QStringLiteral("like"),
                                          pattern);
}

QString equalNoCase(const QString& a, const QString& b, const QString& connectionName) {
    // The server's text columns sort and compare bytes (collate "C"), where lower() folds ASCII only, as
    // SQLite's nocase does.
    if (onServer(connectionName)) return QStringLiteral("lower(%1)=lower(%2)").arg(a, b);
    return QStringLiteral("%1=%2 collate nocase").arg(a, b);
}

QString notStoredAsNumber(const QString& column, const QString& connectionName) {
    if (onServer(connectionName)) return QStringLiteral("false");
    return QStringLiteral("typeof(%1) not in ('real','integer')").arg(column);
}

QString allDigits(const QString& expr, const QString& connectionName) {
    if (onServer(connectionName)) return QStringLiteral("%1 ~ '^[0-9]*$'").arg(expr);
    return QStringLiteral("%1 not glob '*[^0-9]*'").arg(expr);
}

QString numberOf(const QString& expr, const QString& connectionName) {
    if (onServer(connectionName))
        return QStringLiteral("(case when isnumeric((%1)::text)=1 then (%1)::text::double precision "
                              "when (%1) is null then null else 0 end)").arg(expr);
    return QStringLiteral("((%1)+0)").arg(expr);
}

QString fixedText(const QString& expr, const QString& decimals, const QString& connectionName) {
    if (onServer(connectionName)) return QStringLiteral("round((%1)::numeric,%2)::text").arg(expr, decimals);
    return QStringLiteral("printf('%.'||%2||'f',%1)").arg(expr, decimals);
}

QStringList tableNames(const QString& connectionName) {
    if (onServer(connectionName))
        return column(connectionName,
                      QStringLiteral("select tablename from pg_catalog.pg_tables where schemaname not in "
                                     "('pg_catalog','information_schema') order by tablename"),
                      {});
    return column(connectionName,
                  QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite%' order by name"),
                  {});
}

bool tableExists(const QString& table, const QString& connectionName) {
    if (onServer(connectionName))
        return !column(connectionName,
                       QStringLiteral("select 1 from pg_catalog.pg_tables where schemaname=current_schema() and tablename=?"),
                       {table.toLower()})
                    .isEmpty();
    return !column(connectionName, QStringLiteral("select 1 from sqlite_master where type='table' and name=? collate nocase"),
                   {table})
                .isEmpty();
}

bool columnExists(const QString& table, const QString& column_, const QString& connectionName) {
    if (onServer(connectionName))
        return !column(connectionName,
                       QStringLiteral("select 1 from information_schema.columns where table_schema=current_schema() "
                                      "and table_name=? and column_name=?"),
                       {table.toLower(), column_.toLower()})
                    .isEmpty();
    return !column(connectionName, QStringLiteral("select 1 from pragma_table_info(?) where name=? collate nocase"),
                   {table, column_})
                .isEmpty();
}

void gatherPlannerStatistics(const QString& connectionName) {
    if (onServer(connectionName)) return;
    // Every table without statistics, or with an index made since they were gathered (an upgrade's).
    const QStringList tables =
        tableExists(QStringLiteral("sqlite_stat1"), connectionName)
            ? column(connectionName,
                     QStringLiteral("select distinct m.tbl_name from sqlite_master m where m.type='index' and "
                                    "m.sql is not null and not exists (select 1 from sqlite_stat1 s where s.idx=m.name) "
                                    "and exists (select 1 from sqlite_stat1 s where s.tbl=m.tbl_name)"),
                     {})
            : QStringList{QString()};
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    for (const QString& t : tables) {
        const QString sql = t.isEmpty() ? QStringLiteral("analyze") : QStringLiteral("analyze \"%1\"").arg(t);
        if (!q.exec(sql)) throw DbError(q.lastError().text(), sql);
    }
}
