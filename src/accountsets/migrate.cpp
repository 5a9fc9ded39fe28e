/*
 * Copies a SQLite account-set file into an empty PostgreSQL database over two named connections:
 * MigrateFile on the file, kept from writing by query_only, and ADOConn on the server. copyTable
 * reads one source table, keeps only the columns the server table also has, deletes the server's
 * seed rows, inserts the file's rows in multi-row statements with their ids, then sets the id
 * sequence past them. migrateFileSetToServer copies every table in one server transaction and
 * compares row counts. It then runs the books checker once with ADOConn on the server and once
 * with ADOConn reopened on the file. The Close guard shuts both connections on any exit, including
 * a throw.
 */
#include "accountsets/migrate.h"

#include "books/bookscheck.h"
#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/dialect.h"
#include "schema/schema.h"
#include "schema/ledgerrows.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kSource = QStringLiteral("MigrateFile");
// The server side uses the name ADOConn, which is the connection the books checker reads; for the
// same reason the file is reopened under this name before the second check.
const QString kTarget = QStringLiteral("ADOConn");

// Returns the server table's columns in declared order. copyTable keeps a source column only when
// its lowercased name appears here.
QStringList serverColumns(const QString& table) {
    const ServerResult r = serverExecList(kTarget,
                                          QStringLiteral("select column_name from information_schema.columns where "
                                                         "table_schema=current_schema() and table_name=? order by ordinal_position"),
                                          {table});
    QStringList cols;
    for (int i = 0; i < r.rows(); ++i) cols << r.text(i, 0);
    return cols;
}

// On the server the count goes through serverExecList; on SQLite a failed query or an empty result
// throws DbError with the driver's text.
qint64 count(const QString& connection, const QString& table) {
    if (onServer(connection)) return serverExecList(connection, QStringLiteral("select count(*) from ") + table, {}).int64(0, 0);
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(QStringLiteral("select count(*) from ") + table) || !q.next()) throw DbError(q.lastError().text());
    return q.value(0).toLongLong();
}

// The rows of one table, copied in batches of one statement each.
void copyTable(const QString& table) {
    const QStringList target = serverColumns(table);
    QSqlQuery src(QSqlDatabase::database(kSource, false));
    src.setForwardOnly(true);
    if (!src.exec(QStringLiteral("select * from ") + table)) throw DbError(src.lastError().text());
    const QSqlRecord rec = src.record();
    QStringList cols;
    QList<int> at;
    for (int i = 0; i < rec.count(); ++i)
        if (target.contains(rec.fieldName(i).toLower())) {
            cols << rec.fieldName(i).toLower();
            at << i;
        }
    // The delete runs before the empty-column return, so a table that shares no column with the
    // file ends up empty rather than keeping its seed rows.
    serverExecRaw(kTarget, QStringLiteral("delete from ") + table);  // the seed rows
    if (cols.isEmpty()) return;
    const QString row = QLatin1Char('(') + QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    // Each insert binds about 30000 values. With 12 columns that is 30000/12 = 2500 rows per
    // statement. With more than 30000 columns, qMax still keeps one row per batch.
    const int perBatch = qMax(1, 30000 / int(cols.size()));
    QVariantList values;
    int rows = 0;
    // Builds one "(?,…)" tuple per buffered row. values holds rows × columns values in row order,
    // so the placeholders and the bindings line up, and both are reset after each insert.
    const auto flush = [&] {
        if (rows == 0) return;
        QStringList tuples;
        for (int i = 0; i < rows; ++i) tuples << row;
        serverExecList(kTarget, QStringLiteral("insert into %1 (%2) values %3").arg(table, cols.join(QLatin1Char(',')), tuples.join(QLatin1Char(','))),
                       values);
        values.clear();
        rows = 0;
    };
    while (src.next()) {
        for (int i : at) values << src.value(i);
        if (++rows == perBatch) flush();
    }
    // Sends the last partial batch. The sequence is then set with is_called false, so after a
    // maximum id of 41 the next id given is 42, and an empty table starts at 1. Clustered ledger
    // tables use syncLedgerIdSequenceSql instead.
    flush();
    // The next id the server gives follows the copied ones.
    if (!clusteredTableNames().contains(table))
        serverExecRaw(kTarget, QStringLiteral("select setval(pg_get_serial_sequence('%1','id'),"
                                              "(select coalesce(max(id),0)+1 from %1),false)").arg(table));
    else
        serverExecRaw(kTarget, syncLedgerIdSequenceSql(table));
}

}  // namespace

MigrateReport migrateFileSetToServer(const QString& filePath, const ServerTarget& target) {
    if (!QFileInfo(filePath).isFile()) throw DbError(QStringLiteral("文件不存在：") + filePath);
    struct Close {
        ~Close() {
            TF_DataModule::closeConnection(kSource);
            TF_DataModule::closeConnection(kTarget);
        }
    } close;
    TF_DataModule::openSqlite(kSource, filePath);
    // query_only makes SQLite refuse writes through this connection, so the migration cannot
    // change the file.
    QSqlQuery(QSqlDatabase::database(kSource, false)).exec(QStringLiteral("pragma query_only=1"));
    openServer(kTarget, target);
    createServerAccountSet(kTarget);  // refuses a database with tables

    QStringList tables = accountSetTableNames() << kSalesHoldTable;
    {
        // If any table fails, the transaction is not committed and the server keeps none of the
        // copied rows. A table absent from the file is skipped and keeps the rows
        // createServerAccountSet made.
        DbTransaction tx(kTarget);
        for (const QString& t : tables)
            if (tableExists(t, kSource)) copyTable(t);
        tx.commit();
    }
    MigrateReport report;
    for (const QString& t : tables) {
        // A table missing from the file counts as 0 rows. Its line is still reported, but a count
        // difference on it adds no fault.
        const qint64 from = tableExists(t, kSource) ? count(kSource, t) : 0;
        const qint64 to = count(kTarget, t);
        report.lines << QStringLiteral("%1: %2 = %3").arg(t).arg(from).arg(to);
        if (from != to && tableExists(t, kSource)) ++report.faults;
    }
    // The books checker on both sides, each as the account set in use.
    const QList<BooksFault> onServerSide = checkBooks();
    // Closing the server connection and reopening ADOConn on the file makes the second checkBooks
    // read the file's books.
    TF_DataModule::closeConnection(kTarget);
    TF_DataModule::closeConnection(kSource);
    TF_DataModule::openSqlite(kTarget, filePath);
    QSqlQuery(QSqlDatabase::database(kTarget, false)).exec(QStringLiteral("pragma query_only=1"));
    const QList<BooksFault> onFileSide = checkBooks();
    for (const BooksFault& f : onFileSide) report.lines << QStringLiteral("文件：") + f.text();
    for (const BooksFault& f : onServerSide) report.lines << QStringLiteral("服务器：") + f.text();
    // The total is the count mismatches plus every books fault from both sides. For example, 1
    // mismatch, 2 file faults and 2 server faults give 5.
    report.faults += int(onFileSide.size() + onServerSide.size());
    report.lines << QStringLiteral("%1 faults").arg(report.faults);
    return report;
}
