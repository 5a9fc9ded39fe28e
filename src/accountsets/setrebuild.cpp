/*
 * Builds a replacement SQLite file for the file set open on the connection that SqlRun gives, and
 * swaps it in. RebuiltFile attaches a staged file as schema "rebuilt". Its constructor copies the
 * old file's page layout, version stamps and table definitions; fill and add then copy chosen
 * rows, and complete() copies everything left and commits. rebuildCurrentFileSet runs this inside
 * replaceDatabaseFileWith, reopens ADOConn on the staged file for finish and checkBooks, and
 * reconnects the original set afterwards, whether the rebuild worked or failed.
 */
#include "accountsets/setrebuild.h"

#include "accountsets/dbfiles.h"
#include "books/bookscheck.h"
#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/serverdb.h"
#include "core/sqlrun.h"

#include <QRegularExpression>

#include <memory>
#include <stdexcept>

namespace {

// A null handle means no SQLite file is open, so every helper below throws rather than run on
// nothing.
sqlite3* fileHandle() {
    sqlite3* db = SqlRun().handle();
    if (!db) throw std::logic_error("a rebuild needs a file set");
    return db;
}

// Named parameters are bound only when some are given, so plain statements run unbound.
void run(const QString& sql, const QVariantMap& params = {}) {
    SqlStmt s(fileHandle(), sql);
    if (!params.isEmpty()) s.bindNamed(params);
    s.exec();
}

// Gives the first column of the first row, or an empty string when the statement yields no row.
QString scalar(const QString& sql) {
    SqlStmt s(fileHandle(), sql);
    return s.next() ? s.text(0) : QString();
}

// Embedded quotes are doubled, so my"t becomes "my""t".
QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

// A statement of the old file's sqlite_master made to create its object in the new file.
QString inRebuilt(const QString& sql) {
    // Inserts the schema before the object's name: "CREATE UNIQUE INDEX ix ON t(a)" becomes
    // "CREATE UNIQUE INDEX rebuilt.ix ON t(a)". SQLite then resolves t within the same schema.
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+|TEMP\\s+|TEMPORARY\\s+)?(TABLE|INDEX|TRIGGER|VIEW)\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    // Any statement that does not start in one of these forms, such as CREATE VIRTUAL TABLE, stops
    // the rebuild.
    if (!m.hasMatch()) throw DbError(QStringLiteral("无法复制数据库结构：") + sql.left(60));
    return sql.left(m.capturedEnd()) + QStringLiteral("rebuilt.") + sql.mid(m.capturedEnd());
}

// The schema is pasted into the SQL, so only the literals "main" and "rebuilt" are passed to it.
bool hasTable(const char* schema, const QString& name) {
    SqlStmt s(fileHandle(), QStringLiteral("select count(*) from %1.sqlite_master where type='table' and name=?1").arg(QLatin1String(schema)));
    s.bind(name);
    return s.next() && s.int64(0) > 0;
}

}  // namespace

RebuiltFile::RebuiltFile(const QString& stagedPath) {
    SqlStmt attach(fileHandle(), QStringLiteral("attach database ?1 as rebuilt"));
    attach.bind(stagedPath);
    attach.exec();
    // Set straight after the attach, so complete() and the destructor know a detach is owed.
    m_attached = true;
    try {
        begin();
    } catch (...) {  // no destructor runs for a constructor that throws
        m_tx.reset();
        try {
            run(QStringLiteral("detach database rebuilt"));
        } catch (...) {
        }
        throw;
    }
}

void RebuiltFile::begin() {
    // The layout of the pages as the old file has them, set before the first page is written. The new
    // file needs no journal while it is built: a failure throws it away.
    for (const char* p : {"page_size", "auto_vacuum"})
        run(QStringLiteral("pragma rebuilt.%1=%2").arg(QLatin1String(p), scalar(QStringLiteral("pragma main.%1").arg(QLatin1String(p)))));
    run(QStringLiteral("pragma rebuilt.journal_mode=OFF"));
    run(QStringLiteral("pragma rebuilt.synchronous=OFF"));
    // A negative cache_size counts KiB: 131072 KiB is a 128 MiB page cache for the build.
    run(QStringLiteral("pragma rebuilt.cache_size=-131072"));
    m_tx = std::make_unique<DbTransaction>();
    for (const char* p : {"user_version", "application_id"})
        run(QStringLiteral("pragma rebuilt.%1=%2").arg(QLatin1String(p), scalar(QStringLiteral("pragma main.%1").arg(QLatin1String(p)))));
    // The escape is needed because "_" is a LIKE wildcard; rowid order is the order the old file
    // created its tables in.
    SqlStmt tables(fileHandle(), QStringLiteral("select name,sql from main.sqlite_master where type='table' and name not like 'sqlite\\_%' escape '\\' "
                                                "order by rowid"));
    // The statements are gathered first and run only after the read of sqlite_master has finished.
    // m_tables lets complete() find the tables never filled.
    QStringList creates;
    while (tables.next()) {
        m_tables << tables.text(0);
        creates << tables.text(1);
    }
    for (const QString& sql : creates) run(inRebuilt(sql));
}

// Errors from the detach are swallowed, because a destructor must not throw.
RebuiltFile::~RebuiltFile() {
    m_tx.reset();  // rolls back unless completed
    try {
        if (m_attached) run(QStringLiteral("detach database rebuilt"));
    } catch (...) {
    }
}

QString RebuiltFile::columnList(const QString& table) const {
    SqlStmt s(fileHandle(), QStringLiteral("select name from pragma_table_info(?1,'main') order by cid"));
    s.bind(table);
    QStringList cols;
    while (s.next()) cols << quoted(s.text(0));
    return cols.join(QLatin1Char(','));
}

// Key columns come in key position. A key of (sn,id) gives ' order by "sn","id"'; a table without
// a declared key gives "", so its rows come in scan order.
QString RebuiltFile::keyOrder(const QString& table) const {
    SqlStmt s(fileHandle(), QStringLiteral("select name from pragma_table_info(?1,'main') where pk>0 order by pk"));
    s.bind(table);
    QStringList cols;
    while (s.next()) cols << quoted(s.text(0));
    return cols.isEmpty() ? QString() : QStringLiteral(" order by ") + cols.join(QLatin1Char(','));
}

void RebuiltFile::fill(const QString& table, const QString& keep, const QVariantMap& params) {
    // A second fill would copy the same rows again.
    if (m_filled.contains(table)) throw std::logic_error("a table filled twice: " + table.toStdString());
    m_filled.insert(table);
    const QString cols = columnList(table);
    // For fill("t", "qty>:m", {m: 0}) this runs: insert into rebuilt."t" ("a","qty") select
    // "a","qty" from main."t" where qty>:m order by "id". keep is raw SQL.
    run(QStringLiteral("insert into rebuilt.%1 (%2) select %2 from main.%1%3%4")
            .arg(quoted(table), cols, keep.isEmpty() ? QString() : QStringLiteral(" where ") + keep, keyOrder(table)),
        params);
}

// Unlike fill, add does not mark the table as filled. A table given only add rows is still copied
// whole by complete(), unless fill is called for it too.
void RebuiltFile::add(const QString& table, const QString& which, const QList<QPair<QString, QString>>& set,
                      const QVariantMap& params) {
    SqlStmt s(fileHandle(), QStringLiteral("select name from pragma_table_info(?1,'main') order by cid"));
    s.bind(table);
    QStringList names, exprs;
    while (s.next()) {
        const QString c = s.text(0);
        QString e = quoted(c);
        for (const auto& [col, expr] : set)
            if (col.compare(c, Qt::CaseInsensitive) == 0) e = QLatin1Char('(') + expr + QLatin1Char(')');
        names << quoted(c);
        exprs << e + QStringLiteral(" as ") + quoted(c);  // the key order below reads the new values
    }
    run(QStringLiteral("insert into rebuilt.%1 (%2) select %3 from main.%1 where %4%5")
            .arg(quoted(table), names.join(QLatin1Char(',')), exprs.join(QLatin1Char(',')), which, keyOrder(table)),
        params);
}

void RebuiltFile::complete() {
    for (const QString& t : std::as_const(m_tables))
        if (!m_filled.contains(t)) fill(t);
    // The old file's autonumber counters replace the ones the inserts produced. Numbers the old
    // file had already handed out are then not reused when its highest rows were left out.
    if (hasTable("main", QStringLiteral("sqlite_sequence")) && hasTable("rebuilt", QStringLiteral("sqlite_sequence"))) {
        run(QStringLiteral("delete from rebuilt.sqlite_sequence"));
        run(QStringLiteral("insert into rebuilt.sqlite_sequence (name,seq) select name,seq from main.sqlite_sequence"));
    }
    // Indexes built once over the rows in place, then triggers and views, in the order the old file made them.
    SqlStmt objects(fileHandle(), QStringLiteral("select sql from main.sqlite_master where type in ('index','trigger','view') "
                                                 "and sql is not null order by rowid"));
    QStringList creates;
    while (objects.next()) creates << objects.text(0);
    for (const QString& sql : creates) run(inRebuilt(sql));
    // The planner's statistics as the old file has them ("analyze sqlite_master" only makes their table).
    if (hasTable("main", QStringLiteral("sqlite_stat1"))) {
        run(QStringLiteral("analyze rebuilt.sqlite_master"));
        run(QStringLiteral("delete from rebuilt.sqlite_stat1"));
        run(QStringLiteral("insert into rebuilt.sqlite_stat1 (tbl,idx,stat) select tbl,idx,stat from main.sqlite_stat1"));
    }
    // The transaction is released once committed, and m_attached is cleared after the detach, so
    // the destructor neither rolls back nor detaches a second time.
    m_tx->commit();
    m_tx.reset();
    run(QStringLiteral("detach database rebuilt"));
    m_attached = false;
}

QString rebuildCurrentFileSet(const QString& safetyPath, const std::function<void(RebuiltFile&)>& build,
                              const std::function<void()>& finish) {
    const QString dbName = F_DataModule ? F_DataModule->currentDbFile() : QString();
    // Only an open file set can be rebuilt; an empty name or a server key is refused.
    if (dbName.isEmpty() || isServerKey(dbName)) throw std::logic_error("a rebuild needs a file set");
    const QString target = accountSetPath(dbName);
    try {
        replaceDatabaseFileWith(target, safetyPath, [&](const QString& staged) {
            {
                // The inner scope destroys the RebuiltFile, committed and detached, before ADOConn
                // is disconnected.
                RebuiltFile file(staged);
                build(file);
                file.complete();
            }
            disconnectAccountSet();
            TF_DataModule::openSqlite(QStringLiteral("ADOConn"), staged);
            // Closes ADOConn on every way out of the lambda, normal or thrown, so
            // replaceDatabaseFileWith never proceeds with the staged file still open.
            struct Closing {
                ~Closing() { TF_DataModule::closeConnection(QStringLiteral("ADOConn")); }
            } closing;
            {
                DbTransaction tx;
                finish();
                tx.commit();
            }
            QStringList faults;
            for (const BooksFault& f : checkBooks()) faults << f.text();
            if (!faults.isEmpty())
                throw DbError(QStringLiteral("新帐套的帐目检查发现 %1 处不一致（%2），帐套未作任何修改。").arg(faults.size()).arg(faults.first()));
            // It goes in self-contained, as every copy of a set does.
            if (scalar(QStringLiteral("pragma journal_mode=DELETE")).compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                throw DbError(QStringLiteral("无法完成新帐套文件"));
        });
    } catch (...) {
        // A failed reconnect is swallowed so that the rebuild's own error is the one that
        // propagates.
        try {
            connectDb(dbName);
        } catch (...) {
        }
        throw;
    }
    connectDb(dbName);
    return safetyPath;
}
