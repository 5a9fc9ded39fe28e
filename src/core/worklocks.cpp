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

void timedLock(pg_conn* pg, const QByteArray& sql, const QStringList& params = {}) {
    QElapsedTimer t;
    t.start();
    QList<QByteArray> texts;
    QVector<const char*> values;
    for (const QString& p : params) texts << p.toUtf8();
    for (const QByteArray& b : std::as_const(texts)) values << b.constData();
    // Sent ahead with the begin: the server takes the locks before the statements after them, and a
    // lock that cannot be had (a deadlock) fails the work at its next wait, which retries it as a whole.
    if (serverSendAheadParams(pg, sql.constData(), int(values.size()), values.constData())) return;
    PGresult* r = params.isEmpty() ? serverPQexec(pg, sql.constData())
                                   : serverPQexecParams(pg, sql.constData(), int(values.size()), nullptr, values.constData());
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throwServerError(pg, r, QString::fromUtf8(sql));
    PQclear(r);
    const double ms = t.nsecsElapsed() / 1e6;
    WorkStats& s = workStats();
    if (ms >= 10) ++s.waits;
    if (ms > s.longestWaitMs) s.longestWaitMs = ms;
}

// The keys as a text array literal, each element quoted (a code may hold a comma, a quote or a brace).
QString arrayLiteral(const QStringList& keys) {
    QStringList quoted;
    for (QString k : keys) quoted << QLatin1Char('"') + k.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\"")) + QLatin1Char('"');
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Takes the keys not held yet in key order, all in one statement (one round trip however many there
// are); with `setLockFirst`, the set's shared lock before them.
void lockKeys(const QString& connectionName, QStringList keys, bool setLockFirst = false) {
    pg_conn* pg = serverHandle(connectionName);
    if (!pg) return;
    keys.removeDuplicates();
    keys.sort();
    QStringList& held = heldKeys()[connectionName];
    QStringList wanted;
    for (const QString& k : std::as_const(keys))
        if (!held.contains(k)) wanted << k;
    if (wanted.isEmpty() && !setLockFirst) return;
    // Row 0 is the set's lock, the keys follow in the array's order; the locks are taken row by row.
    const QByteArray sql = QByteArrayLiteral("select count(case when i=0 then pg_advisory_xact_lock_shared(") + kSetLock +
                           ") else pg_advisory_xact_lock(" + kKeySpace +
                           ", hashtext(k)) end) from (select null::text k, 0::bigint i where $2::int=1 union all "
                           "(select k, i from unnest($1::text[]) with ordinality u(k, i)) order by i) s";
    timedLock(pg, sql, {arrayLiteral(wanted), setLockFirst ? QStringLiteral("1") : QStringLiteral("0")});
    held << wanted;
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
        timedLock(pg, QByteArrayLiteral("select pg_advisory_xact_lock(") + kSetLock + ")");
        return;
    }
    lockKeys(connectionName, w->m_keys, true);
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
