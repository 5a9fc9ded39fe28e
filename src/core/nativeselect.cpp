#include "core/nativeselect.h"

#include "core/dberror.h"
#include "core/sqlrun.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The Qt driver's error text ("<engine message> <what failed>"), so callers read the same words.
QString sqliteError(sqlite3* db, const char* what) {
    return QString::fromUtf8(sqlite3_errmsg(db)) + QLatin1Char(' ') + QString::fromLatin1(what);
}

// Binds one value as the Qt driver does: a null value or null text as NULL, numbers as numbers, a
// byte array as a blob, a date-time in ISO form with milliseconds, anything else as its text.
int bindLikeQt(sqlite3_stmt* st, int i, const QVariant& v) {
    const bool nullText = (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull()) ||
                          (v.typeId() == QMetaType::QByteArray && static_cast<const QByteArray*>(v.constData())->isNull());
    if (v.isNull() || nullText) return sqlite3_bind_null(st, i);
    auto text = [&](const QString& s) {
        return sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    };
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto* b = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(st, i, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(st, i, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::QDateTime: return text(v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime: return text(v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default: return text(v.toString());
    }
}

using StmtPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Prepares and binds one statement; the field names without double quotes, as the driver gives them.
StmtPtr prepareBound(sqlite3* db, const QString& sql, const QVariantMap& params, QStringList& fields) {
    sqlite3_stmt* st = nullptr;
    const void* tail = nullptr;
    if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * sizeof(QChar)), &st, &tail) != SQLITE_OK) {
        const QString err = sqliteError(db, "Unable to execute statement");
        sqlite3_finalize(st);
        throw DbError(err, sql);
    }
    StmtPtr guard(st, sqlite3_finalize);
    if (tail && !QString(static_cast<const QChar*>(tail)).trimmed().isEmpty())
        throw DbError(sqliteError(db, "Unable to execute multiple statements at a time"), sql);
    if (!st) return guard;  // an empty statement
    for (int i = 1, n = sqlite3_bind_parameter_count(st); i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(st, i);
        const auto it = name ? params.constFind(QString::fromUtf8(name)) : params.constEnd();
        if (it == params.constEnd()) throw DbError(QStringLiteral("Parameter count mismatch"), sql);
        if (bindLikeQt(st, i, *it) != SQLITE_OK) throw DbError(sqliteError(db, "Unable to bind parameters"), sql);
    }
    for (int i = 0, n = sqlite3_column_count(st); i < n; ++i)
        fields << QString(reinterpret_cast<const QChar*>(sqlite3_column_name16(st, i))).remove(QLatin1Char('"'));
    return guard;
}

// The current row with the driver's types: integer as qlonglong, real as double, text as QString,
// NULL as a null QString, blob as QByteArray.
QVector<QVariant> currentRow(sqlite3_stmt* st, int n) {
    QVector<QVariant> row(n);
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: row[i] = qlonglong(sqlite3_column_int64(st, i)); break;
        case SQLITE_FLOAT: row[i] = sqlite3_column_double(st, i); break;
        case SQLITE_NULL: row[i] = QVariant(QMetaType::fromType<QString>()); break;
        case SQLITE_BLOB:
            row[i] = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
            break;
        default:
            row[i] = QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(st, i)),
                             sqlite3_column_bytes16(st, i) / qsizetype(sizeof(QChar)));
            break;
        }
    }
    return row;
}

}  // namespace

void selectNative(sqlite3* db, const QString& sql, const QVariantMap& params, QStringList& fields, SqlRows& rows) {
    const StmtPtr st = prepareBound(db, sql, params, fields);
    if (!st) return;
    const int n = int(fields.size());
    for (;;) {
        const int rc = sqlite3_step(st.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw DbError(sqliteError(db, "Unable to fetch row"), sql);
        rows.push_back(currentRow(st.get(), n));
    }
}

// ---------------------------------------------------------------------------

struct BackgroundSelect::State {
    std::mutex m;
    std::condition_variable cv;
    // Written by the reader under `m`.
    bool prepared = false;    // the fields are known (or the start failed)
    bool startFailed = false; // the caller reads on its own connection instead
    bool ended = false;
    QString error, errorSql;
    QStringList fields;
    SqlRows ready;
    bool wakePending = false;
    sqlite3* db = nullptr;    // the reader's connection while it runs (for the interrupt)
    bool stop = false;
    std::function<void()> wake;
    std::thread thread;

    static constexpr int kWakeRows = 4096;  // rows gathered before the owner is told

    void run(const QString& path, const QString& sql, const QVariantMap& params);
    void fail(const QString& text, const QString& statement, bool atStart);
};

void BackgroundSelect::State::fail(const QString& text, const QString& statement, bool atStart) {
    std::lock_guard lock(m);
    if (atStart) startFailed = true;
    else if (!stop) error = text, errorSql = statement;
    prepared = ended = true;
    cv.notify_all();
}

void BackgroundSelect::State::run(const QString& path, const QString& sql, const QVariantMap& params) {
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(h);
        fail({}, {}, true);
        return;
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(h, sqlite3_close);
    sqlite3_busy_timeout(h, 5000);
    // The program's own connection's cache: with SQLite's default of 2 MB a year's list sorted by id read
    // its pages over and over (1.4–2.5 s against 1.1–1.2 s for the same select).
    sqlite3_exec(h, "pragma cache_size=-65536", nullptr, nullptr, nullptr);
    installSqlFunctions(h);
    {
        std::lock_guard lock(m);
        if (stop) {
            prepared = ended = true;
            cv.notify_all();
            return;
        }
        db = h;
    }
    auto detach = [&] {
        std::lock_guard lock(m);
        db = nullptr;
    };
    // A file in rollback-journal mode would hold the writer up while this reads.
    sqlite3_stmt* mode = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(h, "pragma journal_mode", -1, &mode, nullptr) == SQLITE_OK && sqlite3_step(mode) == SQLITE_ROW)
        wal = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal") == 0;
    sqlite3_finalize(mode);
    if (!wal) {
        detach();
        fail({}, {}, true);
        return;
    }
    QStringList names;
    StmtPtr st(nullptr, sqlite3_finalize);
    try {
        st = prepareBound(h, sql, params, names);
    } catch (const DbError&) {
        detach();
        fail({}, {}, true);
        return;
    }
    {
        std::lock_guard lock(m);
        fields = names;
        prepared = true;
        startFailed = !st;  // an empty statement: nothing to read in the background
        cv.notify_all();
    }
    if (!st) {
        detach();
        std::lock_guard lock(m);
        ended = true;
        cv.notify_all();
        return;
    }
    const int n = int(names.size());
    SqlRows batch;
    auto hand = [&](bool last) {
        bool tell = false;
        {
            std::lock_guard lock(m);
            for (auto& r : batch) ready.push_back(std::move(r));
            if (last) ended = true;
            if (!wakePending && (last || ready.size() >= kWakeRows)) tell = wakePending = true;
            cv.notify_all();
        }
        batch.clear();
        if (tell && wake) wake();
    };
    for (;;) {
        const int rc = sqlite3_step(st.get());
        if (rc == SQLITE_ROW) {
            batch.push_back(currentRow(st.get(), n));
            if (batch.size() >= 256) hand(false);
            continue;
        }
        if (rc == SQLITE_DONE) {
            st.reset();
            detach();
            hand(true);
            return;
        }
        const QString err = sqliteError(h, "Unable to fetch row");
        st.reset();
        detach();
        bool tell = false;
        {
            std::lock_guard lock(m);
            if (!stop) error = err, errorSql = sql;
            ended = true;
            if (!wakePending && !stop) tell = wakePending = true;
            cv.notify_all();
        }
        if (tell && wake) wake();
        return;
    }
}

BackgroundSelect::BackgroundSelect(std::shared_ptr<State> state) : m_state(std::move(state)) {}

std::unique_ptr<BackgroundSelect> BackgroundSelect::start(sqlite3* db, const QString& sql, const QVariantMap& params,
                                                          std::function<void()> wake) {
    if (!db || sqlite3_get_autocommit(db) == 0) return nullptr;
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file) return nullptr;
    auto state = std::make_shared<State>();
    state->wake = std::move(wake);
    const QString path = QString::fromUtf8(file);
    // The thread keeps the state alive by itself; the owner joins it before letting go.
    state->thread = std::thread([s = state.get(), path, sql, params] { s->run(path, sql, params); });
    std::unique_ptr<BackgroundSelect> out(new BackgroundSelect(state));
    std::unique_lock lock(state->m);
    state->cv.wait(lock, [&] { return state->prepared; });
    if (state->startFailed) {
        lock.unlock();
        return nullptr;  // the destructor joins the thread
    }
    return out;
}

BackgroundSelect::~BackgroundSelect() {
    {
        std::lock_guard lock(m_state->m);
        m_state->stop = true;
        if (m_state->db) sqlite3_interrupt(m_state->db);
    }
    if (m_state->thread.joinable()) m_state->thread.join();
}

QStringList BackgroundSelect::fields() const {
    std::lock_guard lock(m_state->m);
    return m_state->fields;
}

void BackgroundSelect::waitFor(int rows) {
    std::unique_lock lock(m_state->m);
    m_state->cv.wait(lock, [&] { return m_state->ended || m_state->ready.size() >= rows; });
}

SqlRows BackgroundSelect::take() {
    std::lock_guard lock(m_state->m);
    m_state->wakePending = false;
    if (!m_state->error.isEmpty()) throw DbError(m_state->error, m_state->errorSql);
    SqlRows out;
    out.swap(m_state->ready);
    return out;
}

bool BackgroundSelect::finished() const {
    std::lock_guard lock(m_state->m);
    return m_state->ended && m_state->ready.isEmpty();
}
