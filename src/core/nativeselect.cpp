#include "core/nativeselect.h"

#include "core/dberror.h"
#include "core/sqlrun.h"

#include <sqlite3.h>

#include <mutex>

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

namespace {

class SqliteSelectSource final : public SelectSource {
public:
    SqliteSelectSource(QString path, QString sql, QVariantMap params)
        : m_path(std::move(path)), m_sql(std::move(sql)), m_params(std::move(params)) {}

    bool open(QStringList& fields) override {
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(m_path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(h);
            return false;
        }
        {
            std::lock_guard lock(m_m);
            m_db = h;
            if (m_stopped) return false;
        }
        sqlite3_busy_timeout(h, 5000);
        // The program's own connection's cache: with SQLite's default of 2 MB a year's list sorted by id
        // read its pages over and over (1.4–2.5 s against 1.1–1.2 s for the same select).
        sqlite3_exec(h, "pragma cache_size=-65536", nullptr, nullptr, nullptr);
        installSqlFunctions(h);
        // A file in rollback-journal mode would hold the writer up while this reads.
        sqlite3_stmt* mode = nullptr;
        bool wal = false;
        if (sqlite3_prepare_v2(h, "pragma journal_mode", -1, &mode, nullptr) == SQLITE_OK && sqlite3_step(mode) == SQLITE_ROW)
            wal = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal") == 0;
        sqlite3_finalize(mode);
        if (!wal) return false;
        try {
            m_st = prepareBound(h, m_sql, m_params, fields);
        } catch (const DbError&) {
            return false;
        }
        m_columns = int(fields.size());
        return bool(m_st);  // an empty statement: nothing to read in the background
    }

    bool fetch(SqlRows& rows) override {
        for (int n = 0; n < 256; ++n) {
            const int rc = sqlite3_step(m_st.get());
            if (rc == SQLITE_ROW) {
                rows.push_back(currentRow(m_st.get(), m_columns));
                continue;
            }
            if (rc == SQLITE_DONE) return false;
            throw DbError(sqliteError(m_db, "Unable to fetch row"), m_sql);
        }
        return true;
    }

    void close() override {
        m_st.reset();
        std::lock_guard lock(m_m);
        sqlite3_close(m_db);
        m_db = nullptr;
    }

    void interrupt() override {
        std::lock_guard lock(m_m);
        m_stopped = true;
        if (m_db) sqlite3_interrupt(m_db);
    }

private:
    const QString m_path, m_sql;
    const QVariantMap m_params;
    std::mutex m_m;          // guards m_db against the owner's interrupt
    sqlite3* m_db = nullptr;
    bool m_stopped = false;
    StmtPtr m_st{nullptr, sqlite3_finalize};
    int m_columns = 0;
};

}  // namespace

std::unique_ptr<SelectSource> sqliteSelectSource(sqlite3* db, const QString& sql, const QVariantMap& params) {
    if (!db || sqlite3_get_autocommit(db) == 0) return nullptr;
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file) return nullptr;
    return std::make_unique<SqliteSelectSource>(QString::fromUtf8(file), sql, params);
}
