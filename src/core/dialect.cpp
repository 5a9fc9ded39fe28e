/*
 * Implements the engine-dependent SQL pieces. Each function asks onServer and returns either the
 * PostgreSQL form or SQLite's form. Catalogue reads go through the local column helper, which uses
 * serverExecList on a server and QSqlQuery on a file, throwing DbError with the SQL on a file's
 * failure. A static initializer registers a two-argument round for SQLite connections through
 * addSqlFunctions. TableNamesOnce keeps one catalogue read per server connection in a static hash
 * that tableExists looks at first.
 */
#include "core/dialect.h"

#include "core/dberror.h"
#include "core/helpers.h"
#include "core/serverdb.h"
#include "core/sqlrun.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QHash>
#include <QSqlQuery>

namespace {

// Returns the first column of every row as text, in the statement's order, and an empty list when
// there are no rows. Binds are added positionally in list order, so they must match the
// placeholders.
QStringList column(const QString& connectionName, const QString& sql, const QVariantList& binds) {
    QStringList out;
    if (onServer(connectionName)) {
        const ServerResult r = serverExecList(connectionName, sql, binds);
        for (int i = 0; i < r.rows(); ++i) out << r.text(i, 0);
        return out;
    }
    // The false asks Qt not to open the connection, only to fetch it.
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    if (!q.prepare(sql)) throw DbError(q.lastError().text(), sql);
    for (const QVariant& v : binds) q.addBindValue(v);
    if (!q.exec()) throw DbError(q.lastError().text(), sql);
    while (q.next()) out << q.value(0).toString();
    return out;
}

// round(x, n) by the program's own rule (roundHalfAway: half away from zero on the double's shortest
// text), as C++ rounds and as the server's round (createServerFunctions) does. SQLite's own adds a
// nudge of 3e-16 of the value before it cuts, which rounds some values just under a tie up.
void roundFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Either argument NULL gives NULL, as SQL's round does.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The decimals argument is read as an integer.
    sqlite3_result_double(ctx, roundHalfAway(sqlite3_value_double(argv[0]), sqlite3_value_int(argv[1])));
}

// Runs during static initialization: only the side effect of handing the registration to
// addSqlFunctions matters. The function is marked deterministic, so SQLite may treat equal
// arguments as giving equal results.
const bool roundInstalled = [] {
    addSqlFunctions([](sqlite3* db) {
        sqlite3_create_function_v2(db, "round", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, roundFunc, nullptr, nullptr,
                                   nullptr);
    });
    return true;
}();

}  // namespace

bool onServer(const QString& connectionName) { return isServerConnection(connectionName); }

// For example, ("name", "?") gives "name ilike ?" on a server and "name like ?" on a file.
QString likeNoCase(const QString& expr, const QString& pattern, const QString& connectionName) {
    return QStringLiteral("%1 %2 %3").arg(expr, onServer(connectionName) ? QStringLiteral("ilike") : QStringLiteral("like"),
                                          pattern);
}

// Both forms name the JSON element column value and alias it v; the caller adds the alias of the
// whole FROM item.
QString textListRows(const QString& param, const QString& connectionName) {
    if (onServer(connectionName))
        return QStringLiteral("(select value as v from json_array_elements_text(cast(%1 as json)))").arg(param);
    return QStringLiteral("(select value as v from json_each(%1))").arg(param);
}

QString distinctTextArray(const QString& expr, const QString& connectionName) {
    // On a server json_agg is cast to text so both engines return text. Over no rows it yields
    // NULL there and "[]" from SQLite.
    if (onServer(connectionName)) return QStringLiteral("cast(json_agg(distinct %1) as text)").arg(expr);
    return QStringLiteral("json_group_array(distinct %1)").arg(expr);
}

QString equalNoCase(const QString& a, const QString& b, const QString& connectionName) {
    // The server's text columns sort and compare bytes (collate "C"), where lower() folds ASCII only, as
    // SQLite's nocase does.
    if (onServer(connectionName)) return QStringLiteral("lower(%1)=lower(%2)").arg(a, b);
    return QStringLiteral("%1=%2 collate nocase").arg(a, b);
}

QString notStoredAsNumber(const QString& column, const QString& connectionName) {
    // A server's figure column cannot hold text, so the condition is the constant false.
    if (onServer(connectionName)) return QStringLiteral("false");
    return QStringLiteral("typeof(%1) not in ('real','integer')").arg(column);
}

QString allDigits(const QString& expr, const QString& connectionName) {
    // Both forms hold for "" and "123" and fail for "12a"; a NULL expression gives NULL on both.
    if (onServer(connectionName)) return QStringLiteral("%1 ~ '^[0-9]*$'").arg(expr);
    return QStringLiteral("%1 not glob '*[^0-9]*'").arg(expr);
}

QString numberOf(const QString& expr, const QString& connectionName) {
    // The value goes through text so any column type can be tested. For example, "12.5" gives
    // 12.5, "abc" gives 0 and NULL stays NULL.
    if (onServer(connectionName))
        return QStringLiteral("(case when isnumeric((%1)::text)=1 then (%1)::text::double precision "
                              "when (%1) is null then null else 0 end)").arg(expr);
    // Adding 0 makes SQLite convert stored text to a number; text that is no number becomes 0.
    return QStringLiteral("((%1)+0)").arg(expr);
}

QString fixedText(const QString& expr, const QString& decimals, const QString& connectionName) {
    // Rounded first by the program's rule (see round), then written with the decimals.
    if (onServer(connectionName)) return QStringLiteral("round((%1)::text::numeric,%2)::text").arg(expr, decimals);
    // The format is built in SQL: decimals 2 gives '%.2f', so 3.1 becomes '3.10'. The round here
    // is the registered one. On the server, round on numeric keeps the scale, giving '3.10' too.
    return QStringLiteral("printf('%.'||%2||'f',round(%1,%2))").arg(expr, decimals);
}

QString readAlong(const QString& fromItem, const QString& index, const QString& connectionName) {
    if (onServer(connectionName)) return fromItem;
    // SQLite refuses a statement naming an index it lacks (a unique one an older set's twins kept unmade).
    if (column(connectionName, QStringLiteral("select 1 from sqlite_master where type='index' and name=?"), {index}).isEmpty())
        return fromItem;
    // For example, ("vouchers v", "ix") gives "vouchers v indexed by ix".
    return QStringLiteral("%1 indexed by %2").arg(fromItem, index);
}

bool walkPeriodLists(const QString& connectionName) { return !onServer(connectionName); }

QStringList tableNames(const QString& connectionName) {
    if (onServer(connectionName))
        return column(connectionName,
                      QStringLiteral("select tablename from pg_catalog.pg_tables where schemaname not in "
                                     "('pg_catalog','information_schema') order by tablename"),
                      {});
    // The pattern leaves out SQLite's own tables, whose names start with sqlite.
    return column(connectionName,
                  QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite%' order by name"),
                  {});
}

namespace {
// The table names of the connections inside a TableNamesOnce, lower case.
QHash<QString, QStringList>& listedTables() {
    static QHash<QString, QStringList> t;
    return t;
}
}  // namespace

TableNamesOnce::TableNamesOnce(const QString& connectionName) : m_connection(connectionName) {
    // Nothing is cached on a file set. An instance made while another already lists this
    // connection leaves m_own false, so the outer list lasts until the outer instance ends.
    if (!onServer(connectionName) || listedTables().contains(connectionName)) return;
    listedTables().insert(connectionName,
                          column(connectionName,
                                 QStringLiteral("select tablename from pg_catalog.pg_tables where schemaname=current_schema()"),
                                 {}));
    m_own = true;
}

TableNamesOnce::~TableNamesOnce() {
    // Only the instance that inserted the list removes it.
    if (m_own) listedTables().remove(m_connection);
}

bool tableExists(const QString& table, const QString& connectionName) {
    const auto listed = listedTables().constFind(connectionName);
    // The cached server names are compared with the lower-cased name. A name missing from the
    // cache still falls through to the query below.
    if (listed != listedTables().cend() && listed->contains(table.toLower())) return true;
    if (onServer(connectionName))
        return !column(connectionName,
                       QStringLiteral("select 1 from pg_catalog.pg_tables where schemaname=current_schema() and tablename=?"),
                       {table.toLower()})
                    .isEmpty();
    // collate nocase makes the file set's lookup ignore the case of the name.
    return !column(connectionName, QStringLiteral("select 1 from sqlite_master where type='table' and name=? collate nocase"),
                   {table})
                .isEmpty();
}

bool columnExists(const QString& table, const QString& column_, const QString& connectionName) {
    // Both names are lower-cased to match how the server stores unquoted identifiers.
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

QList<TableColumn> tableColumns(const QString& table, const QString& connectionName) {
    QList<TableColumn> out;
    if (onServer(connectionName)) {
        // to_regclass gives NULL for an unknown table, so no rows come back and the list is empty
        // rather than an error. attnum>0 skips system columns, dropped columns are left out, and a
        // missing default becomes ''.
        const ServerResult r = serverExecList(
            connectionName,
            QStringLiteral("select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull::int, "
                           "coalesce(pg_get_expr(d.adbin, d.adrelid), '') from pg_catalog.pg_attribute a "
                           "left join pg_catalog.pg_attrdef d on d.adrelid=a.attrelid and d.adnum=a.attnum "
                           "where a.attrelid=to_regclass(?) and a.attnum>0 and not a.attisdropped order by a.attnum"),
            {table.toLower()});
        for (int i = 0; i < r.rows(); ++i) out.append({r.text(i, 0), r.text(i, 1), r.int64(i, 2) != 0, r.text(i, 3)});
        return out;
    }
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    // notnull is quoted because it is an SQL keyword.
    const QString sql = QStringLiteral("select name, type, \"notnull\", coalesce(dflt_value, '') from pragma_table_info(?) order by cid");
    if (!q.prepare(sql)) throw DbError(q.lastError().text(), sql);
    q.addBindValue(table);
    if (!q.exec()) throw DbError(q.lastError().text(), sql);
    while (q.next()) out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0, q.value(3).toString()});
    return out;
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
        // The table name is double-quoted so any name is accepted as an identifier.
        const QString sql = t.isEmpty() ? QStringLiteral("analyze") : QStringLiteral("analyze \"%1\"").arg(t);
        if (!q.exec(sql)) throw DbError(q.lastError().text(), sql);
    }
}

QStringList compactDatabase(const std::function<QStringList()>& serverCheck, const QString& connectionName) {
    if (onServer(connectionName)) {
        // VACUUM refuses to run inside a transaction block; serverExecRaw sends it on its own.
        serverExecRaw(connectionName, QStringLiteral("vacuum (analyze)"));
        // With no serverCheck given, a server reports no faults.
        return serverCheck ? serverCheck() : QStringList();
    }
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    if (!q.exec(QStringLiteral("vacuum"))) throw DbError(q.lastError().text(), QStringLiteral("vacuum"));
    // A sound file answers a single 'ok' row; removing it leaves an empty list.
    QStringList faults = column(connectionName, QStringLiteral("pragma integrity_check"), {});
    faults.removeAll(QStringLiteral("ok"));
    return faults;
}
