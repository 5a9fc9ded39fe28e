/*
 * Test support: choosing the engine from environment variables, making and dropping throwaway
 * PostgreSQL databases over libpq, reading single values from the directory SQLite file or the
 * server, and the AppFixture that builds a fresh program folder per test. SetUp fixes the clock,
 * installs the scripted message seam, creates the data files and connects. In the server variant
 * it also creates a fresh server set and repoints the default account-set row at it. Databases
 * made through connectFreshServerSet are remembered and dropped in TearDown, which also removes
 * the global hooks.
 */
#include "support/fixtures.h"
#include "support/server_fixture.h"

#include "core/popupkeys.h"
#include "core/qtwords.h"
#include "core/desktop.h"
#include "core/dialect.h"
#include "core/serverdb.h"
#include "mainwindow/startup.h"
#include "schema/schema.h"

#include <postgresql/libpq-fe.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <unistd.h>

// Only the exact value "server" selects the server variant; unset or any other value gives false.
bool testOnServer() { return qgetenv("JXC_TEST_ENGINE") == "server"; }

ServerTarget testServerTarget(const QString& database) {
    // A non-empty database replaces the one in JXC_PG_URL, keeping its host, port and user.
    ServerTarget t = ServerTarget::fromUrl(qEnvironmentVariable("JXC_PG_URL"));
    if (!database.isEmpty()) t.database = database;
    return t;
}

namespace {
// One statement on the test server's maintenance database, outside any transaction.
QString adminExec(const QString& sql) {
    // Connects to the database named in the URL itself, so test databases can be created and
    // dropped from outside them; PQexec with no BEGIN matters because PostgreSQL refuses create
    // and drop database inside a transaction block.
    const ServerTarget t = testServerTarget();
    // client_min_messages=warning keeps notices such as the one from drop if exists out of the
    // output.
    const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 connect_timeout=10 "
                                           "options='-c client_min_messages=warning'")
                                .arg(t.host).arg(t.port).arg(t.database, t.user).toUtf8();
    PGconn* c = PQconnectdb(info.constData());
    QString err;
    if (PQstatus(c) != CONNECTION_OK) {
        err = QString::fromUtf8(PQerrorMessage(c));
    } else {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            err = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    PQfinish(c);
    // Empty on success, otherwise the connection or statement error text.
    return err;
}
}  // namespace

QString directoryValue(const QString& home, const QString& sql) {
    QString out;
    {
        // The braces end db and q before removeDatabase, since Qt warns when a connection still in
        // use is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dir"));
        db.setDatabaseName(home + QStringLiteral("/data/codeinfo.dll"));
        db.open();
        QSqlQuery q(db);
        if (q.exec(sql) && q.next()) out = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dir"));
    return out;
}

QString serverAdminValue(const QString& database, const QString& sql) {
    const ServerTarget t = testServerTarget(database);
    const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(t.host).arg(t.port).arg(t.database, t.user).toUtf8();
    PGconn* c = PQconnectdb(info.constData());
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    // Gives the first column of the first row, or empty for no rows or a command; on failure the
    // text starts with "ERROR ".
    QString out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        out = QStringLiteral("ERROR ") + QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(c);
    return out;
}

QString createTestDatabase() {
    static int counter = 0;
    // The pid plus a per-process counter keeps names apart across parallel test binaries and
    // repeated calls, e.g. jxct_4242_1 then jxct_4242_2.
    const QString name = QStringLiteral("jxct_%1_%2").arg(getpid()).arg(++counter);
    // Clears a leftover from an earlier process with the same pid; its error is ignored and only a
    // failed create throws DbError.
    adminExec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
    // template0 is used because PostgreSQL accepts an encoding different from template1's only
    // when cloning template0.
    const QString err = adminExec(QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(name));
    if (!err.isEmpty()) throw DbError(err);
    return name;
}

void dropTestDatabase(const QString& name) {
    if (!name.isEmpty()) adminExec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
}

namespace {
QStringList& madeDatabases() {
    static QStringList made;
    return made;
}
}  // namespace

QString connectFreshServerSet() {
    const QString name = createTestDatabase();
    // Recorded before connecting, so TearDown drops it even if connecting or creating the set
    // throws.
    madeDatabases() << name;
    connectServerDb(testServerTarget(name));
    createServerAccountSet();
    return name;
}

QString figure(const QString& expr) {
    // A server's float8 to numeric keeps 15 significant digits; its float8 text is then the shortest.
    if (onServer()) return QStringLiteral("((%1)::numeric::float8::text)").arg(expr);
    // %.15g gives the same text as the server branch for plain figures: 1.5 gives "1.5" and 50.0
    // gives "50".
    return QStringLiteral("printf('%.15g',%1)").arg(expr);
}

QApplication* ensureApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    // Static because QApplication keeps references to argc and argv for its whole lifetime.
    static int argc = 1;
    static char name[] = "jxc_tests";
    static char* argv[] = {name, nullptr};
    // A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* app = new QApplication(argc, argv);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPointSize(10);
    app->setFont(f);
    installChineseTranslations(*app);
    installHelpKey(*app);
    installPopupKeyGuard(*app);
    installMissingQtWords(*app);
    return app;
}

QStringList ScriptedMessages::texts() const {
    QStringList out;
    for (const auto& s : shown) out << s.text;
    return out;
}

void AppFixture::SetUp() {
    ensureApp();
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    // Globals are reset before programDir is set, so no state from an earlier test carries over.
    G.reset();
    G.programDir = m_dir->path();
    m_now = QDateTime(QDate(2026, 3, 15), QTime(10, 30, 45, 123));
    // The lambda reads m_now through this, so setNow moves the clock; TearDown clears it before
    // the fixture is gone.
    AppClock::setNow([this] { return m_now; });
    setMessageSeam(&msgs);
    m_dm = std::make_unique<TF_DataModule>(m_dir->path());
    ensureDataFiles(m_dir->path());
    connectDb(QStringLiteral("jxc.mdb"));
    G.CurrentZtDbName = QStringLiteral("jxc.mdb");
    if (testOnServer()) {
        // GTEST_SKIP returns from SetUp and skips the test body.
        if (qEnvironmentVariableIsEmpty("JXC_PG_URL")) GTEST_SKIP() << "no PostgreSQL server for the server variant";
        // The folder's default set is the server set, as in a shop that keeps its books there: the
        // account-set windows, the login, the command line and the copies all find it.
        const ServerTarget t = testServerTarget(connectFreshServerSet());
        G.CurrentZtDbName = serverKey(t);
        {
            QSqlDatabase zt = TF_DataModule::openSqlite(QStringLiteral("t_zt"), dataPath(QStringLiteral("codeinfo.dll")));
            QSqlQuery q(zt);
            q.prepare(QStringLiteral("update jxc_xtzt set zt_dbname=?,zt_kind='server',zt_host=?,zt_port=?,zt_db=?,zt_user=? "
                                     "where zt_sn='100001'"));
            for (const QVariant& v : QVariantList{G.CurrentZtDbName, t.host, t.port, t.database, t.user}) q.addBindValue(v);
            const bool ok = q.exec();
            EXPECT_TRUE(ok) << q.lastError().text().toStdString();
        }
        // Closed after the block, once the QSqlDatabase and query using the connection are
        // destroyed.
        TF_DataModule::closeConnection(QStringLiteral("t_zt"));
    }
    G.CurrentAdmin = QStringLiteral("admin");
    G.CurrentRoleSn = QStringLiteral("100001");
    G.CurrentZtName = QStringLiteral("默认帐套");
    G.LoggedIn = QStringLiteral("1");
}

void AppFixture::TearDown() {
    // The form hook and forms go first, then the data module, before the databases it may use are
    // dropped with force.
    setShowFormHook({});
    destroyForms();
    m_dm.reset();
    // Covers every database made since the last TearDown, including those from tests that call
    // connectFreshServerSet themselves.
    for (const QString& db : madeDatabases()) dropTestDatabase(db);
    madeDatabases().clear();
    setMessageSeam(nullptr);
    AppClock::setNow({});
    G.reset();
}

QString AppFixture::dataPath(const QString& file) const { return m_dir->path() + QStringLiteral("/data/") + file; }

int AppFixture::count(const QString& table, const QString& where) {
    // where is appended as raw SQL after " where ".
    return getSqlValue(QStringLiteral("select count(*) from ") + table + (where.isEmpty() ? QString() : " where " + where))
        .toInt();
}

QString AppFixture::joined(const QString& sql, const QString& sep) {
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(sql);
    q.open();
    QStringList out;
    // Reads the first field by name for each row, in the query's order.
    const QString field = q.fieldNames().value(0);
    for (q.first(); !q.eof(); q.next()) out << q.asString(field);
    return out.join(sep);
}
