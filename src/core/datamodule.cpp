#include "core/datamodule.h"
#include "core/closinghooks.h"

#include "core/dbmessages.h"
#include "core/serverdb.h"
#include "core/sqlrun.h"
#include "core/worklocks.h"

#include <postgresql/libpq-fe.h>

#include <sqlite3.h>

#if defined(__linux__)
#include <malloc.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sys/stat.h>

TF_DataModule* F_DataModule = nullptr;
QString TF_DataModule::databasePassword = QStringLiteral("mk4519");

namespace {

struct NamedQuery {
    const char* name;
    const char* connection;
    const char* sql;
};

// The shared queries with the text each holds when the program starts. Texts naming tables the
// schema does not have never run as they stand: every use sets its own text first.
const NamedQuery kNamedQueries[] = {
#include "core/named_queries.inc"
};

// VBA-style IsNumeric: a number, or text that reads wholly as one (spaces around allowed).
void isnumericFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 1) { sqlite3_result_int(ctx, 0); return; }
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: sqlite3_result_int(ctx, 1); return;
    case SQLITE_NULL: sqlite3_result_int(ctx, 0); return;
    default: break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    QString s = QString::fromUtf8(text ? text : "").trimmed();
    bool ok = false;
    if (!s.isEmpty()) s.toDouble(&ok);
    sqlite3_result_int(ctx, ok ? 1 : 0);
}
// Every connection to a set gets it, a background reader's too.
[[maybe_unused]] const bool kIsnumericAdded = (addSqlFunctions([](sqlite3* h) {
    sqlite3_create_function_v2(h, "isnumeric", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, isnumericFunc, nullptr,
                               nullptr, nullptr);
}), true);

sqlite3* nativeHandle(QSqlDatabase& db) {
    QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3**>(v.data());
    return nullptr;
}

QHash<QString, int>& txDepth() {
    static QHash<QString, int> depth;
    return depth;
}

// The file each connection opened, by device and inode: a file that vanished or was replaced while
// the program runs (a pulled stick, a copy over it) must not take writes on the old handle.
struct FileId {
    QString path;
    dev_t dev = 0;
    ino_t ino = 0;
};
QHash<QString, FileId>& fileIds() {
    static QHash<QString, FileId> ids;
    return ids;
}

void rememberFile(const QString& connectionName, const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) fileIds().insert(connectionName, {path, st.st_dev, st.st_ino});
}

// True when the connection's file is still the one it opened (a connection without a file is its own).
bool stillSameFile(const QString& connectionName) {
    const auto it = fileIds().constFind(connectionName);
    if (it == fileIds().constEnd()) return true;
    struct stat st {};
    return ::stat(QFile::encodeName(it->path).constData(), &st) == 0 && st.st_dev == it->dev && st.st_ino == it->ino;
}

// A rolled-back transaction that outgrew the page cache leaves its pages in the WAL, which keeps its size
// until the next checkpoint: on a nearly full disk that space is given back at once.
void reclaimWal(const QString& connectionName) {
    const auto it = fileIds().constFind(connectionName);
    if (it == fileIds().constEnd()) return;
    constexpr qint64 kLargeWal = 4 << 20;
    if (QFileInfo(it->path + QStringLiteral("-wal")).size() < kLargeWal) return;
    // Without waiting: a list still being read keeps the WAL until the next checkpoint, as before.
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    q.exec(QStringLiteral("pragma busy_timeout=0"));
    q.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    q.exec(QStringLiteral("pragma busy_timeout=5000"));  // as the connection was opened
}

void checkSameFile(const QString& connectionName) {
    if (stillSameFile(connectionName)) return;
    const auto it = fileIds().constFind(connectionName);
    markAccountSetGone();
    throw DbError(QStringLiteral("帐套文件‘%1’已不存在或已被替换，操作未完成，数据未作任何修改！").arg(QDir::toNativeSeparators(it->path)));
}

}  // namespace

TF_DataModule::TF_DataModule(const QString& programDir, QObject* parent) : QObject(parent), m_programDir(programDir) {
    F_DataModule = this;
    setServerReconnectAllowed([](const QString& c) { return txDepth().value(c) == 0; });
#if defined(__linux__)
    // Statements that materialise rows (the ledger walks) allocate and free a few hundred kilobytes of
    // temporary tables each time they run. With glibc's sliding threshold those blocks became fresh
    // memory mappings, faulted in and unmapped again on every run, half the cost of a small recalculation;
    // a fixed threshold keeps them on the heap for reuse.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    for (const NamedQuery& nq : kNamedQueries) {
        const QString name = QString::fromUtf8(nq.name);
        auto* q = new DataQuery(QString::fromUtf8(nq.connection), this);
        q->setObjectName(name);
        q->setSql(QString::fromUtf8(nq.sql));
        m_queries.insert(name, q);
        m_queryOrder << name;
        m_sources.insert(name, new DataQueryModel(q, this));
    }
    QueryTmp = m_queries.value(QStringLiteral("QueryTmp"));
    QueryTmp2 = m_queries.value(QStringLiteral("QueryTmp2"));
    QuerySelect = m_queries.value(QStringLiteral("QuerySelect"));
    QueryTmpZT = m_queries.value(QStringLiteral("QueryTmpZT"));
    Q_ASSERT(QueryTmp && QueryTmp2 && QuerySelect && QueryTmpZT);
}

TF_DataModule::~TF_DataModule() {
    for (DataQuery* q : std::as_const(m_queries)) q->close();
    closeConnection(QStringLiteral("ADOConn"));
    closeConnection(QStringLiteral("ADOConnZT"));
    closeConnection(QStringLiteral("XLSConn"));
    if (F_DataModule == this) F_DataModule = nullptr;
}

QString TF_DataModule::dataDir() const { return QDir(m_programDir).filePath(QStringLiteral("data")); }

QString TF_DataModule::dbPath(const QString& fileName) const { return QDir(dataDir()).filePath(fileName); }

DataQuery* TF_DataModule::query(const QString& name) const {
    DataQuery* q = m_queries.value(name);
    if (!q) throw DbError(QStringLiteral("共享查询 %1 不存在").arg(name));
    return q;
}

DataQueryModel* TF_DataModule::source(const QString& name) const {
    DataQueryModel* m = m_sources.value(name);
    if (!m) throw DbError(QStringLiteral("数据源 %1 不存在").arg(name));
    return m;
}

void TF_DataModule::registerFunctions(QSqlDatabase db) {
    sqlite3* h = nativeHandle(db);
    if (!h) throw DbError(QStringLiteral("无法取得数据库句柄"));
    installSqlFunctions(h);
}

QSqlDatabase TF_DataModule::openSqlite(const QString& connectionName, const QString& path) {
    closeConnection(connectionName);
    const bool isFile = path != QLatin1String(":memory:");
    const bool existed = isFile && QFileInfo::exists(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString err = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(err.isEmpty() ? QStringLiteral("无法打开数据库 %1").arg(path) : err);
    }
    if (isFile && !existed)  // business data is readable by its owner only
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSqlQuery q(db);
    if (isFile) {
        q.exec(QStringLiteral("pragma journal_mode=WAL"));
        q.exec(QStringLiteral("pragma synchronous=FULL"));
        q.exec(QStringLiteral("pragma cache_size=-65536"));  // 64 MiB: long ledgers are walked from a date on
    }
    registerFunctions(db);
    if (isFile) rememberFile(connectionName, path);
    return db;
}

namespace {
QList<std::function<void(const QString&)>>& closingHooks() {
    static QList<std::function<void(const QString&)>> hooks;
    return hooks;
}
}  // namespace

void addConnectionClosingHook(std::function<void(const QString&)> hook) { closingHooks() << std::move(hook); }

void TF_DataModule::closeConnection(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) return;
    for (const auto& hook : std::as_const(closingHooks())) hook(connectionName);
    // A list still being read keeps a reader on the file: it stops, and the list is closed.
    DataQuery::closeLoading(connectionName);
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        forgetCachedStatements(connectionName);  // kept prepared statements would keep it open
        // SQLite's advice at close: re-analyse the tables whose statistics are missing or far outgrown
        // (usually nothing to do). A failure here costs a plan, never data.
        if (db.isOpen() && db.driverName() == QLatin1String("QSQLITE") && fileIds().contains(connectionName) &&
            stillSameFile(connectionName))
            QSqlQuery(db).exec(QStringLiteral("pragma optimize"));
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    txDepth().remove(connectionName);
    fileIds().remove(connectionName);
}

void TF_DataModule::connectDbFile(const QString& fileName) {
    // Every query on the old connection holds a snapshot only; close them so nothing points at it.
    for (DataQuery* q : std::as_const(m_queries))
        if (q->connectionName() == QLatin1String("ADOConn")) q->close();
    closeConnection(QStringLiteral("ADOConn"));
    m_currentDb.clear();
    if (isServerKey(fileName)) {  // an account set on a server
        ServerTarget t = ServerTarget::fromUrl(fileName);
        t.password = rememberedServerPassword(fileName);
        openServer(QStringLiteral("ADOConn"), t);
        m_currentDb = fileName;
        return;
    }
    // An account set is made by its own creation; a missing one is never opened as a new empty file.
    const QString path = dbPath(fileName);
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("帐套文件‘%1’不存在！").arg(QDir::toNativeSeparators(path)));
    openSqlite(QStringLiteral("ADOConn"), path);
    markAccountSetGone(false);
    m_currentDb = fileName;
}

void TF_DataModule::connectZt() {
    closeConnection(QStringLiteral("ADOConnZT"));
    QDir().mkpath(dataDir());
    openSqlite(QStringLiteral("ADOConnZT"), dbPath(QStringLiteral("codeinfo.dll")));
}

void TF_DataModule::closeZt() { closeConnection(QStringLiteral("ADOConnZT")); }

// ---------------------------------------------------------------------------

static TF_DataModule* dm() {
    if (!F_DataModule) throw DbError(QStringLiteral("数据模块未创建"));
    return F_DataModule;
}

void setQuerySql(DataQuery* query, const QString& sql) {
    query->close();
    query->setSql(sql);
}

static QString firstValue(DataQuery* q, const QString& sql, const QVariantMap& params) {
    setQuerySql(q, sql);
    q->setParams(params);
    q->open();
    QString result;
    if (!q->isEmpty() && q->fieldCount() > 0) {
        const QVariant v = q->valueAt(0, 0);
        if (!v.isNull()) result = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
    }
    q->close();
    return result;
}

QString getSqlValue(const QString& sql, const QVariantMap& params) { return firstValue(dm()->QueryTmp, sql, params); }

QString getZtSqlValue(const QString& sql, const QVariantMap& params) {
    return firstValue(dm()->QueryTmpZT, sql, params);
}

void execSql(const QString& sql, const QVariantMap& params) {
    DataQuery* q = dm()->QueryTmp;
    if (txDepth().value(q->connectionName()) == 0) checkSameFile(q->connectionName());
    setQuerySql(q, sql);
    q->setParams(params);
    q->exec();
}

void openSelect(const QString& sql, const QVariantMap& params) { openQuery(dm()->QuerySelect, sql, params); }

void openQuery(DataQuery* query, const QString& sql, const QVariantMap& params) {
    setQuerySql(query, sql);
    query->setParams(params);
    query->open();
}

void openQueryProgressive(DataQuery* query, const QString& sql, const QVariantMap& params) {
    setQuerySql(query, sql);
    query->setParams(params);
    query->openProgressive();
}

void dropTable(const QString& tableName) {
    // The name is the program's own, never typed by a user; still refuse anything that is not a plain name.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(tableName).hasMatch()) return;
    try {
        DataQuery* q = dm()->QueryTmp;
        setQuerySql(q, QStringLiteral("select * from ") + tableName + QStringLiteral(" where 1>2"));
        q->open();
        q->close();
        execSql(QStringLiteral("drop table ") + tableName);
    } catch (const DbError&) {
        // a table that does not exist is skipped
    }
}

void connectDb(const QString& fileName) { dm()->connectDbFile(fileName); }

void connectServerDb(const ServerTarget& target) {
    const QString key = serverKey(target);
    if (!target.password.isEmpty()) rememberServerPassword(key, target.password);
    dm()->connectDbFile(key);
}
void connectZtDb() { dm()->connectZt(); }
void closeZtDb() { dm()->closeZt(); }

// ---------------------------------------------------------------------------

int transactionDepth(const QString& connectionName) { return txDepth().value(connectionName); }

DbTransaction::DbTransaction(const QString& connectionName) : m_connection(connectionName) {
    int& depth = txDepth()[connectionName];
    if (depth == 0) {
        checkSameFile(connectionName);
        reviveServerConnection(connectionName);  // a session the server dropped since the last one
        // One writer at a time, as a file's "begin immediate" gives; on a server a business operation
        // waits only for those touching the same goods, partners or numbers (core/worklocks.h).
        if (isServerConnection(connectionName)) {
            run(QStringLiteral("begin"));
            try {
                takeWorkLocks(connectionName);
            } catch (...) {
                try { run(QStringLiteral("rollback")); } catch (...) {}
                throw;
            }
        } else {
            run(QStringLiteral("begin immediate"));
        }
    } else {
        m_savepoint = QStringLiteral("sp%1").arg(depth);
        run(QStringLiteral("savepoint ") + m_savepoint);
    }
    ++txDepth()[connectionName];
}

DbTransaction::~DbTransaction() {
    if (m_done) return;
    try {
        if (m_savepoint.isEmpty()) {
            run(QStringLiteral("rollback"));
            if (!isServerConnection(m_connection)) reclaimWal(m_connection);
        } else {
            run(QStringLiteral("rollback to ") + m_savepoint);
            run(QStringLiteral("release ") + m_savepoint);
        }
    } catch (...) {
    }
    if (txDepth().contains(m_connection)) --txDepth()[m_connection];
}

void DbTransaction::commit() {
    if (m_done) return;
    run(m_savepoint.isEmpty() ? QStringLiteral("commit") : QStringLiteral("release ") + m_savepoint);
    m_done = true;
    if (txDepth().contains(m_connection)) --txDepth()[m_connection];
}

void DbTransaction::run(const QString& sql) {
    if (pg_conn* pg = serverHandle(m_connection)) {
        // Its answer is read with the first statement of the work that waits for one (the locks).
        if ((sql == QLatin1String("begin") || sql.startsWith(QLatin1String("savepoint "))) &&
            serverSendAhead(pg, sql.toUtf8().constData(), sql == QLatin1String("begin")))
            return;
        PGresult* r = serverPQexec(pg, sql.toUtf8().constData());
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throwServerError(pg, r, sql);
        // A server answers "commit" of a transaction that failed part way with a rollback.
        const bool rolledBack = sql == QLatin1String("commit") && qstrcmp(PQcmdStatus(r), "ROLLBACK") == 0;
        PQclear(r);
        if (rolledBack) throw DbError(QStringLiteral("事务中有语句失败，已全部撤销，本次操作没有保存。"), sql);
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isValid() || !db.isOpen()) throw DbError(QStringLiteral("数据库连接 %1 未打开").arg(m_connection));
    QSqlQuery q(db);
    if (!q.exec(sql)) throw DbError(q.lastError().text(), sql);
}
