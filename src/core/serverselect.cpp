#include "core/serverselect.h"

#include "core/dberror.h"
#include "core/serverdb.h"

#include <postgresql/libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using ResultPtr = std::unique_ptr<PGresult, void (*)(PGresult*)>;

// The first batch fills the first screenfuls; later ones grow, so that a long list costs few round trips
// while each batch stays a few megabytes at most. A few batches are asked for ahead: the server sends
// them back to back, and a desk far from it does not wait a round trip for each.
constexpr int kFirstBatch = 500;
constexpr int kLargestBatch = 20000;
constexpr int kBatchesAhead = 3;
// Told apart from the workstations' own connections in the server's list of sessions.
constexpr char kReaderName[] = "jxc_list";

ExecStatusType statusOf(const ResultPtr& r) { return r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR; }

// A reader's connection kept, once its list was read to the end, for the next list on the same server:
// that list then costs the one wait the program's own read of it would, not a new connection's four or
// five (a TLS handshake, the startup, a password exchange). One per server and user; none while no
// list was read to its end, and none left when the program's connection is closed.
struct Spare {
    QByteArray key;  // the connection's options
    PGconn* conn;
    int unread;      // the answers still to come before the next list's own (the last is the commit's)
};
std::mutex& sparesLock() {
    static std::mutex m;
    return m;
}
std::vector<Spare>& spares() {
    static std::vector<Spare> s;
    return s;
}

std::optional<Spare> takeSpare(const QByteArray& key) {
    std::lock_guard lock(sparesLock());
    auto& all = spares();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->key == key) {
            const Spare s = *it;
            all.erase(it);
            return s;
        }
    return std::nullopt;
}

void keepSpare(const Spare& spare) {
    {
        std::lock_guard lock(sparesLock());
        auto& all = spares();
        if (std::none_of(all.cbegin(), all.cend(), [&](const Spare& s) { return s.key == spare.key; })) {
            all.push_back(spare);
            return;
        }
    }
    PQfinish(spare.conn);  // the one kept before is as good
}

// The results up to the next synchronisation point.
std::vector<ResultPtr> collect(PGconn* conn) {
    std::vector<ResultPtr> out;
    bool gap = false;  // two ends in a row: nothing more is coming
    for (;;) {
        PGresult* r = PQgetResult(conn);
        if (!r) {
            if (gap || PQstatus(conn) == CONNECTION_BAD) break;
            gap = true;
            continue;
        }
        gap = false;
        if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        out.emplace_back(r, PQclear);
    }
    return out;
}

bool sendAlone(PGconn* conn, const char* sql) {
    return PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
}

class ServerSelectSource final : public SelectSource {
public:
    ServerSelectSource(QVector<QByteArray> keys, QVector<QByteArray> values, QString sql, QByteArray declare,
                       ServerParams params, QString server)
        : m_keys(std::move(keys)), m_values(std::move(values)), m_sql(std::move(sql)), m_declare(std::move(declare)),
          m_params(std::move(params)), m_server(std::move(server)) {
        for (int i = 0; i < m_keys.size(); ++i) m_key += m_keys[i] + '=' + m_values[i] + '\n';
    }

    bool open(QStringList& fields) override {
        if (const std::optional<Spare> spare = takeSpare(m_key)) {
            if (!use(spare->conn)) return false;
            const Start st = start(fields, spare->unread);
            if (st != Start::Lost) return st == Start::Begun;
            // The server ended the kept session meanwhile (restarted, or its idle sessions cut): a new one.
            close();
            fields.clear();
        }
        QVector<const char*> keys, values;
        for (int i = 0; i < m_keys.size(); ++i) keys << m_keys[i].constData(), values << m_values[i].constData();
        keys << nullptr;
        values << nullptr;
        PGconn* c = PQconnectdbParams(keys.constData(), values.constData(), 0);
        m_waits += serverConnectWaits(c);
        if (!use(c) || PQstatus(c) != CONNECTION_OK) return false;
        return start(fields, 0) == Start::Begun;
    }

    bool fetch(SqlRows& rows) override {
        if (m_error) throw *m_error;
        ResultPtr r = std::move(m_pending);
        if (!r) {
            std::vector<ResultPtr> rs = collect(m_conn);
            ++m_waits;
            if (rs.empty() || statusOf(rs[0]) != PGRES_TUPLES_OK) throw failure(rs.empty() ? nullptr : rs[0].get());
            r = std::move(rs[0]);
        }
        const int asked = m_asked.front();
        m_asked.pop_front();
        const int n = PQntuples(r.get());
        const bool more = n >= asked;
        m_done = !more;
        // The next batches are asked for before this one is unpacked: the server reads them meanwhile.
        if (more && !askAhead(asked)) throw failure(nullptr);
        const ServerResult result(r.release());
        const int columns = result.columns();
        rows.reserve(rows.size() + n);
        for (int i = 0; i < n; ++i) {
            QVector<QVariant> row(columns);
            for (int col = 0; col < columns; ++col) row[col] = result.value(i, col);
            rows.push_back(std::move(row));
        }
        return more;
    }

    void close() override {
        m_pending.reset();
        PGconn* c = nullptr;
        bool stopped = false;
        {
            std::lock_guard lock(m_m);
            if (m_cancel) PQfreeCancel(m_cancel);
            m_cancel = nullptr;
            std::swap(c, m_conn);
            stopped = m_stopped;
        }
        if (!c) return;
        if (m_done && !stopped && park(c)) return;
        PQfinish(c);  // the server ends the snapshot with the session
    }

    void interrupt() override {
        std::lock_guard lock(m_m);
        m_stopped = true;
        char why[256];
        if (m_cancel) PQcancel(m_cancel, why, sizeof why);
    }

    qint64 waits() const override { return m_waits.load(); }

private:
    enum class Start { Begun, Refused, Lost };

    // Takes `c` as the reader's connection, unless the owner has stopped the reader already.
    bool use(PGconn* c) {
        std::lock_guard lock(m_m);
        m_conn = c;
        if (m_stopped) return false;
        if (c && PQstatus(c) == CONNECTION_OK) m_cancel = PQgetCancel(c);
        return true;
    }

    // The snapshot, the cursor and its first rows: one wait. The batches after them are asked for too.
    // `unread`: the answers to the last list's statements still to come on a kept connection.
    Start start(QStringList& fields, int unread) {
        if (!unread && !PQenterPipelineMode(m_conn)) return Start::Refused;
        m_asked.clear();
        m_params.finish();
        const bool sent = sendAlone(m_conn, "start transaction isolation level repeatable read, read only") &&
                          PQsendQueryParams(m_conn, m_declare.constData(), int(m_params.values.size()),
                                            m_params.types.constData(), m_params.values.constData(), nullptr, nullptr, 0) &&
                          sendFetch(kFirstBatch) && askAhead(kFirstBatch);
        bool committed = true;
        for (int i = 0; sent && i < unread; ++i) {
            const std::vector<ResultPtr> last = collect(m_conn);
            if (i == unread - 1) committed = last.size() == 1 && statusOf(last[0]) == PGRES_COMMAND_OK;
        }
        std::vector<ResultPtr> rs = sent ? collect(m_conn) : std::vector<ResultPtr>{};
        ++m_waits;
        if (PQstatus(m_conn) == CONNECTION_BAD) return Start::Lost;
        if (!committed) return Start::Refused;
        if (rs.size() < 2 || statusOf(rs[0]) != PGRES_COMMAND_OK || statusOf(rs[1]) != PGRES_COMMAND_OK)
            return Start::Refused;
        // Declared: from here on a failure is the list's own, as the program's own read would have met it.
        ResultPtr first = rs.size() > 2 ? std::move(rs[2]) : ResultPtr(nullptr, PQclear);
        if (statusOf(first) != PGRES_TUPLES_OK) {
            m_error = failure(first.get());
            return Start::Begun;
        }
        for (int i = 0, n = PQnfields(first.get()); i < n; ++i) fields << QString::fromUtf8(PQfname(first.get(), i));
        m_pending = std::move(first);
        return Start::Begun;
    }

    // Keeps kBatchesAhead batches asked for; `last` is the size of the batch last read.
    bool askAhead(int last) {
        while (int(m_asked.size()) < kBatchesAhead)
            if (!sendFetch(qMin((m_asked.empty() ? last : m_asked.back()) * 4, kLargestBatch))) return false;
        return true;
    }

    bool sendFetch(int rows) {
        m_asked.push_back(rows);
        const QByteArray sql = "fetch forward " + QByteArray::number(rows) + " from jxc_list";
        return sendAlone(m_conn, sql.constData()) && PQpipelineSync(m_conn);
    }

    // Keeps the session of a list read to its end for the next list, its transaction ended by a commit
    // that nobody waits for: the next list reads its answer before its own.
    bool park(PGconn* c) {
        if (!sendAlone(c, "commit") || !PQpipelineSync(c)) return false;
        keepSpare({m_key, c, int(m_asked.size()) + 1});  // the batches asked for past the end, then the commit
        return true;
    }

    DbError failure(const PGresult* r) const {
        return serverError(m_conn, r, m_sql, m_server, QStringLiteral("与数据库服务器 %1 的连接已中断（%2），列表没有读完。"));
    }

    const QVector<QByteArray> m_keys, m_values;
    const QString m_sql;
    const QByteArray m_declare;
    ServerParams m_params;
    const QString m_server;
    QByteArray m_key;  // the options as one text: which kept connection fits

    std::mutex m_m;  // guards the connection's life and the cancel handle against the owner's interrupt
    PGconn* m_conn = nullptr;
    PGcancel* m_cancel = nullptr;
    bool m_stopped = false;

    std::atomic<qint64> m_waits{0};
    ResultPtr m_pending{nullptr, PQclear};  // the first rows, read with the declaration
    std::deque<int> m_asked;                // the rows asked for by each batch not read yet
    bool m_done = false;                    // every row was read
    std::optional<DbError> m_error;
};

}  // namespace

std::unique_ptr<SelectSource> serverSelectSource(const QString& connectionName, const QString& sql,
                                                 const QVariantMap& params) {
    PGconn* own = serverHandle(connectionName);
    if (!own || PQstatus(own) != CONNECTION_OK || PQtransactionStatus(own) != PQTRANS_IDLE) return nullptr;
    // The options the program's connection was opened with, password and TLS included, as libpq holds them.
    PQconninfoOption* info = PQconninfo(own);
    if (!info) return nullptr;
    QVector<QByteArray> keys, values;
    QByteArray options = serverSessionOptions();
    for (const PQconninfoOption* o = info; o->keyword; ++o) {
        if (!o->val) continue;
        const QByteArray key(o->keyword);
        if (key == "application_name" || key == "fallback_application_name" || key == "client_encoding") continue;
        if (key == "options") {
            options = QByteArray(o->val) + ' ' + options;
            continue;
        }
        keys << key;
        values << QByteArray(o->val);
    }
    PQconninfoFree(info);
    keys << "application_name" << "client_encoding" << "options";
    values << kReaderName << "UTF8" << options;
    QStringList names;
    QByteArray declare = "declare jxc_list no scroll cursor for " + toServerSql(sql, &names);
    return std::make_unique<ServerSelectSource>(std::move(keys), std::move(values), sql, std::move(declare),
                                                ServerParams::named(names, params),
                                                serverTargetOf(connectionName).display());
}

void dropSpareServerReaders() {
    std::vector<Spare> all;
    {
        std::lock_guard lock(sparesLock());
        all.swap(spares());
    }
    for (const Spare& s : all) PQfinish(s.conn);
}
