/*
 * Puts a SQLite prepared statement and a server statement (ServerStmt) behind one SqlStmt, so
 * callers bind, step and read columns the same way on either engine. SqlRun picks the engine from
 * a Qt connection name: the server handle when serverHandle gives one, otherwise the sqlite3*
 * inside the Qt driver. Cached statements sit in one process-wide map keyed by that native handle
 * and are dropped per connection by forgetCachedStatements. SqlSavepoint and SqlReadSnapshot send
 * their transaction commands through runCommand, and scanInKeyOrder pages through a table by key
 * with two prepared statements.
 */
#include "core/sqlrun.h"

#include "core/dberror.h"
#include "core/serverdb.h"

#include <postgresql/libpq-fe.h>
#include <sqlite3.h>

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Keyed by the native handle (a sqlite3* or a PGconn*).
using StmtCache = std::unordered_map<const void*, QHash<QString, std::shared_ptr<SqlStmt>>>;

// A function-local static, built on first use and shared by every SqlRun of the process; a
// handle's entries stay until forgetCachedStatements erases them.
StmtCache& stmtCache() {
    static StmtCache cache;
    return cache;
}

// The Qt driver hands its native handle out as a QVariant; the type-name check gives null for any
// driver that is not SQLite, as well as for a closed or invalid connection.
sqlite3* handleOf(const QSqlDatabase& db) {
    if (!db.isValid() || !db.isOpen()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

}  // namespace

SqlStmt::SqlStmt(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql) {
    if (!m_db) throw DbError(QStringLiteral("数据库连接未打开"), sql);
    const QByteArray utf8 = sql.toUtf8();
    // On failure the message is copied first, then the half-made statement is finalized and m_stmt
    // cleared before the throw.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        const QString err = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw DbError(err, sql);
    }
}

// ServerStmt prepares the statement; m_db stays null, and every method below branches on m_server
// before touching SQLite.
SqlStmt::SqlStmt(pg_conn* db, const QString& sql) : m_sql(sql), m_server(std::make_unique<ServerStmt>(db, sql)) {}

SqlStmt::~SqlStmt() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

// The source's m_stmt is cleared so that only the new object finalizes it; prepare() returns
// statements by value and depends on this move.
SqlStmt::SqlStmt(SqlStmt&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql)), m_server(std::move(other.m_server)),
      m_row(other.m_row), m_ran(other.m_ran) {
    other.m_stmt = nullptr;
}

void SqlStmt::fail() const { throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql); }

// On a server the first call runs the statement and receives all rows; m_row then walks them. With
// 3 rows the calls see m_row 0, 1 and 2 (true), then 3 (false).
bool SqlStmt::next() {
    if (m_server) {
        if (!m_ran) {
            m_server->run();
            m_ran = true;
            m_row = -1;
        }
        return ++m_row < m_server->result().rows();
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const QString err = QString::fromUtf8(sqlite3_errmsg(m_db));
    // The statement is reset before the throw so that it can be bound and stepped again
    // afterwards.
    sqlite3_reset(m_stmt);
    throw DbError(err, m_sql);
}

// On a server, reset drops the result and the ran flag. On SQLite the steps run to SQLITE_DONE and
// sqlite3_reset readies the statement for its next run without clearing the bindings.
void SqlStmt::exec() {
    if (m_server) {
        m_server->run();
        reset();
        return;
    }
    while (next()) {
    }
    sqlite3_reset(m_stmt);
}

SqlStmt& SqlStmt::bindNamed(const QVariantMap& params) {
    reset();
    if (m_server) {
        m_server->bindNamed(params);
        return *this;
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // A key without its colon gets one ("sn" becomes ":sn"); index 0 means the statement has
        // no such parameter, and that key is skipped.
        const QByteArray name = (it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key()).toUtf8();
        const int i = sqlite3_bind_parameter_index(m_stmt, name.constData());
        if (i <= 0) continue;
        const QVariant& v = it.value();
        // The Qt driver binds a null QString or QByteArray as NULL; so do we.
        const bool nullText = (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull()) ||
                              (v.typeId() == QMetaType::QByteArray && static_cast<const QByteArray*>(v.constData())->isNull());
        if (nullText) {
            if (sqlite3_bind_null(m_stmt, i) != SQLITE_OK) fail();
        } else {
            bindOne(i, v);
        }
    }
    return *this;
}

void SqlStmt::reset() {
    if (m_server) {
        m_server->clear();
        m_ran = false;
        m_row = -1;
        return;
    }
    // Bindings are cleared as well, so a parameter left unbound in the next use is NULL rather
    // than the previous value.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool SqlStmt::isNull(int col) const {
    if (m_server) return m_server->result().isNull(m_row, col);
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}
bool SqlStmt::isNumber(int col) const {
    // On a server any non-NULL value counts as a number.
    if (m_server) return !m_server->result().isNull(m_row, col);
    const int type = sqlite3_column_type(m_stmt, col);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}
double SqlStmt::real(int col) const {
    if (m_server) return m_server->result().real(m_row, col);
    return sqlite3_column_double(m_stmt, col);
}
qint64 SqlStmt::int64(int col) const {
    if (m_server) return m_server->result().int64(m_row, col);
    return sqlite3_column_int64(m_stmt, col);
}
QString SqlStmt::text(int col) const {
    if (m_server) return m_server->result().text(m_row, col);
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    // A NULL column gives a null QString; the byte length is asked for after sqlite3_column_text,
    // so it describes the converted text.
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, col)) : QString();
}

void SqlStmt::bindOne(int i, const QString& v) {
    // On a server a null QString is sent as an empty string, not as NULL.
    if (m_server) return m_server->bind(i, v.isNull() ? QString(QLatin1String("")) : v);
    const QByteArray utf8 = v.toUtf8();
    if (sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK) fail();
}
void SqlStmt::bindOne(int i, double v) {
    if (m_server) return m_server->bind(i, v);
    if (sqlite3_bind_double(m_stmt, i, v) != SQLITE_OK) fail();
}
void SqlStmt::bindOne(int i, qint64 v) {
    if (m_server) return m_server->bind(i, v);
    if (sqlite3_bind_int64(m_stmt, i, v) != SQLITE_OK) fail();
}
// Bool and all integer types bind as int64 (true binds 1), Float and Double as double, and
// anything else as its toString() text.
void SqlStmt::bindOne(int i, const QVariant& v) {
    if (m_server) return m_server->bind(i, v);
    if (v.isNull()) {
        if (sqlite3_bind_null(m_stmt, i) != SQLITE_OK) fail();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: bindOne(i, v.toDouble()); break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool: bindOne(i, v.toLongLong()); break;
    default: bindOne(i, v.toString()); break;
    }
}

SqlRun::SqlRun(const QString& connectionName) {
    // A server connection takes precedence; otherwise the Qt connection must be open and must be
    // SQLite, or the constructor throws.
    m_server = ::serverHandle(connectionName);  // also one the server dropped: told as lost, or opened again
    if (m_server) return;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isValid() || !db.isOpen()) throw DbError(QStringLiteral("数据库连接 %1 未打开").arg(connectionName));
    m_db = handleOf(db);
    if (!m_db) throw DbError(QStringLiteral("无法取得数据库句柄"));
}

SqlCachedStmt SqlRun::cached(const QString& sql) const {
    // The key is whichever handle is set, so each connection prepares a given SQL text once;
    // SqlCachedStmt keeps a reference to the statement held in the cache.
    auto& perDb = stmtCache()[m_server ? static_cast<const void*>(m_server) : static_cast<const void*>(m_db)];
    auto it = perDb.find(sql);
    if (it == perDb.end())
        it = perDb.insert(sql, m_server ? std::make_shared<SqlStmt>(m_server, sql) : std::make_shared<SqlStmt>(m_db, sql));
    return SqlCachedStmt(**it);
}

qint64 SqlRun::changes() const { return m_server ? serverChanges(m_server) : sqlite3_changes64(m_db); }

void execSqlCached(const QString& sql, const QVariantMap& params) {
    // Uses the default connection; bindNamed resets before binding, exec resets after running, and
    // the SqlCachedStmt resets once more when it goes out of scope.
    SqlCachedStmt s = SqlRun().cached(sql);
    s->bindNamed(params).exec();
}

namespace {
std::vector<SqlFunctionInstaller>& sqlFunctionInstallers() {
    static std::vector<SqlFunctionInstaller> installers;
    return installers;
}
}  // namespace

void addSqlFunctions(SqlFunctionInstaller installer) { sqlFunctionInstallers().push_back(installer); }

void installSqlFunctions(sqlite3* db) {
    // Installers run in the order they were added, and only on the handles this function is called
    // with.
    for (SqlFunctionInstaller install : sqlFunctionInstallers()) install(db);
}

void forgetCachedStatements(const QString& connectionName) {
    // Does nothing for an unknown connection name; a server connection is checked first, then the
    // SQLite handle.
    if (!QSqlDatabase::contains(connectionName)) return;
    if (pg_conn* pg = ::serverHandle(connectionName)) {
        stmtCache().erase(pg);
        return;
    }
    sqlite3* h = handleOf(QSqlDatabase::database(connectionName, false));
    if (h) stmtCache().erase(h);
}

SqlSavepoint::SqlSavepoint(const SqlRun& r) : m_db(r.handle()), m_server(r.serverHandle()) {
    // A server has no savepoint outside a transaction, so when idle this object begins and owns
    // the whole transaction.
    if (m_server && PQtransactionStatus(m_server) == PQTRANS_IDLE) {
        m_ownTransaction = true;
        run("begin");
    } else {
        run("savepoint sqlrun");
    }
}

namespace {
void runCommand(sqlite3* db, pg_conn* server, const char* sql) {
    if (server) {
        // Savepoint commands are offered to serverSendAhead first; when it takes them, no result
        // is read here.
        if (qstrncmp(sql, "savepoint ", 10) == 0 && serverSendAhead(server, sql)) return;
        PGresult* r = serverPQexec(server, sql);
        if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) throwServerError(server, r, QString::fromLatin1(sql));
        PQclear(r);
        return;
    }
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // If SQLite gives no message, the SQL text itself becomes the error text.
        const QString msg = QString::fromUtf8(err ? err : sql);
        sqlite3_free(err);
        throw DbError(msg);
    }
}
}  // namespace

void SqlSavepoint::run(const char* sql) const { runCommand(m_db, m_server, sql); }

SqlReadSnapshot::SqlReadSnapshot(const SqlRun& r) : m_db(r.handle()), m_server(r.serverHandle()) {
    if (m_server) {
        // Inside a transaction nothing is opened and m_own stays false, so the destructor ends
        // nothing.
        if (PQtransactionStatus(m_server) != PQTRANS_IDLE) return;
        runCommand(nullptr, m_server, "start transaction isolation level repeatable read, read only");
    } else {
        if (!sqlite3_get_autocommit(m_db)) return;
        runCommand(m_db, nullptr, "begin");
    }
    m_own = true;
}

SqlReadSnapshot::~SqlReadSnapshot() {
    // The snapshot only read, so it is committed; if the commit fails a rollback is tried, and
    // errors are swallowed because a destructor must not throw.
    if (!m_own) return;
    try {
        runCommand(m_db, m_server, "commit");
    } catch (...) {
        try {
            runCommand(m_db, m_server, "rollback");
        } catch (...) {
        }
    }
}

SqlSavepoint::~SqlSavepoint() {
    if (m_done) return;
    try {
        // Without commit(), an owned transaction is rolled back. A savepoint is rolled back to and
        // then released, because rolling back to a savepoint leaves it open.
        if (m_ownTransaction) {
            run("rollback");
        } else {
            run("rollback to sqlrun");
            run("release sqlrun");
        }
    } catch (...) {
    }
}

void SqlSavepoint::commit() {
    if (m_done) return;
    // m_done is set only after the command succeeded, so a failed commit still rolls back in the
    // destructor.
    run(m_ownTransaction ? "commit" : "release sqlrun");
    m_done = true;
}

void scanInKeyOrder(const SqlRun& run, const QString& table, const QStringList& key, const QString& cols,
                    const std::function<void(const SqlStmt&)>& row, int chunkRows) {
    // A server reads 50000 rows per chunk by default; SQLite takes limit -1 as no limit, so a file
    // reads every row through one statement.
    const int chunk = chunkRows > 0 ? chunkRows : run.isServer() ? 50000 : -1;  // SQLite: limit -1 is none
    const QString order = key.join(QLatin1Char(','));
    QStringList marks;
    for (int i = 1; i <= key.size(); ++i) marks << QStringLiteral("?%1").arg(i);
    // With key (code, id) and a chunk of 3 the tail is " order by code,id limit 3", and the later
    // statement adds "where (code,id)>(?1,?2)", a row-value comparison.
    const QString tail = QStringLiteral(" order by %1 limit %2").arg(order).arg(chunk);
    SqlStmt first = run.prepare(QStringLiteral("select %1,%2 from %3").arg(order, cols, table) + tail);
    SqlStmt next = run.prepare(QStringLiteral("select %1,%2 from %3 where (%1)>(%4)")
                                   .arg(order, cols, table, marks.join(QLatin1Char(','))) +
                               tail);
    SqlStmt* s = &first;
    for (;;) {
        qint64 n = 0;
        QStringList last;
        qint64 lastId = 0;
        while (s->next()) {
            ++n;
            row(*s);
            // The key is recorded only from the chunk's last row: its text columns, then its last
            // column as an integer id.
            if (n == chunk) {
                for (int i = 0; i + 1 < key.size(); ++i) last << s->text(i);
                lastId = s->int64(int(key.size()) - 1);
            }
        }
        // A short chunk ends the walk. With a chunk of 3, 7 rows arrive as 3, 3 and 1; 6 rows end
        // on an empty third chunk. With no limit the loop always returns after one pass.
        if (chunk <= 0 || n < chunk) return;
        // Clears the previous chunk's result and bindings before the last key read is bound.
        next.reset();
        for (int i = 0; i < last.size(); ++i) next.bindOne(i + 1, last[i]);
        next.bindOne(int(key.size()), lastId);
        s = &next;
    }
}
