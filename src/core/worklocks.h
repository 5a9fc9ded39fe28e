#pragma once
// Several workstations on one server set. A business operation (save, audit, un-audit, delete, account
// entry) names the goods items, partners and numbers it touches; its outermost transaction then waits
// only for operations holding one of the same, each key locked in key order. Every other writing
// transaction still has the set to itself (it waits for all of them and they for it). A file set has
// one writer at a time anyway: there all of it costs nothing.
//
// A deadlock or serialization failure the server reports is run again from the outermost transaction
// (runRetrying); only when it keeps failing does the operator see kBusyMessage, with nothing written.
#include "core/dberror.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <thread>

inline const QString kBusyMessage = QStringLiteral("其他工作站正在处理相同的商品或往来单位，请稍后再试！");

// Keys of the things an operation touches ("g:" goods, "ghs:"/"kh:"/"de:" partners, "n:" numbers).
QString goodsKey(const QString& goods);
QString partnerKey(const QString& kind, const QString& code);  // kind: "ghs", "kh", "de"
QString numberKey(const QString& number);

// Declared before the outermost DbTransaction of a business operation: that transaction takes the keys'
// locks instead of the whole set's. Inside an open transaction it changes nothing (the keys are then
// locked at once, see lockMore). Not copyable; one per operation.
void takeWorkLocks(const QString& connectionName);

class KeyedWork {
public:
    explicit KeyedWork(QStringList keys, const QString& connectionName = QStringLiteral("ADOConn"));
    ~KeyedWork();
    // Keys found only once the transaction runs (the lines read again): locked now. A key out of order
    // may deadlock with another desk; the server then picks one and the retry runs it again.
    void lockMore(const QStringList& keys);
    // lockMore on the operation's KeyedWork (nothing when the transaction has the whole set).
    static void lockCurrent(const QStringList& keys);
    KeyedWork(const KeyedWork&) = delete;
    KeyedWork& operator=(const KeyedWork&) = delete;

private:
    friend void takeWorkLocks(const QString& connectionName);
    QString m_connection;
    QStringList m_keys;
    KeyedWork* m_outer = nullptr;
};

// Called by DbTransaction right after "begin" of an outermost transaction on a server: the set's lock,
// shared under a KeyedWork (then its keys, in order), exclusive otherwise.
void takeWorkLocks(const QString& connectionName);

// Open transactions on the connection (0: none).
int transactionDepth(const QString& connectionName = QStringLiteral("ADOConn"));

// True for what running the operation again may resolve: a deadlock, a serialization failure, and a
// duplicate key a concurrent insert caused (the rerun sees the row committed and takes another value).
bool isRetryable(const DbError& e);

// Counters of this process, for the workstation run and the bench.
struct WorkStats {
    qint64 operations = 0;  // outermost runs of runRetrying
    qint64 retries = 0;     // reruns after a retryable error
    qint64 refusals = 0;    // gave up: kBusyMessage thrown
    qint64 waits = 0;       // lock takings that waited 10 ms or more
    double longestWaitMs = 0;
};
WorkStats& workStats();
void noteRetry(int attempt);  // counts, and sleeps a short random while before the next attempt

inline constexpr int kMaxAttempts = 8;

// Runs one business operation from its outermost transaction, again when the server resolved a clash
// by failing it. Inside an open transaction the operation just runs: the outermost caller retries.
template <class F>
auto runRetrying(F&& op, const QString& connectionName = QStringLiteral("ADOConn")) -> decltype(op()) {
    if (transactionDepth(connectionName) > 0) return op();
    ++workStats().operations;
    for (int attempt = 1;; ++attempt) {
        try {
            return op();
        } catch (const DbError& e) {
            if (!isRetryable(e)) throw;
            if (attempt >= kMaxAttempts) {
                ++workStats().refusals;
                throw DbError(kBusyMessage, e.sql(), e.sqlState());
            }
            noteRetry(attempt);
        }
    }
}
