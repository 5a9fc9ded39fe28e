#include "core/workstations.h"

#include "core/appglobals.h"
#include "core/dberror.h"
#include "core/serverdb.h"

#include <postgresql/libpq-fe.h>

#include <QDateTime>
#include <QHash>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

namespace {

// The advisory locks of the set (the two-key form: apart from the one-key locks the engine takes).
constexpr int kLockSpace = 4519;
constexpr int kBooksLock = 1;   // exclusive: maintenance; shared for a moment: a login
constexpr int kImportLock = 2;  // the import working tables

QString& stationOverride() {
    static QString name;
    return name;
}

struct Session {
    QString id;
    QString admin;
};
QHash<QString, Session>& sessions() {
    static QHash<QString, Session> s;
    return s;
}

// How deep each connection holds each lock (they nest, as the server's session locks do).
QHash<QString, int>& held(int lock) {
    static QHash<QString, int> books, import;
    return lock == kBooksLock ? books : import;
}

pg_conn* liveHandle(const QString& connectionName) {
    pg_conn* c = serverHandle(connectionName);
    return c && PQstatus(c) == CONNECTION_OK ? c : nullptr;
}

bool lockCall(const QString& connectionName, const char* function, int lock) {
    const ServerResult r = serverExecList(connectionName, QStringLiteral("select %1(%2,%3)::int").arg(QLatin1String(function)).arg(kLockSpace).arg(lock), {});
    return r.rows() > 0 && r.int64(0, 0) == 1;
}

// The session clock: the server's (one clock for every workstation), moved as far as the program's
// clock is moved (tests move it). Written into the statements that need it, as text of the server's
// time: no round trip of its own. `param` names the seconds to add to the program's shift.
QString clockSql(const char* param) {
    return QStringLiteral("to_char(localtimestamp+cast(:%1 as double precision)*interval '1 second',"
                          "'YYYY-MM-DD HH24:MI:SS')")
        .arg(QLatin1String(param));
}

qint64 clockShift() { return QDateTime::currentDateTime().secsTo(AppClock::now()); }

// The parameters of clockSql("now") and clockSql("cut"): the moment, and the moment a session expires.
QVariantMap clockParams() {
    return {{QStringLiteral("now"), clockShift()}, {QStringLiteral("cut"), clockShift() - kSessionExpirySeconds}};
}

QVariantMap with(QVariantMap params, const QVariantMap& more) {
    for (auto it = more.cbegin(); it != more.cend(); ++it) params.insert(it.key(), it.value());
    return params;
}

struct BooksMoment {  // the shared books lock for the moment a login is recorded
    QString connection;
    bool ok = false;
    explicit BooksMoment(const QString& c) : connection(c) {
        ok = held(kBooksLock).value(c) > 0 || lockCall(c, "pg_try_advisory_lock_shared", kBooksLock);
    }
    ~BooksMoment() {
        if (ok && held(kBooksLock).value(connection) == 0) {
            try {
                lockCall(connection, "pg_advisory_unlock_shared", kBooksLock);
            } catch (const DbError&) {
            }
        }
    }
};

void releaseLock(const QString& connectionName, void* handle, int lock, const char* unlock) {
    if (!handle) return;
    int& depth = held(lock)[connectionName];
    if (depth > 0) --depth;
    // A connection closed or replaced since (a restore points the set at a new database) let it go with it.
    if (depth == 0 && liveHandle(connectionName) == handle) {
        try {
            lockCall(connectionName, unlock, lock);
        } catch (const DbError&) {
        }
    }
}

}  // namespace

QString workstationName() {
    if (!stationOverride().isEmpty()) return stationOverride();
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("本机") : host;
}

void setWorkstationName(const QString& name) { stationOverride() = name; }

QString beginSession(const QString& admin, const QString& programFolder, const QString& connectionName) {
    if (!liveHandle(connectionName)) return {};
    BooksMoment moment(connectionName);
    if (!moment.ok) return QStringLiteral("帐套正在进行年终结算/数据清理，请稍后登录！");
    // A session not seen for the expiry belongs to a workstation that is gone.
    serverExec(connectionName, QStringLiteral("delete from jxc_session where a_name=:a and s_seen<") + clockSql("cut"),
               with(clockParams(), {{QStringLiteral("a"), admin}}));
    const Session mine = sessions().value(connectionName);
    if (!mine.id.isEmpty() && mine.admin == admin) {
        const ServerResult r = serverExec(connectionName,
                                          QStringLiteral("update jxc_session set s_seen=") + clockSql("now") +
                                              QStringLiteral(" where s_id=:id"),
                                          with(clockParams(), {{QStringLiteral("id"), mine.id}}));
        if (r.affected() > 0) return {};
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The unique index on the operator decides between two workstations logging in at once.
    const ServerResult r = serverExec(
        connectionName,
        QStringLiteral("insert into jxc_session (s_id,a_name,s_station,s_folder,s_start,s_seen) select :id,:a,:w,:f,t,t "
                       "from (select %1 as t) c on conflict do nothing")
            .arg(clockSql("now")),
        with(clockParams(), {{QStringLiteral("id"), id}, {QStringLiteral("a"), admin}, {QStringLiteral("w"), workstationName()},
                             {QStringLiteral("f"), programFolder}}));
    if (r.affected() == 0) {
        const ServerResult other = serverExec(connectionName, QStringLiteral("select s_station from jxc_session where a_name=:a"),
                                              {{QStringLiteral("a"), admin}});
        return QStringLiteral("操作员‘%1’已在工作站‘%2’登录！").arg(admin, other.rows() > 0 ? other.text(0, 0) : QString());
    }
    if (!mine.id.isEmpty())  // an operator change: the session of the one before ends
        serverExec(connectionName, QStringLiteral("delete from jxc_session where s_id=:id"), {{QStringLiteral("id"), mine.id}});
    sessions().insert(connectionName, {id, admin});
    return {};
}

void touchSession(const QString& connectionName) {
    pg_conn* c = liveHandle(connectionName);
    const Session mine = sessions().value(connectionName);
    if (!c || mine.id.isEmpty() || PQtransactionStatus(c) != PQTRANS_IDLE) return;
    const ServerResult r = serverExec(connectionName,
                                      QStringLiteral("update jxc_session set s_seen=") + clockSql("now") +
                                          QStringLiteral(" where s_id=:id"),
                                      with(clockParams(), {{QStringLiteral("id"), mine.id}}));
    if (r.affected() > 0) return;
    // The row went (a restore replaced the table): recorded again unless the operator is elsewhere now.
    serverExec(connectionName,
               QStringLiteral("insert into jxc_session (s_id,a_name,s_station,s_folder,s_start,s_seen) select :id,:a,:w,:f,t,t "
                              "from (select %1 as t) c on conflict do nothing")
                   .arg(clockSql("now")),
               with(clockParams(), {{QStringLiteral("id"), mine.id}, {QStringLiteral("a"), mine.admin},
                                    {QStringLiteral("w"), workstationName()}, {QStringLiteral("f"), G.programDir}}));
}

void endSession(const QString& connectionName) {
    const Session mine = sessions().take(connectionName);
    if (mine.id.isEmpty() || !liveHandle(connectionName)) return;
    try {
        serverExec(connectionName, QStringLiteral("delete from jxc_session where s_id=:id"), {{QStringLiteral("id"), mine.id}});
    } catch (const DbError&) {  // the program ends either way; the row expires
    }
}

int liveWorkstationCount(const QString& connectionName) {
    pg_conn* c = liveHandle(connectionName);
    if (!c) return 1;
    if (PQtransactionStatus(c) != PQTRANS_IDLE) return 0;  // never a statement inside the operator's work
    const ServerResult r = serverExec(connectionName, QStringLiteral("select count(*) from jxc_session where s_seen>=") + clockSql("cut"),
                                      clockParams());
    return std::max<int>(1, int(r.int64(0, 0)));
}

QStringList otherLiveWorkstations(const QString& connectionName) {
    if (!liveHandle(connectionName)) return {};
    // A connection without a session of its own sees every session as another's ("" binds as text; a
    // null one would bind NULL, and "<> NULL" holds for no row).
    QString mine = sessions().value(connectionName).id;
    if (mine.isNull()) mine = QStringLiteral("");
    const ServerResult r = serverExec(connectionName,
                                      QStringLiteral("select s_station,a_name from jxc_session where s_seen>=%1 and s_id<>:id "
                                                     "order by s_station,a_name")
                                          .arg(clockSql("cut")),
                                      with(clockParams(), {{QStringLiteral("id"), mine}}));
    QStringList out;
    for (int i = 0; i < r.rows(); ++i) out << QStringLiteral("%1（%2）").arg(r.text(i, 0), r.text(i, 1));
    return out;
}

BooksToItself::BooksToItself(const QString& connectionName) : m_connection(connectionName) {
    pg_conn* c = liveHandle(connectionName);
    if (!c) return;
    if (held(kBooksLock).value(connectionName) == 0) {
        // A login holds the shared lock only while it writes its row: wait that moment out.
        bool got = false;
        for (int i = 0; i < 40 && !got; ++i) {
            got = lockCall(connectionName, "pg_try_advisory_lock", kBooksLock);
            if (!got) QThread::msleep(50);
        }
        if (!got) {
            QStringList others = otherLiveWorkstations(connectionName);
            if (others.isEmpty()) others << QStringLiteral("（正在登录的工作站）");
            throw BooksInUse(QStringLiteral("以下工作站正在使用本帐套：%1\r\n\r\n请其他工作站退出后再进行此操作！").arg(others.join(QStringLiteral("、"))));
        }
        const QStringList others = otherLiveWorkstations(connectionName);
        if (!others.isEmpty()) {
            lockCall(connectionName, "pg_advisory_unlock", kBooksLock);
            throw BooksInUse(QStringLiteral("以下工作站正在使用本帐套：%1\r\n\r\n请其他工作站退出后再进行此操作！").arg(others.join(QStringLiteral("、"))));
        }
    }
    ++held(kBooksLock)[connectionName];
    m_handle = c;
}

BooksToItself::~BooksToItself() { releaseLock(m_connection, m_handle, kBooksLock, "pg_advisory_unlock"); }

ImportInUse::ImportInUse(const QString& connectionName) : m_connection(connectionName) {
    pg_conn* c = liveHandle(connectionName);
    if (!c) return;
    if (held(kImportLock).value(connectionName) == 0 && !lockCall(connectionName, "pg_try_advisory_lock", kImportLock))
        throw DbError(QStringLiteral("其他工作站正在导入数据，请稍后再试！"));
    ++held(kImportLock)[connectionName];
    m_handle = c;
}

ImportInUse::~ImportInUse() { releaseLock(m_connection, m_handle, kImportLock, "pg_advisory_unlock"); }

QString sharedSettingsMark(const QString& connectionName) {
    if (!liveHandle(connectionName)) return {};
    // A row's xmin changes with every write to it, by whichever workstation: one round trip, no trigger.
    const ServerResult r = serverExecList(
        connectionName,
        QStringLiteral("select current_database()||':'||coalesce((select string_agg(xmin::text,',') from jxc_xtcs),'')||':'||"
                       "coalesce((select string_agg(xmin::text,',') from jxc_company),'')||':'||"
                       "coalesce((select string_agg(xmin::text,',') from jxc_backup),'')"),
        {});
    return r.rows() > 0 ? r.text(0, 0) : QString();
}

namespace {
QString& loadedMark() {
    static QString mark;
    return mark;
}
}  // namespace

void noteSettingsLoaded(const QString& mark) { loadedMark() = mark; }

bool refreshSharedSettings() {
    if (loadedMark().isEmpty()) return false;  // a file set, or nothing loaded yet
    if (sharedSettingsMark() == loadedMark()) return false;
    loadSystemParams();
    return true;
}
