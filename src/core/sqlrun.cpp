#include "core/sqlrun.h"

#include "core/dberror.h"

#include <sqlite3.h>

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using StmtCache = std::unordered_map<sqlite3*, QHash<QString, std::shared_ptr<SqlStmt>>>;

StmtCache& stmtCache() {
    static StmtCache cache;
    return cache;
}

sqlite3* handleOf(const QSqlDatabase& db) {
    if (!db.isValid() || !db.isOpen()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

}  // namespace

SqlStmt::SqlStmt(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql) {
    if (!m_db) throw DbError(QStringLiteral("数据库连接未打开"), sql);
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        const QString err = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw DbError(err, sql);
    }
}

SqlStmt::~SqlStmt() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

SqlStmt::SqlStmt(SqlStmt&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql)) {
    other.m_stmt = nullptr;
}

void SqlStmt::fail() const { throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql); }

bool SqlStmt::next() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const QString err = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw DbError(err, m_sql);
}

void SqlStmt::exec() {
    while (next()) {
    }
    sqlite3_reset(m_stmt);
}

SqlStmt& SqlStmt::bindNamed(const QVariantMap& params) {
    reset();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QByteArray name = (it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key()).toUtf8();
        const int i = sqlite3_bind_parameter_index(m_stmt, name.constData());
        if (i <= 0) continue;
        const QVariant& v = it.value();
        // The Qt driver binds a null QString or QByteArray as NULL; so do we.
        const bool nullText = (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull()) ||
                              (v.typeId() == QMetaType::QByteArray && static_cast<const QByteArray*>(v.constData())->isNull());
        if (nullText) {
            if (sqlite3_bind_null(m_stmt, i) != SQLITE_OK) fail();
        } else {
            bindOne(i, v);
        }
    }
    return *this;
}

void SqlStmt::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool SqlStmt::isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
double SqlStmt::real(int col) const { return sqlite3_column_double(m_stmt, col); }
qint64 SqlStmt::int64(int col) const { return sqlite3_column_int64(m_stmt, col); }
QString SqlStmt::text(int col) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, col)) : QString();
}

void SqlStmt::bindOne(int i, const QString& v) {
    const QByteArray utf8 = v.toUtf8();
    if (sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK) fail();
}
void SqlStmt::bindOne(int i, double v) {
    if (sqlite3_bind_double(m_stmt, i, v) != SQLITE_OK) fail();
}
void SqlStmt::bindOne(int i, qint64 v) {
    if (sqlite3_bind_int64(m_stmt, i, v) != SQLITE_OK) fail();
}
void SqlStmt::bindOne(int i, const QVariant& v) {
    if (v.isNull()) {
        if (sqlite3_bind_null(m_stmt, i) != SQLITE_OK) fail();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: bindOne(i, v.toDouble()); break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool: bindOne(i, v.toLongLong()); break;
    default: bindOne(i, v.toString()); break;
    }
}

SqlRun::SqlRun(const QString& connectionName) {
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isValid() || !db.isOpen()) throw DbError(QStringLiteral("数据库连接 %1 未打开").arg(connectionName));
    m_db = handleOf(db);
    if (!m_db) throw DbError(QStringLiteral("无法取得数据库句柄"));
}

SqlCachedStmt SqlRun::cached(const QString& sql) const {
    auto& perDb = stmtCache()[m_db];
    auto it = perDb.find(sql);
    if (it == perDb.end()) it = perDb.insert(sql, std::make_shared<SqlStmt>(m_db, sql));
    return SqlCachedStmt(**it);
}

void execSqlCached(const QString& sql, const QVariantMap& params) {
    SqlCachedStmt s = SqlRun().cached(sql);
    s->bindNamed(params).exec();
}

namespace {
std::vector<SqlFunctionInstaller>& sqlFunctionInstallers() {
    static std::vector<SqlFunctionInstaller> installers;
    return installers;
}
}  // namespace

void addSqlFunctions(SqlFunctionInstaller installer) { sqlFunctionInstallers().push_back(installer); }

void installSqlFunctions(sqlite3* db) {
    for (SqlFunctionInstaller install : sqlFunctionInstallers()) install(db);
}

void forgetCachedStatements(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) return;
    sqlite3* h = handleOf(QSqlDatabase::database(connectionName, false));
    if (h) stmtCache().erase(h);
}

SqlSavepoint::SqlSavepoint(sqlite3* db) : m_db(db) {
    char* err = nullptr;
    if (sqlite3_exec(m_db, "savepoint sqlrun", nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "savepoint");
        sqlite3_free(err);
        throw DbError(msg);
    }
}

SqlSavepoint::~SqlSavepoint() {
    if (m_done) return;
    sqlite3_exec(m_db, "rollback to sqlrun", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "release sqlrun", nullptr, nullptr, nullptr);
}

void SqlSavepoint::commit() {
    if (m_done) return;
    char* err = nullptr;
    if (sqlite3_exec(m_db, "release sqlrun", nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "release");
        sqlite3_free(err);
        throw DbError(msg);
    }
    m_done = true;
}
