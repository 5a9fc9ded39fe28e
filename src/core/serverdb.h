#pragma once
// Account sets on a PostgreSQL server. The connection is opened through Qt's QPSQL driver and kept in
// Qt's registry under its usual name ("ADOConn"); statements then run on the driver's libpq handle, so
// that parameters, types and errors behave the same way for every statement of the data layer.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>

struct pg_conn;
struct pg_result;
class DbError;

// Where a server account set lives. The password is never stored: it comes from the login window or
// from the user's PostgreSQL password file (~/.pgpass, or the file PGPASSFILE names).
struct ServerTarget {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // TLS: "disable", "require" or "verify-full" (the server's certificate checked against the CA
    // certificate file sslRootCert and the host name). Empty for a set recorded before the mode was kept:
    // libpq's own default, encrypted when the server offers it.
    QString sslMode;
    QString sslRootCert;

    bool isValid() const { return !host.isEmpty() && !database.isEmpty() && !user.isEmpty(); }
    // What is wrong with the TLS settings, in the operator's words; empty when they can be used.
    QString tlsProblem() const;
    // A new set on this machine needs no encryption; anywhere else it is required.
    static bool isThisMachine(const QString& host);
    static QString defaultSslMode(const QString& host);
    static const QStringList& sslModes();
    // "host:port/database" (the name shown to the operator and given on the command line).
    QString display() const;
    // postgresql://user[:password]@host[:port]/database[?sslmode=...&sslrootcert=...]; HOST[:PORT]/DBNAME
    // is also read.
    static ServerTarget fromUrl(const QString& url);
};

// An account set's key in the directory (zt_dbname) is its file name, or for a server set the URL
// without a password ("postgresql://user@host:port/database", with "?sslmode=..." when a mode is set), so
// every path that opens a set by its key (login, backup, restore, the command line) connects alike.
bool isServerKey(const QString& key);
QString serverKey(const ServerTarget& target);
// The password typed for a server this session (kept in memory only, to open it again after a
// restore or an operator change); empty: the password file, or none.
void rememberServerPassword(const QString& key, const QString& password);
QString rememberedServerPassword(const QString& key);

// True when the named connection is open on a server.
bool isServerConnection(const QString& connectionName = QStringLiteral("ADOConn"));
pg_conn* serverHandle(const QString& connectionName = QStringLiteral("ADOConn"));

// Opens the server database under the connection name (closing what was open under it). Throws
// DbError with a message naming the server and the reason.
void openServer(const QString& connectionName, const ServerTarget& target);
// Opens the account set on a server as the connection "ADOConn" (the file engine's connectDb).
void connectServerDb(const ServerTarget& target);
// Whether the named server connection is encrypted (TLS), and its protocol ("TLSv1.3"); empty when not.
QString serverTlsProtocol(const QString& connectionName = QStringLiteral("ADOConn"));
// The environment pg_dump and pg_restore need to connect with the set's TLS settings (PGSSLMODE,
// PGSSLROOTCERT); empty for a set without a recorded mode.
QList<QPair<QString, QString>> serverTlsEnvironment(const ServerTarget& target);
// The target a server connection was opened with (password left out).
ServerTarget serverTargetOf(const QString& connectionName = QStringLiteral("ADOConn"));

// The statement text with its parameters (":name", "?N" or "?") as $1, $2, ...; `names` receives the
// parameter of each $k: ":name" for a named one, "?N" for a numbered one. Every place a parameter
// stands is a $k of its own. "like" becomes "ilike": the program's LIKE ignores ASCII case, as
// SQLite's does.
QByteArray toServerSql(const QString& sql, QStringList* names);

// A connection the server dropped (restarted, a network cut, a killed session) is opened again before
// the next statement that runs outside a transaction; never inside one, where the statements after the
// cut would be committed without the ones before it. The data layer tells which connections hold a
// transaction through `allowed`.
void setServerReconnectAllowed(std::function<bool(const QString& connectionName)> allowed);
// Opens a dropped connection again (nothing when it is up). Throws DbError naming the server when it
// cannot be reached.
void reviveServerConnection(const QString& connectionName);

// The rows of one statement, values typed as the SQLite driver types them (integers qlonglong, money
// double, text QString).
class ServerResult {
public:
    ServerResult() = default;
    explicit ServerResult(pg_result* r);
    ~ServerResult();
    ServerResult(ServerResult&& o) noexcept;
    ServerResult& operator=(ServerResult&& o) noexcept;
    ServerResult(const ServerResult&) = delete;
    ServerResult& operator=(const ServerResult&) = delete;

    int rows() const;
    int columns() const;
    QString fieldName(int col) const;
    QVariant value(int row, int col) const;
    bool isNull(int row, int col) const;
    double real(int row, int col) const;  // NULL reads as 0
    qint64 int64(int row, int col) const;
    QString text(int row, int col) const;
    qint64 affected() const;

private:
    pg_result* m_r = nullptr;
};

// One value as a parameter in text form; `type` receives the type to declare (0: the server infers it).
QByteArray serverParamText(const QVariant& v, unsigned* type, bool* isNull);

// The parameters of one statement as libpq takes them (text form; a null pointer for NULL).
struct ServerParams {
    QVector<QByteArray> text;
    QVector<const char*> values;
    QVector<unsigned> types;
    QVector<bool> nulls;
    void add(const QVariant& v);
    void finish();  // points `values` at the texts; again after a copy
    // The value of each parameter of toServerSql's `names` from a statement's named parameters.
    static ServerParams named(const QStringList& names, const QVariantMap& params);
};

// Runs a statement with parameters by name (as DataQuery and execSql give them) or by position.
ServerResult serverExec(const QString& connectionName, const QString& sql, const QVariantMap& named);
ServerResult serverExecList(const QString& connectionName, const QString& sql, const QVariantList& positional);
// Runs text as it stands (several statements, function bodies): no parameters, no translation.
void serverExecRaw(const QString& connectionName, const QString& sql);

// The reason a connection (or a tool of the server's, pg_dump, pg_restore) failed, in the operator's words
// with the server's own text after it.
QString serverFailureReason(const QString& raw);

// Throws the DbError for a failed result or a lost connection.
void throwServerError(pg_conn* conn, pg_result* r, const QString& sql);
// The same error, from any thread: `server` names the server; `lostText` tells a lost connection, with the
// server (%1) and the reason (%2).
DbError serverError(pg_conn* conn, const pg_result* r, const QString& sql, const QString& server, const QString& lostText);
// The session settings of every connection, as libpq's connection option "options" gives them.
QByteArray serverSessionOptions();

// A statement prepared once on a server connection, executed many times (SqlStmt on a server).
class ServerStmt {
public:
    ServerStmt(pg_conn* conn, const QString& sql);
    ~ServerStmt();
    void clear();
    void bind(int index, const QVariant& v);  // 1-based, as "?N"
    void bindNamed(const QVariantMap& params);
    void run();  // executes with the values bound; the rows are kept
    const ServerResult& result() const { return m_result; }

private:
    pg_conn* m_conn;
    QString m_sql;
    QByteArray m_text;
    QStringList m_names;     // the parameter of each $k
    QVector<int> m_slot;     // the value slot each $k reads
    QVector<QVariant> m_values;
    bool m_writesOnly = false;  // an insert, update or delete that gives no rows: may be sent ahead
    QByteArray m_prepared;  // the server-side name, once prepared
    int m_generation = 0;   // the connection's life it was prepared in
    ServerResult m_result;
};

// Waits for a server's answer made by the data layer, all connections of the process together: every
// statement, prepare and connection opened counts one per answer it waits for. Read around an action
// (benchmarks, tests) to see what a desk far from the server pays for it.
qint64 serverRoundTrips();
void countServerRoundTrips(int waits = 1);
// The waits of libpq's opening of the connection `c` (null: one that failed at once).
int serverConnectWaits(pg_conn* c);
// libpq's calls that wait for the server, counted; the data layer makes its calls through these.
pg_result* serverPQexec(pg_conn* conn, const char* sql);
pg_result* serverPQexecParams(pg_conn* conn, const char* sql, int n, const unsigned* types, const char* const* values);

// Inside a transaction, sends a command of plain text (one statement, no parameters) without waiting for
// its answer, which the next statement waited for reads in the same round trip (libpq's pipeline mode);
// `startsTransaction` lets a "begin" go ahead of the statements it opens. False where it must run now.
bool serverSendAhead(pg_conn* conn, const char* sql, bool startsTransaction = false);
// The same with parameters in text form (one statement).
bool serverSendAheadParams(pg_conn* conn, const char* sql, int n, const char* const* values,
                           bool startsTransaction = false);
// Reads the answers of the statements sent ahead; throws the first failure among them.
void settleServer(pg_conn* conn);

// The number of rows the last statement on a server connection changed.
qint64 serverChanges(pg_conn* conn);
