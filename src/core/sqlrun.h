#pragma once
// Prepared statements straight on the native handle of a connection (a SQLite file or a server), for the
// few places where one statement runs many times in a row (the ledger walks). Errors throw DbError with
// the engine's text.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
class ServerStmt;

class SqlStmt {
public:
    SqlStmt(sqlite3* db, const QString& sql);
    SqlStmt(pg_conn* db, const QString& sql);
    ~SqlStmt();
    SqlStmt(SqlStmt&& other) noexcept;
    SqlStmt& operator=(SqlStmt&&) = delete;
    SqlStmt(const SqlStmt&) = delete;
    SqlStmt& operator=(const SqlStmt&) = delete;

    // Binds the values to ?1, ?2, ... after a reset.
    template <class... Args>
    SqlStmt& bind(const Args&... args) {
        reset();
        int i = 0;
        (bindOne(++i, args), ...);
        return *this;
    }
    // Binds values by parameter name (":sn" given as "sn") after a reset; names the statement lacks
    // are ignored and a null text binds NULL, as execSql does.
    SqlStmt& bindNamed(const QVariantMap& params);
    bool next();  // steps; true while there is a row
    void exec();  // steps to the end and resets
    void reset();

    bool isNull(int col) const;
    // Holds a number: not NULL, and in a file not text or a blob (SQLite keeps any value in any column;
    // a server's figure columns hold numbers only).
    bool isNumber(int col) const;
    double real(int col) const;  // NULL reads as 0
    qint64 int64(int col) const;
    QString text(int col) const;

    void bindOne(int i, const QString& v);
    void bindOne(int i, double v);
    void bindOne(int i, qint64 v);
    void bindOne(int i, int v) { bindOne(i, qint64(v)); }
    void bindOne(int i, const QVariant& v);

private:
    void fail() const;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    // On a server: the statement, and the row read (-1 before the first; the rows come at once).
    std::unique_ptr<ServerStmt> m_server;
    int m_row = -1;
    bool m_ran = false;
};

class SqlRun;

// A savepoint on the native handle for the span of one helper: released at commit(), rolled back
// when destroyed otherwise. Inside a DbTransaction it nests; outside one it is a transaction itself.
class SqlSavepoint {
public:
    explicit SqlSavepoint(const SqlRun& run);
    ~SqlSavepoint();
    void commit();
    SqlSavepoint(const SqlSavepoint&) = delete;
    SqlSavepoint& operator=(const SqlSavepoint&) = delete;

private:
    void run(const char* sql) const;
    sqlite3* m_db = nullptr;
    pg_conn* m_server = nullptr;
    bool m_ownTransaction = false;  // a server has no savepoint outside a transaction
    bool m_done = false;
};

// Several reads that see one state of the books: outside any transaction, a read-only transaction for
// the span of this object (a file's deferred one, which writers of other connections do not wait for;
// a server's repeatable read); inside one, nothing, since it already sees one state.
class SqlReadSnapshot {
public:
    explicit SqlReadSnapshot(const SqlRun& run);
    ~SqlReadSnapshot();
    SqlReadSnapshot(const SqlReadSnapshot&) = delete;
    SqlReadSnapshot& operator=(const SqlReadSnapshot&) = delete;

private:
    sqlite3* m_db = nullptr;
    pg_conn* m_server = nullptr;
    bool m_own = false;
};

// Every row of a table in the order of `key` (its primary key, the last column an integer id, the
// others text), with `cols` after the key's columns: `row` gets the statement on each row in turn. A
// server hands a statement's rows over at once, so there the rows are read in chunks of `chunkRows`
// (each after the last key read), and a million rows are never held together; a file streams them
// from one statement unless `chunkRows` is given.
void scanInKeyOrder(const SqlRun& run, const QString& table, const QStringList& key, const QString& cols,
                    const std::function<void(const SqlStmt&)>& row, int chunkRows = 0);

// A statement kept prepared on its connection for the next call; reset when this use ends, so no
// read stays open between uses.
class SqlCachedStmt {
public:
    explicit SqlCachedStmt(SqlStmt& stmt) : m_stmt(stmt) {}
    ~SqlCachedStmt() { m_stmt.reset(); }
    SqlCachedStmt(const SqlCachedStmt&) = delete;
    SqlCachedStmt& operator=(const SqlCachedStmt&) = delete;
    SqlStmt* operator->() const { return &m_stmt; }
    SqlStmt& operator*() const { return m_stmt; }

private:
    SqlStmt& m_stmt;
};

// The native handle of a Qt connection (default: the account set).
class SqlRun {
public:
    explicit SqlRun(const QString& connectionName = QStringLiteral("ADOConn"));
    SqlStmt prepare(const QString& sql) const { return m_server ? SqlStmt(m_server, sql) : SqlStmt(m_db, sql); }
    // The statement prepared once per connection (for statements that run on every audit line).
    SqlCachedStmt cached(const QString& sql) const;
    sqlite3* handle() const { return m_db; }       // null on a server
    pg_conn* serverHandle() const { return m_server; }  // null on a file
    bool isServer() const { return m_server != nullptr; }
    // The rows the last statement on the connection changed.
    qint64 changes() const;

private:
    sqlite3* m_db = nullptr;
    pg_conn* m_server = nullptr;
};

// execSql through a statement kept prepared on the account set's connection: for the statements a
// document's audit runs once per line, which would otherwise be parsed anew every time.
void execSqlCached(const QString& sql, const QVariantMap& params = {});

// Finalizes the statements kept for a connection; TF_DataModule::closeConnection calls it before the
// connection closes (SQLite refuses to close a connection with statements still prepared).
void forgetCachedStatements(const QString& connectionName);

// SQL functions a layer above adds to every connection (the ledger walks): each installer is called on
// the native handle of every connection opened after it was added. Layers add theirs at start-up
// (a static initializer), before the first connection opens.
using SqlFunctionInstaller = void (*)(sqlite3*);  // SQLite only: a server walks in C++ (see the callers)
void addSqlFunctions(SqlFunctionInstaller installer);
void installSqlFunctions(sqlite3* db);
