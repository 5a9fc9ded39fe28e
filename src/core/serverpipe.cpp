#include "core/serverpipe.h"

#include "core/dberror.h"
#include "core/serverdb.h"

#include <postgresql/libpq-fe.h>

#include <QHash>
#include <QStringList>

#include <atomic>
#include <cstring>
#include <utility>

// ---- Statements sent ahead --------------------------------------------------------------------------
// Inside a transaction, a statement whose answer nobody reads (a "begin", a savepoint, an insert, update
// or delete) is sent in libpq's pipeline mode and not waited for: its answer is read with the next
// statement that is waited for, in that one round trip. A failure among them is told there, and the
// transaction, aborted on the server, is rolled back as any failed one: all of it or nothing.
namespace {

std::atomic<qint64> g_roundTrips{0};

QHash<pg_conn*, qint64>& changes() {
    static QHash<pg_conn*, qint64> c;
    return c;
}

struct Pipe {
    QStringList sent;  // the statements sent whose answers are not read yet, in order
};

QHash<pg_conn*, Pipe>& pipes() {
    static QHash<pg_conn*, Pipe> p;
    return p;
}

bool hasPending(pg_conn* conn) {
    const auto it = pipes().constFind(conn);
    return it != pipes().cend() && !it->sent.isEmpty();
}

// The answers of one statement sent in the pipeline: the last of its results (null when none came).
PGresult* takeAnswer(pg_conn* conn) {
    PGresult* kept = nullptr;
    while (PGresult* r = PQgetResult(conn)) {
        if (kept) PQclear(kept);
        kept = r;
        if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) break;
    }
    return kept;
}

// Ends the pipeline in one round trip: reads the answers of every statement sent, then of `waitedSql`
// when it was sent last (its result is returned), then the sync. Throws the first failure of a statement
// sent ahead; the waited statement's own failure is left to its caller, as a plain exec leaves it.
PGresult* settle(pg_conn* conn, const QString* waitedSql) {
    Pipe& pipe = pipes()[conn];
    const QStringList sent = std::exchange(pipe.sent, {});
    countServerRoundTrips();
    PGresult* failed = nullptr;
    QString failedSql;
    if (PQpipelineSync(conn) != 1) {
        failedSql = sent.value(0);
    } else {
        for (const QString& sql : sent) {
            PGresult* r = takeAnswer(conn);
            const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
            if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
                changes()[conn] = QByteArray(PQcmdTuples(r)).toLongLong();
                PQclear(r);
            } else if (st == PGRES_PIPELINE_ABORTED || failed || !failedSql.isEmpty()) {
                if (r) PQclear(r);
            } else {
                failed = r;  // null when the connection went: told as lost by throwServerError
                failedSql = sql;
            }
        }
    }
    PGresult* waited = waitedSql ? takeAnswer(conn) : nullptr;
    if (waited && PQresultStatus(waited) == PGRES_PIPELINE_SYNC) {
        PQclear(waited);
        waited = nullptr;
    } else if (PGresult* sync = takeAnswer(conn)) {
        PQclear(sync);
    }
    PQexitPipelineMode(conn);
    if (failed || !failedSql.isEmpty()) {
        if (waited) PQclear(waited);
        throwServerError(conn, failed, failedSql);
    }
    if (waitedSql && waited && PQresultStatus(waited) == PGRES_PIPELINE_ABORTED) {
        PQclear(waited);
        waited = nullptr;
    }
    return waited;
}

bool startPipe(pg_conn* conn) {
    if (PQpipelineStatus(conn) == PQ_PIPELINE_ON) return true;
    return PQstatus(conn) == CONNECTION_OK && PQenterPipelineMode(conn) == 1;
}

// One statement of plain text with no parameters.
bool singleStatement(const char* sql) { return !std::strchr(sql, ';'); }

}  // namespace

QByteArray nextServerStatementName() {
    static int counter = 0;
    return "jxc_stmt_" + QByteArray::number(++counter);
}

bool serverHasPending(pg_conn* conn) { return hasPending(conn); }
bool serverStartPipe(pg_conn* conn) { return startPipe(conn); }
void serverNoteSent(pg_conn* conn, const QString& sql) { pipes()[conn].sent << sql; }
pg_result* serverSettle(pg_conn* conn, const QString* waitedSql) { return settle(conn, waitedSql); }
void setServerChanges(pg_conn* conn, qint64 n) { changes()[conn] = n; }

qint64 serverChanges(pg_conn* conn) {
    settleServer(conn);
    return changes().value(conn);
}

qint64 serverRoundTrips() { return g_roundTrips.load(std::memory_order_relaxed); }
void countServerRoundTrips(int waits) { g_roundTrips.fetch_add(waits, std::memory_order_relaxed); }

void settleServer(pg_conn* conn) {
    if (conn && hasPending(conn)) settle(conn, nullptr);
}

bool serverSendAhead(pg_conn* conn, const char* sql, bool startsTransaction) {
    return serverSendAheadParams(conn, sql, 0, nullptr, startsTransaction);
}

bool serverSendAheadParams(pg_conn* conn, const char* sql, int n, const char* const* values, bool startsTransaction) {
    if (!conn || !singleStatement(sql)) return false;
    const bool inTransaction = hasPending(conn) || PQtransactionStatus(conn) == PQTRANS_INTRANS;
    if (!(inTransaction || (startsTransaction && PQtransactionStatus(conn) == PQTRANS_IDLE)) || !startPipe(conn))
        return false;
    if (PQsendQueryParams(conn, sql, n, nullptr, values, nullptr, nullptr, 0) != 1) {
        settle(conn, nullptr);
        return false;
    }
    pipes()[conn].sent << QString::fromUtf8(sql);
    return true;
}

pg_result* serverPQexec(pg_conn* conn, const char* sql) {
    if (hasPending(conn)) {
        // A rollback must run whatever failed ahead of it: in the pipeline it would be skipped with them.
        if (qstrncmp(sql, "rollback", 8) == 0) {
            try {
                settle(conn, nullptr);
            } catch (const DbError&) {
            }
        } else if (singleStatement(sql) && PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1) {
            const QString text = QString::fromUtf8(sql);
            return settle(conn, &text);
        } else {
            settle(conn, nullptr);
        }
    }
    countServerRoundTrips();
    return PQexec(conn, sql);
}

pg_result* serverPQexecParams(pg_conn* conn, const char* sql, int n, const unsigned* types, const char* const* values) {
    if (hasPending(conn)) {
        if (PQsendQueryParams(conn, sql, n, types, values, nullptr, nullptr, 0) == 1) {
            const QString text = QString::fromUtf8(sql);
            return settle(conn, &text);
        }
        settle(conn, nullptr);
    }
    countServerRoundTrips();
    return PQexecParams(conn, sql, n, types, values, nullptr, nullptr, 0);
}

