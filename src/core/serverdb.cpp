/*
 * Opens PostgreSQL connections through Qt's QPSQL driver and then works on the driver's libpq
 * handle directly. Statements written with :name, ?N and like are rewritten by toServerSql into $k
 * form, their values turned into text by serverParamText and ServerParams, and run either at once
 * (serverExec, serverExecList, serverExecRaw) or as prepared statements through ServerStmt, which
 * may send writes ahead in a pipeline. Shared state lives in function-local tables: the target
 * each connection name was opened with (password cleared), remembered passwords, the reconnect
 * predicate, and a per-handle generation count that reviveServerConnection raises so prepared
 * statement names from the old session are dropped. openServer must run before any statement on a
 * name; every exec goes through requireHandle, which may reopen a dropped connection first, and
 * failures become DbError with text an operator can act on.
 */
#include "core/serverdb.h"

#include "core/worklocks.h"

#include "core/dberror.h"
#include "core/serverpipe.h"

#include <postgresql/libpq-fe.h>

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QHostAddress>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Type oids the results are read by.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

// Connection name to the target it was opened with; filled by openServer, read by serverName,
// connectionNameOf and serverTargetOf.
QHash<QString, ServerTarget>& targets() {
    static QHash<QString, ServerTarget> t;
    return t;
}


// The reason a connection failed, in words an operator can act on, with the server's own text after it.
QString connectReason(const QString& raw) {
    // Matching is on the lowercased server text and the first test that fits picks the reason, so
    // the order matters: a message with both "database" and "does not exist" is reported as a
    // missing database before the role test is reached.
    const QString r = raw.toLower();
    QString why;
    if (r.contains(QLatin1String("password authentication failed")))
        why = QStringLiteral("用户名或密码错误");
    else if (r.contains(QLatin1String("no password supplied")))
        why = QStringLiteral("服务器要求输入密码");
    else if (r.contains(QLatin1String("connection refused")))
        why = QStringLiteral("服务器拒绝连接（数据库服务未启动，或主机、端口不对）");
    else if (r.contains(QLatin1String("could not translate host name")) || r.contains(QLatin1String("name or service not known")) ||
             r.contains(QLatin1String("temporary failure in name resolution")))
        why = QStringLiteral("找不到该主机");
    else if (r.contains(QLatin1String("timeout")) || r.contains(QLatin1String("timed out")))
        why = QStringLiteral("连接超时");
    else if (r.contains(QLatin1String("database")) && r.contains(QLatin1String("does not exist")))
        why = QStringLiteral("数据库不存在");
    else if (r.contains(QLatin1String("role")) && r.contains(QLatin1String("does not exist")))
        why = QStringLiteral("用户不存在");
    else if (r.contains(QLatin1String("no pg_hba.conf entry")))
        why = QStringLiteral("服务器不允许从本机连接");
    else if (r.contains(QLatin1String("server does not support ssl")))
        why = QStringLiteral("服务器不提供加密连接，而本帐套要求加密");
    else if (r.contains(QLatin1String("does not match host name")))
        why = QStringLiteral("服务器证书与主机名不符");
    else if (r.contains(QLatin1String("certificate verify failed")))
        why = QStringLiteral("服务器证书不是所指定的根证书签发的，无法验证");
    else if (r.contains(QLatin1String("root certificate file")))
        why = QStringLiteral("找不到或读不出根证书文件");
    // simplified joins libpq's multi-line text into one line; e.g. a matched timeout gives
    // "连接超时（timeout expired）", and with no match only the server text is returned.
    const QString text = raw.simplified();
    return why.isEmpty() ? text : why + QStringLiteral("（") + text + QStringLiteral("）");
}

// Prefers the display form of the target opened under the name whose handle is conn; a handle
// found under no name falls back to host:port/database as libpq reports them. Each step of the
// scan calls serverHandle.
QString serverName(pg_conn* conn) {
    for (auto it = targets().cbegin(); it != targets().cend(); ++it)
        if (serverHandle(it.key()) == conn) return it.value().display();
    return QStringLiteral("%1:%2/%3").arg(QString::fromUtf8(PQhost(conn)), QString::fromUtf8(PQport(conn)),
                                          QString::fromUtf8(PQdb(conn)));
}

// A null cell still carries the type its column would have: integers, oids and bools as qlonglong,
// float and numeric as double, everything else as text, the same types value() gives for non-null
// cells.
QVariant typedNull(Oid t) {
    switch (t) {
    case kInt8: case kInt2: case kInt4: case kOid: case kBool: return QVariant(QMetaType::fromType<qlonglong>());
    case kFloat4: case kFloat8: case kNumeric: return QVariant(QMetaType::fromType<double>());
    default: return QVariant(QMetaType::fromType<QString>());
    }
}

// from_chars reads the text without any locale; when it reports an error, strtod reads the same
// null-terminated text instead.
double parseReal(const char* s, int len) {
    double d = 0.0;
    const auto r = std::from_chars(s, s + len, d);
    if (r.ec == std::errc()) return d;
    return std::strtod(s, nullptr);  // Infinity, -Infinity, NaN
}

// Tries the key as recorded by toServerSql (":name") and then without its colon, so maps keyed
// "name" or ":name" both work; an absent key gives an invalid QVariant, which binds NULL.
QVariant lookup(const QVariantMap& named, const QString& key) {
    auto it = named.constFind(key);
    if (it != named.cend()) return *it;
    const QString bare = key.startsWith(QLatin1Char(':')) ? key.mid(1) : key;
    it = named.constFind(bare);
    return it != named.cend() ? *it : QVariant();
}

// finish() must run first so the value pointers point into p.text. A null result counts as a fatal
// error; throwServerError clears r before throwing. On success the affected-row count is recorded
// for the connection and ownership of r passes to ServerResult.
ServerResult execParams(pg_conn* conn, const QString& sql, const QByteArray& text, ServerParams& p) {
    p.finish();
    PGresult* r = serverPQexecParams(conn, text.constData(), int(p.values.size()), p.types.constData(), p.values.constData());
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throwServerError(conn, r, sql);
    setServerChanges(conn, QByteArray(PQcmdTuples(r)).toLongLong());
    return ServerResult(r);
}

// Empty until setServerReconnectAllowed is called, and while empty reviveIfAllowed never reopens
// anything.
std::function<bool(const QString&)>& reconnectAllowed() {
    static std::function<bool(const QString&)> f;
    return f;
}

// How many times each connection was opened again: statements prepared before are gone on the server.
QHash<pg_conn*, int>& generations() {
    // A handle never revived reads 0 through value(); ServerStmt compares this count with the one
    // it prepared under.
    static QHash<pg_conn*, int> g;
    return g;
}

// The reverse of targets(): the name whose handle is conn, or an empty string, which
// reviveIfAllowed takes as "do not reopen".
QString connectionNameOf(pg_conn* conn) {
    for (auto it = targets().cbegin(); it != targets().cend(); ++it)
        if (serverHandle(it.key()) == conn) return it.key();
    return {};
}

// The statements Qt's driver runs itself when it opens a connection: the client encoding, the date
// style and bytea's output form, each a wait of its own.
constexpr int kDriverOpenStatements = 3;

// The waits of opening a connection: libpq's own and the driver's statements.
int connectWaits(pg_conn* c) { return serverConnectWaits(c) + (c ? kDriverOpenStatements : 0); }

// Reopens only when libpq calls the connection bad, the name is known, and the predicate is set
// and agrees; otherwise the next statement fails with the lost-connection text from serverError.
void reviveIfAllowed(pg_conn* c, const QString& connectionName) {
    if (PQstatus(c) == CONNECTION_BAD && !connectionName.isEmpty() && reconnectAllowed() && reconnectAllowed()(connectionName))
        reviveServerConnection(connectionName);
}

// Throws when the name has no driver handle; otherwise a dropped connection may be reopened here
// before any statement is sent.
pg_conn* requireHandle(const QString& connectionName) {
    pg_conn* c = serverHandle(connectionName);
    if (!c) throw DbError(QStringLiteral("数据库连接 %1 未打开").arg(connectionName));
    reviveIfAllowed(c, connectionName);
    return c;
}

}  // namespace

// A value of a libpq connect option, quoted (Qt's driver puts the options into the connection string).
static QString optionValue(QString v) {
    // Backslashes are doubled before quotes are escaped, so the backslash put before a quote is
    // not doubled again; e.g. C:\a'b becomes 'C:\\a\'b'.
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// e.g. host db1, port 5432, database jxc gives "db1:5432/jxc"; user, password and TLS settings are
// left out.
QString ServerTarget::display() const { return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database); }

ServerTarget ServerTarget::fromUrl(const QString& url) {
    ServerTarget t;
    QString s = url.trimmed();
    if (!s.contains(QLatin1String("://"))) s = QStringLiteral("postgresql://") + s;
    const QUrl u(s);
    t.host = u.host();
    t.port = u.port(5432);
    t.database = u.path().mid(1);
    t.user = u.userName();
    t.password = u.password();
    const QUrlQuery q(u);
    t.sslMode = q.queryItemValue(QStringLiteral("sslmode"), QUrl::FullyDecoded);
    t.sslRootCert = q.queryItemValue(QStringLiteral("sslrootcert"), QUrl::FullyDecoded);
    return t;
}

// The modes tlsProblem accepts; an empty mode is not listed but is allowed there, and openServer
// then passes no sslmode so libpq's default applies.
const QStringList& ServerTarget::sslModes() {
    static const QStringList modes{QStringLiteral("disable"), QStringLiteral("require"), QStringLiteral("verify-full")};
    return modes;
}

// An empty host or a path starting with '/' means a Unix socket, so local; brackets of an IPv6
// form such as [::1] are stripped before parsing, and any other name that is not an address counts
// as remote because QHostAddress is null for it.
bool ServerTarget::isThisMachine(const QString& host) {
    const QString h = host.trimmed().toLower();
    if (h.isEmpty() || h.startsWith(QLatin1Char('/')) || h == QLatin1String("localhost")) return true;  // a unix socket folder
    const QHostAddress a(h.startsWith(QLatin1Char('[')) ? h.mid(1, h.size() - 2) : h);
    return !a.isNull() && a.isLoopback();
}

QString ServerTarget::defaultSslMode(const QString& host) {
    return isThisMachine(host) ? QStringLiteral("disable") : QStringLiteral("require");
}

// Empty when the settings are usable, else the first problem found. openServer joins its connect
// options with semicolons, so a root certificate path holding one would break that list.
QString ServerTarget::tlsProblem() const {
    if (!sslMode.isEmpty() && !sslModes().contains(sslMode))
        return QStringLiteral("加密方式“%1”无效，应为 disable、require 或 verify-full").arg(sslMode);
    if (sslMode == QLatin1String("verify-full") && sslRootCert.trimmed().isEmpty())
        return QStringLiteral("加密方式 verify-full 需要指定签发服务器证书的根证书文件");
    if (sslRootCert.contains(QLatin1Char(';'))) return QStringLiteral("根证书文件的路径中不能有分号");
    return {};
}

bool isServerKey(const QString& key) { return key.startsWith(QLatin1String("postgresql://")); }

QString serverKey(const ServerTarget& t) {
    QString key = QStringLiteral("postgresql://%1@%2:%3/%4").arg(t.user, t.host).arg(t.port).arg(t.database);
    if (!t.sslMode.isEmpty()) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("sslmode"), t.sslMode);
        if (!t.sslRootCert.isEmpty())
            q.addQueryItem(QStringLiteral("sslrootcert"), QString::fromUtf8(QUrl::toPercentEncoding(t.sslRootCert, "/")));
        key += QLatin1Char('?') + q.query(QUrl::FullyEncoded);
    }
    return key;
}

namespace {
// Held in memory only, keyed as the caller gives them; an unknown key reads as an empty string.
QHash<QString, QString>& passwords() {
    static QHash<QString, QString> p;
    return p;
}
}  // namespace

void rememberServerPassword(const QString& key, const QString& password) { passwords().insert(key, password); }
QString rememberedServerPassword(const QString& key) { return passwords().value(key); }

// True also for a connection the server dropped, since serverHandle does not ask isOpen.
bool isServerConnection(const QString& connectionName) { return serverHandle(connectionName) != nullptr; }

// Looks the database up without opening it; the handle is read only when the driver's QVariant
// names libpq's connection pointer under either spelling, so any other driver yields nullptr.
pg_conn* serverHandle(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) return nullptr;
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isValid()) return nullptr;
    // Not isOpen(): the driver calls a connection the server dropped closed, and it is still the set's
    // connection (to be told as lost, and opened again). A closed one has no handle.
    const QVariant v = db.driver()->handle();
    if (v.isValid() && (qstrcmp(v.typeName(), "pg_conn*") == 0 || qstrcmp(v.typeName(), "PGconn*") == 0))
        return *static_cast<pg_conn* const*>(v.constData());
    return nullptr;
}

// Figures travel as text: the shortest form that reads back as the same double. Notices (a table that did
// not exist for "drop table if exists") are no news. A workstation that vanished (switched off, network
// gone) is noticed by the server within about a minute, and a transaction left open for two minutes is
// ended: either way the server undoes its work and frees what it held for the other desks. The server's
// JIT compiler is left out: it spent 0.1–0.8 s compiling the expressions of a report over the ledger
// (进销存汇总表 over all time: 1.4 s with it, 0.6 s without), longer than any of our statements runs.
struct SessionSetting {
    const char* name;
    const char* value;
};
// Each pair is applied after every connect and reconnect by sessionSettingsSql and also listed as
// -c options by serverSessionOptions, so both forms stay the same.
constexpr SessionSetting kSessionSettings[] = {
    {"jit", "off"}, {"extra_float_digits", "1"}, {"client_min_messages", "warning"},
    {"standard_conforming_strings", "on"}, {"tcp_keepalives_idle", "30"}, {"tcp_keepalives_interval", "10"},
    {"tcp_keepalives_count", "3"}, {"idle_in_transaction_session_timeout", "2min"}};
// What Qt's driver sets itself when it opens a connection (besides the client encoding, UTF-8).
constexpr SessionSetting kDriverSettings[] = {{"DateStyle", "ISO"}, {"bytea_output", "escape"}};

// e.g. "set jit='off'; set extra_float_digits='1'; ..." as one string for serverExecRaw; the
// values hold no quotes, so none are escaped.
static QString sessionSettingsSql() {
    QStringList sets;
    for (const SessionSetting& s : kSessionSettings)
        sets << QStringLiteral("set %1='%2'").arg(QLatin1String(s.name), QLatin1String(s.value));
    return sets.join(QStringLiteral("; "));
}

// e.g. "-c jit=off -c extra_float_digits=1 ... -c bytea_output=escape", the driver's settings
// last, with the trailing space trimmed.
QByteArray serverSessionOptions() {
    QByteArray out;
    auto add = [&](const SessionSetting& s) { out += QByteArray("-c ") + s.name + '=' + s.value + ' '; };
    for (const SessionSetting& s : kSessionSettings) add(s);
    for (const SessionSetting& s : kDriverSettings) add(s);
    return out.trimmed();
}

// The old connection is closed inside its own braces so that copy of QSqlDatabase is gone before
// removeDatabase, which otherwise warns that the connection is still in use.
void openServer(const QString& connectionName, const ServerTarget& target) {
    if (QSqlDatabase::contains(connectionName)) {
        { QSqlDatabase old = QSqlDatabase::database(connectionName, false); if (old.isOpen()) old.close(); }
        QSqlDatabase::removeDatabase(connectionName);
    }
    // Both checks come before addDatabase, so a missing driver or a bad TLS setting leaves nothing
    // registered under the name.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw DbError(QStringLiteral("无法连接数据库服务器 %1：本机没有安装 PostgreSQL 数据库驱动（libqt6sql6-psql）")
                          .arg(target.display()));
    if (const QString bad = target.tlsProblem(); !bad.isEmpty())
        throw DbError(QStringLiteral("无法连接数据库服务器 %1：%2").arg(target.display(), bad));
    QString err;
    {
        // db lives only in this scope, so no copy remains when a failed open is removed below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(target.host);
        db.setPort(target.port);
        db.setDatabaseName(target.database);
        db.setUserName(target.user);
        if (!target.password.isEmpty()) db.setPassword(target.password);
        // The client keepalives match the server-side tcp_keepalives values in kSessionSettings
        // (30, 10, 3); connect_timeout bounds each attempt to ten seconds. The root certificate
        // goes in only under verify-full, quoted by optionValue.
        QString options = QStringLiteral("connect_timeout=10;application_name=jxc;keepalives=1;keepalives_idle=30;"
                                         "keepalives_interval=10;keepalives_count=3");
        if (!target.sslMode.isEmpty()) options += QStringLiteral(";sslmode=") + target.sslMode;
        if (target.sslMode == QLatin1String("verify-full"))
            options += QStringLiteral(";sslrootcert=") + optionValue(target.sslRootCert);
        db.setConnectOptions(options);
        // Prefers the server's own text, falling back to Qt's when there is none; it is turned
        // into operator text by connectReason.
        if (!db.open()) err = db.lastError().databaseText().isEmpty() ? db.lastError().text() : db.lastError().databaseText();
        // Counted even for a failed open; with no handle connectWaits gives 1.
        countServerRoundTrips(connectWaits(serverHandle(connectionName)));
    }
    if (!err.isNull()) {
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(QStringLiteral("无法连接数据库服务器 %1：%2").arg(target.display(), connectReason(err)));
    }
    // The stored target drops the password, so targets() never holds one; the session settings go
    // out last, through requireHandle on the name just registered.
    ServerTarget kept = target;
    kept.password.clear();
    targets().insert(connectionName, kept);
    serverExecRaw(connectionName, sessionSettingsSql());
}

QString serverFailureReason(const QString& raw) { return connectReason(raw); }

void setServerReconnectAllowed(std::function<bool(const QString&)> allowed) { reconnectAllowed() = std::move(allowed); }

// Does nothing without a handle or when the connection is not bad. PQreset reopens the same
// handle, so serverHandle keeps returning it; the generation rises before the settings are
// reapplied, and serverExecRaw then finds the connection good and does not reset again.
void reviveServerConnection(const QString& connectionName) {
    pg_conn* c = serverHandle(connectionName);
    if (!c || PQstatus(c) != CONNECTION_BAD) return;
    PQreset(c);
    countServerRoundTrips(serverConnectWaits(c));
    if (PQstatus(c) != CONNECTION_OK)
        throw DbError(QStringLiteral("无法连接数据库服务器 %1：%2")
                          .arg(serverName(c), connectReason(QString::fromUtf8(PQerrorMessage(c)))));
    // operator[] inserts 0 for a first reset, so it becomes 1.
    ++generations()[c];
    serverExecRaw(connectionName, sessionSettingsSql());
}

ServerTarget serverTargetOf(const QString& connectionName) { return targets().value(connectionName); }

// Empty without a handle or without TLS; otherwise libpq's protocol attribute (e.g. "TLSv1.3"), or
// plain "TLS" when libpq gives none.
QString serverTlsProtocol(const QString& connectionName) {
    pg_conn* c = serverHandle(connectionName);
    if (!c || !PQsslInUse(c)) return {};
    const char* protocol = PQsslAttribute(c, "protocol");
    return protocol ? QString::fromLatin1(protocol) : QStringLiteral("TLS");
}

// The same TLS choice as openServer's options as environment pairs: nothing without a mode, the
// mode otherwise, and the root certificate only under verify-full.
QList<QPair<QString, QString>> serverTlsEnvironment(const ServerTarget& t) {
    QList<QPair<QString, QString>> env;
    if (t.sslMode.isEmpty()) return env;
    env.append({QStringLiteral("PGSSLMODE"), t.sslMode});
    if (t.sslMode == QLatin1String("verify-full")) env.append({QStringLiteral("PGSSLROOTCERT"), t.sslRootCert});
    return env;
}

// e.g. "select * from t where a=:x and b like ? and c=:x" becomes "select * from t where a=$1 and
// b ilike $2 and c=$3" with names [":x", "?1", ":x"].
QByteArray toServerSql(const QString& sql, QStringList* names) {
    // Each occurrence of a parameter is a $k of its own: the server infers a type for each place
    // (a value inserted into a varchar column and compared as text elsewhere is not one type).
    QString out;
    out.reserve(sql.size() + 16);
    QStringList found;
    int positional = 0;
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // A doubled quote inside is an escaped quote and does not end the run, so 'it''s' is
        // copied whole; an unclosed quote copies everything to the end.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {  // a literal or a quoted name, as it stands
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j;
            continue;
        }
        // A line comment is copied up to and including its newline, or to the end of the text, so
        // a colon or question mark inside it is never taken for a parameter.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0) j = n - 1;
            out += sql.mid(i, j - i + 1);
            i = j;
            continue;
        }
        // Taken before the parameter test, so the second colon of x::int is not read as the start
        // of a name.
        if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {  // a cast
            out += QLatin1String("::");
            ++i;
            continue;
        }
        // The recorded name keeps its colon, which lookup and ServerStmt::bindNamed expect.
        if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_'))) ++j;
            found << sql.mid(i, j - i);
            out += QLatin1Char('$') + QString::number(found.size());
            i = j - 1;
            continue;
        }
        // Words are consumed whole, including digits and '$', so only the word like itself changes
        // and likely or a name such as a$like stays as written.
        if (c.isLetter() || c == QLatin1Char('_')) {  // a word; "like" ignores ASCII case, as SQLite's does
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$'))) ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            if (word.compare(QLatin1String("like"), Qt::CaseInsensitive) == 0)
                out += QLatin1String("ilike");
            else
                out += word;
            i = j - 1;
            continue;
        }
        // "?3" keeps its own number and a bare "?" takes the next running number, counted apart
        // from numbered ones; e.g. "? ?5 ?" records ?1, ?5, ?2.
        if (c == QLatin1Char('?')) {
            int j = i + 1;
            while (j < n && sql[j].isDigit()) ++j;
            const int k = j > i + 1 ? sql.mid(i + 1, j - i - 1).toInt() : ++positional;
            found << QStringLiteral("?%1").arg(k);
            out += QLatin1Char('$') + QString::number(found.size());
            i = j - 1;
            continue;
        }
        out += c;
    }
    // names may be nullptr when the caller wants only the text.
    if (names) *names = found;
    return out.toUtf8();
}

// Type 0 leaves the type to the server's inference at each place; only doubles and floats are sent
// as float8.
QByteArray serverParamText(const QVariant& v, unsigned* type, bool* isNull) {
    *type = 0;
    *isNull = false;
    // A null text binds NULL, as the SQLite driver binds it.
    const bool nullText = (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull()) ||
                          (v.typeId() == QMetaType::QByteArray && static_cast<const QByteArray*>(v.constData())->isNull());
    // Invalid and null variants and null strings or byte arrays bind NULL, while an empty non-null
    // string binds ''.
    if (!v.isValid() || v.isNull() || nullText) {
        *isNull = true;
        return {};
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Shortest text that reads back as the same double: figures stay equal bit for bit.
        const double d = v.toDouble();
        *type = kFloat8;
        // d != d holds only for NaN; the three special values use the server's float8 spellings,
        // and to_chars writes the shortest text that reads back to the same double, e.g. 0.1 as
        // "0.1".
        if (d != d) return QByteArrayLiteral("NaN");
        if (d == std::numeric_limits<double>::infinity()) return QByteArrayLiteral("Infinity");
        if (d == -std::numeric_limits<double>::infinity()) return QByteArrayLiteral("-Infinity");
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, d);
        return QByteArray(buf, int(r.ptr - buf));
    }
    // Sent as "1" or "0" with no type, so the server reads them by the type inferred at the place.
    case QMetaType::Bool: return v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return QByteArray::number(v.toLongLong());
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODate).toUtf8();
    case QMetaType::QByteArray: return v.toByteArray();
    default: return v.toString().toUtf8();
    }
}

// The four vectors grow together, one entry per place; values holds nullptr until finish, since
// text may move its buffers while it grows.
void ServerParams::add(const QVariant& v) {
    unsigned t = 0;
    bool null = false;
    text.push_back(serverParamText(v, &t, &null));
    types.push_back(t);
    values.push_back(nullptr);
    if (null) text.back() = QByteArray();
    nulls.push_back(null);
}

// Must come after the last add and before sending; the pointers stay valid only while text is left
// unchanged.
void ServerParams::finish() {
    for (int i = 0; i < text.size(); ++i) values[i] = nulls[i] ? nullptr : text[i].constData();
}

// One value per occurrence in $k order, so a name used twice is looked up and added twice.
ServerParams ServerParams::named(const QStringList& names, const QVariantMap& params) {
    ServerParams p;
    for (const QString& name : names) p.add(lookup(params, name));
    return p;
}

// The result's message is preferred, then the connection's. A bad connection yields lostText with
// the server name and message and no SQLSTATE; otherwise the "ERROR:" prefix is cut, and a
// deadlock (40P01) or serialization failure (40001) is given kBusyMessage while keeping its
// SQLSTATE.
DbError serverError(pg_conn* conn, const pg_result* r, const QString& sql, const QString& server, const QString& lostText) {
    QString msg = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : QString();
    if (msg.isEmpty()) msg = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString sqlState = state ? QString::fromLatin1(state) : QString();
    if (PQstatus(conn) == CONNECTION_BAD)
        return DbError(lostText.arg(server, msg.simplified()), sql);
    if (msg.startsWith(QLatin1String("ERROR:"))) msg = msg.mid(6).trimmed();
    // Two desks that blocked each other: the server let one go on; the other's work is undone and
    // runs again (runRetrying), and the operator hears of it only when that keeps failing.
    if (sqlState == QLatin1String("40P01") || sqlState == QLatin1String("40001")) msg = kBusyMessage;
    return DbError(msg, sql, sqlState);
}

// The server name is looked up only when the connection is lost, the one case lostText uses it. r
// is cleared here, so callers must not touch it after the call.
void throwServerError(pg_conn* conn, pg_result* r, const QString& sql) {
    const QString server = PQstatus(conn) == CONNECTION_BAD ? serverName(conn) : QString();
    DbError e = serverError(conn, r, sql, server, QStringLiteral("与数据库服务器 %1 的连接已中断（%2），本次操作没有保存。"));
    if (r) PQclear(r);
    throw e;
}

// Each occurrence is bound from the map by its name; a name absent from the map binds NULL.
ServerResult serverExec(const QString& connectionName, const QString& sql, const QVariantMap& named) {
    pg_conn* conn = requireHandle(connectionName);
    QStringList names;
    const QByteArray text = toServerSql(sql, &names);
    ServerParams p = ServerParams::named(names, named);
    return execParams(conn, sql, text, p);
}

// Only ? places take values: ?N reads element N-1, a bare ? its running number; a :name or an
// index outside the list binds NULL. E.g. "?2 and ?" with [a, b] binds b then a.
ServerResult serverExecList(const QString& connectionName, const QString& sql, const QVariantList& positional) {
    pg_conn* conn = requireHandle(connectionName);
    QStringList names;
    const QByteArray text = toServerSql(sql, &names);
    ServerParams p;
    for (const QString& name : names) {
        const int k = name.startsWith(QLatin1Char('?')) ? name.mid(1).toInt() - 1 : -1;
        p.add(k >= 0 && k < positional.size() ? positional[k] : QVariant());
    }
    return execParams(conn, sql, text, p);
}

// Simple query protocol with no parameters and no rewriting, so several statements joined by ';'
// can go in one call, as sessionSettingsSql's do; the result is discarded.
void serverExecRaw(const QString& connectionName, const QString& sql) {
    pg_conn* conn = requireHandle(connectionName);
    PGresult* r = serverPQexec(conn, sql.toUtf8().constData());
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throwServerError(conn, r, sql);
    PQclear(r);
}


// The TCP handshake, the startup message and the two further steps of a password exchange (SCRAM).
int serverConnectWaits(pg_conn* c) {
    // No handle counts one wait; a password login counts 4, and connectWaits adds the driver's 3
    // statements for 7.
    if (!c) return 1;
    return 2 + (PQconnectionUsedPassword(c) ? 2 : 0);
}


// ---------------------------------------------------------------------------

ServerResult::ServerResult(pg_result* r) : m_r(r) {}
// Each ServerResult owns its pg_result; a move leaves the source empty, so a result is cleared
// exactly once.
ServerResult::~ServerResult() {
    if (m_r) PQclear(m_r);
}
ServerResult::ServerResult(ServerResult&& o) noexcept : m_r(o.m_r) { o.m_r = nullptr; }
ServerResult& ServerResult::operator=(ServerResult&& o) noexcept {
    if (this != &o) {
        if (m_r) PQclear(m_r);
        m_r = o.m_r;
        o.m_r = nullptr;
    }
    return *this;
}

// A default-constructed result reads as 0 rows and 0 columns; the cell readers below expect a
// result to be there.
int ServerResult::rows() const { return m_r ? PQntuples(m_r) : 0; }
int ServerResult::columns() const { return m_r ? PQnfields(m_r) : 0; }
QString ServerResult::fieldName(int col) const { return QString::fromUtf8(PQfname(m_r, col)); }
bool ServerResult::isNull(int row, int col) const { return PQgetisnull(m_r, row, col) != 0; }
// A command without a count gives an empty string, which reads as 0.
qint64 ServerResult::affected() const { return m_r ? QByteArray(PQcmdTuples(m_r)).toLongLong() : 0; }

// A null reads as 0.0; bools come as "t" or "f" and are read by their first character, all else is
// parsed as a decimal.
double ServerResult::real(int row, int col) const {
    if (isNull(row, col)) return 0.0;
    const Oid t = PQftype(m_r, col);
    const char* s = PQgetvalue(m_r, row, col);
    if (t == kBool) return s[0] == 't' ? 1.0 : 0.0;
    return parseReal(s, PQgetlength(m_r, row, col));
}

// Float and numeric columns are truncated toward zero, e.g. 2.7 gives 2; other text is read as a
// base-10 integer.
qint64 ServerResult::int64(int row, int col) const {
    if (isNull(row, col)) return 0;
    const Oid t = PQftype(m_r, col);
    const char* s = PQgetvalue(m_r, row, col);
    if (t == kBool) return s[0] == 't' ? 1 : 0;
    if (t == kFloat8 || t == kFloat4 || t == kNumeric) return qint64(parseReal(s, PQgetlength(m_r, row, col)));
    return std::strtoll(s, nullptr, 10);
}

QString ServerResult::text(int row, int col) const {
    if (isNull(row, col)) return {};
    return QString::fromUtf8(PQgetvalue(m_r, row, col), PQgetlength(m_r, row, col));
}

// The column's type oid picks the variant type, so a cell and a null of one column have the same
// type.
QVariant ServerResult::value(int row, int col) const {
    const Oid t = PQftype(m_r, col);
    if (isNull(row, col)) return typedNull(t);
    switch (t) {
    case kInt8: case kInt2: case kInt4: case kOid: case kBool: return QVariant(int64(row, col));
    case kFloat4: case kFloat8: case kNumeric: return QVariant(real(row, col));
    default: return QVariant(text(row, col));
    }
}

// ---------------------------------------------------------------------------

ServerStmt::ServerStmt(pg_conn* conn, const QString& sql) : m_conn(conn), m_sql(sql) {
    // The statement is rewritten once here; each run only binds values.
    if (!m_conn) throw DbError(QStringLiteral("数据库连接未打开"), sql);
    m_text = toServerSql(sql, &m_names);
    {
        // Only insert, update or delete with no "returning" anywhere in the text count as writes
        // whose answer nobody reads, the ones run() may send ahead.
        const QString head = sql.trimmed().left(7).toLower();
        m_writesOnly = (head.startsWith(QLatin1String("insert")) || head.startsWith(QLatin1String("update")) ||
                        head.startsWith(QLatin1String("delete"))) &&
                       !sql.contains(QLatin1String("returning"), Qt::CaseInsensitive);
    }
    // Slots numbered as SQLite numbers a statement's parameters: "?N" is N, a name takes the next
    // number at its first place; every place of one parameter reads its slot.
    QHash<QString, int> slotOfName;
    // e.g. names [":a", "?3", ":a", ":b"] take slots 1, 3, 1, 4, so m_slot is [0, 2, 0, 3] and
    // m_values has 4 entries; "?0" gives slot -1, which run() binds as NULL.
    int top = 0;
    for (const QString& name : std::as_const(m_names)) {
        int slot;
        if (name.startsWith(QLatin1Char('?'))) {
            slot = name.mid(1).toInt();
        } else {
            slot = slotOfName.value(name);
            if (!slot) slotOfName.insert(name, slot = top + 1);
        }
        top = qMax(top, slot);
        m_slot.push_back(slot - 1);
    }
    m_values.resize(top);
}

// deallocate is sent only for a name prepared in the connection's current generation, on a good
// connection not in a failed transaction, where the server would reject it.
ServerStmt::~ServerStmt() {
    if (!m_prepared.isEmpty() && generations().value(m_conn) == m_generation && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_INERROR) {
        try {
            PGresult* r = serverPQexec(m_conn, ("deallocate " + m_prepared).constData());
            if (r) PQclear(r);
        } catch (const DbError&) {
            // a failure sent ahead: its transaction tells it at its end
        }
    }
}

// Every slot becomes invalid, so it binds NULL until bound again.
void ServerStmt::clear() {
    for (QVariant& v : m_values) v = QVariant();
}

// Index is 1-based, matching the slot numbers; an index outside the slots is ignored.
void ServerStmt::bind(int index, const QVariant& v) {
    if (index >= 1 && index <= m_values.size()) m_values[index - 1] = v;
}

// Only named places are filled; ? slots keep their values, and a name absent from the map sets its
// slot to NULL.
void ServerStmt::bindNamed(const QVariantMap& params) {
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].startsWith(QLatin1Char(':'))) m_values[m_slot[i]] = lookup(params, m_names[i]);
}

void ServerStmt::run() {
    // Reopening raises the generation, which the next line compares with this statement's.
    if (PQstatus(m_conn) == CONNECTION_BAD) reviveIfAllowed(m_conn, connectionNameOf(m_conn));
    if (generations().value(m_conn) != m_generation) m_prepared.clear();  // gone with the old session
    ServerParams p;
    for (const int slot : std::as_const(m_slot)) p.add(slot >= 0 ? m_values[slot] : QVariant());
    p.finish();
    // Sent ahead inside a transaction when nobody reads its answer; with others sent ahead, sent after
    // them and waited for in the same round trip.
    const bool ahead = m_writesOnly && (serverHasPending(m_conn) || PQtransactionStatus(m_conn) == PQTRANS_INTRANS);
    // The pipeline path is taken when this write can go ahead or others are already waiting, and
    // only if serverStartPipe agrees; otherwise the plain path below is used.
    if ((ahead || serverHasPending(m_conn)) && serverStartPipe(m_conn)) {
        if (m_prepared.isEmpty()) {
            const QByteArray name = nextServerStatementName();
            // The name is kept once the prepare is sent, before its answer, so a later run reuses
            // it in the same session.
            if (PQsendPrepare(m_conn, name.constData(), m_text.constData(), int(p.types.size()), p.types.constData()) != 1) {
                serverSettle(m_conn, nullptr);
                throwServerError(m_conn, nullptr, m_sql);
            }
            serverNoteSent(m_conn, m_sql);
            m_prepared = name;
            m_generation = generations().value(m_conn);
        }
        if (PQsendQueryPrepared(m_conn, m_prepared.constData(), int(p.values.size()), p.values.constData(), nullptr,
                                nullptr, 0) != 1) {
            serverSettle(m_conn, nullptr);
            throwServerError(m_conn, nullptr, m_sql);
        }
        // Cleared so rows of an earlier run are not read as this one's.
        m_result = ServerResult();
        if (ahead) {
            // Returns without waiting; the answer is taken later with the others sent ahead.
            serverNoteSent(m_conn, m_sql);
            return;
        }
        // Waits for everything sent ahead and this statement in one round trip, and takes this
        // statement's answer.
        PGresult* r = serverSettle(m_conn, &m_sql);
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throwServerError(m_conn, r, m_sql);
        setServerChanges(m_conn, QByteArray(PQcmdTuples(r)).toLongLong());
        m_result = ServerResult(r);
        return;
    }
    // Plain path: prepare once per session, then execute, each counted as one round trip.
    if (m_prepared.isEmpty()) {
        const QByteArray name = nextServerStatementName();
        countServerRoundTrips();
        PGresult* r = PQprepare(m_conn, name.constData(), m_text.constData(), int(p.types.size()), p.types.constData());
        if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) throwServerError(m_conn, r, m_sql);
        PQclear(r);
        m_prepared = name;
        m_generation = generations().value(m_conn);
    }
    countServerRoundTrips();
    PGresult* r = PQexecPrepared(m_conn, m_prepared.constData(), int(p.values.size()), p.values.constData(), nullptr,
                                 nullptr, 0);
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throwServerError(m_conn, r, m_sql);
    setServerChanges(m_conn, QByteArray(PQcmdTuples(r)).toLongLong());
    m_result = ServerResult(r);
}
