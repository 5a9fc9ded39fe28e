#include "core/worklocks.h"

#include "core/serverdb.h"
#include "core/sqlrun.h"

#include <postgresql/libpq-fe.h>

#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>

namespace {

// The set's one lock: every writer takes it, shared when it names its keys, exclusive otherwise.
constexpr const char* kSetLock = "4519";
// Key locks live in their own space of the server's advisory locks.
constexpr const char* kKeySpace = "4520";

thread_local KeyedWork* t_current = nullptr;

// The keys locked by the open transaction of each connection.
QHash<QString, QStringList>& heldKeys() {
    static QHash<QString, QStringList> held;
    return held;
}

void timedLock(pg_conn* pg, const QByteArray& sql, const QString& key) {
    QElapsedTimer t;
    t.start();
    const QByteArray k = key.toUtf8();
    const char* values[1] = {k.constData()};
    PGresult* r = key.isNull() ? serverPQexec(pg, sql.constData()) : serverPQexecParams(pg, sql.constData(), 1, nullptr, values);
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throwServerError(pg, r, QString::fromUtf8(sql));
    PQclear(r);
    const double ms = t.nsecsElapsed() / 1e6;
    WorkStats& s = workStats();
    if (ms >= 10) ++s.waits;
    if (ms > s.longestWaitMs) s.longestWaitMs = ms;
}

void lockKeys(const QString& connectionName, QStringList keys) {
    pg_conn* pg = serverHandle(connectionName);
    if (!pg) return;
    keys.removeDuplicates();
    keys.sort();
    QStringList& held = heldKeys()[connectionName];
    const QByteArray sql = QByteArrayLiteral("select pg_advisory_xact_lock(") + kKeySpace + ", hashtext($1))";
    for (const QString& k : std::as_const(keys)) {
        if (held.contains(k)) continue;
        timedLock(pg, sql, k);
        held << k;
    }
}

}  // namespace

QString goodsKey(const QString& goods) { return QStringLiteral("g:") + goods; }
QString partnerKey(const QString& kind, const QString& code) { return kind + QLatin1Char(':') + code; }
QString numberKey(const QString& number) { return QStringLiteral("n:") + number; }

KeyedWork::KeyedWork(QStringList keys, const QString& connectionName)
    : m_connection(connectionName), m_keys(std::move(keys)), m_outer(t_current) {
    t_current = this;
    if (transactionDepth(connectionName) > 0) lockMore(m_keys);
}

KeyedWork::~KeyedWork() { t_current = m_outer; }

void KeyedWork::lockMore(const QStringList& keys) {
    if (transactionDepth(m_connection) == 0) {
        m_keys << keys;
        return;
    }
    lockKeys(m_connection, keys);
}

void KeyedWork::lockCurrent(const QStringList& keys) {
    if (t_current) t_current->lockMore(keys);
}

void takeWorkLocks(const QString& connectionName) {
    pg_conn* pg = serverHandle(connectionName);
    if (!pg) return;
    heldKeys()[connectionName].clear();
    KeyedWork* w = t_current;
    if (!w || w->m_connection != connectionName) {
        timedLock(pg, QByteArrayLiteral("select pg_advisory_xact_lock(") + kSetLock + ")", QString());
        return;
    }
    timedLock(pg, QByteArrayLiteral("select pg_advisory_xact_lock_shared(") + kSetLock + ")", QString());
    lockKeys(connectionName, w->m_keys);
}

bool isRetryable(const DbError& e) {
    const QString s = e.sqlState();
    return s == QLatin1String("40P01") || s == QLatin1String("40001") || s == QLatin1String("23505");
}

WorkStats& workStats() {
    static WorkStats s;
    return s;
}

void noteRetry(int attempt) {
    ++workStats().retries;
    // A short random pause, longer each time, so that two desks that clashed do not clash again at once.
    const int ms = int(QRandomGenerator::global()->bounded(5, 20)) * attempt;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
