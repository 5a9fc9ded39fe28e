// Account sets on a PostgreSQL server: making one, the messages of a server that cannot be reached,
// a connection dropped in the middle of work. Run where a test server is given (JXC_PG_URL).
#include "support/fixtures.h"
#include "support/programrun.h"
#include "support/server_fixture.h"

#include "accountsets/migrate.h"
#include "accountsets/ztgl.h"
#include "accountsets/serverbackup.h"
#include "accountsets/ztgl_add.h"
#include "accountsets/ztgl_common.h"
#include "accountsets/ztgl_modi.h"
#include "security/login.h"
#include "books/bookscheck.h"
#include "books/docengine.h"
#include "books/ledger.h"
#include "core/dialect.h"
#include "core/serverdb.h"
#include "core/sqlrun.h"
#include "schema/ledgerrows.h"
#include "schema/schema.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <postgresql/libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

QString asAdmin(const QString& database, const QString& sql) { return serverAdminValue(database, sql); }

QString directory(const QString& home, const QString& sql) { return directoryValue(home, sql); }

class ServerSets : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        if (testOnServer()) GTEST_SKIP() << "makes its own server sets from the file variant";
        if (qEnvironmentVariableIsEmpty("JXC_PG_URL")) GTEST_SKIP() << "no PostgreSQL server (JXC_PG_URL)";
    }
    void TearDown() override {
        for (const QString& db : m_made) dropTestDatabase(db);
        AppFixture::TearDown();
    }
    QString newDatabase() {
        m_made << createTestDatabase();
        return m_made.last();
    }
    // Adds a set through 帐套管理 → 增加 with the server fields given.
    void addServerSet(const QString& name, const ServerTarget& t) {
        setShowFormHook([&](QDialog* d) -> int {
            if (auto* z = qobject_cast<TF_Ztgl*>(d)) {
                z->btnAddClick();
                if (z->isConnectedToDirectory()) z->btnExitClick();
                return z->result();
            }
            auto* a = qobject_cast<TF_Ztgl_Add*>(d);
            EXPECT_TRUE(a);
            if (!a) return 0;
            EXPECT_FALSE(a->gbServer->isVisibleTo(a));  // a file set unless told otherwise
            a->tname->setText(name);
            a->rbServer->setChecked(true);
            EXPECT_TRUE(a->gbServer->isVisibleTo(a));
            a->tHost->setText(t.host);
            a->tPort->setValue(t.port);
            a->tDb->setText(t.database);
            a->tUser->setText(t.user);
            a->tPwd->setText(t.password);
            if (!t.sslMode.isEmpty()) {
                a->tls.mode->setCurrentIndex(a->tls.mode->findData(t.sslMode));
                a->tls.caFile->setText(t.sslRootCert);
            }
            a->btnOKClick();
            return a->result();
        });
        showForm<TF_Ztgl>();
        setShowFormHook({});
    }
    QStringList m_made;
};

}  // namespace

TEST_F(ServerSets, AddMakesEveryTableInAnEmptyDatabaseAndRecordsNoPassword) {
    const ServerTarget t = testServerTarget(newDatabase());
    addServerSet(QStringLiteral("门店服务器"), t);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(directory(home(), "select zt_name||'|'||zt_kind||'|'||zt_host||'|'||zt_port||'|'||zt_db||'|'||zt_user||'|'||"
                                "coalesce(zt_dbpwd,'') from jxc_xtzt where zt_sn='100002'"),
              QStringLiteral("门店服务器|server|%1|%2|%3|%4|").arg(t.host).arg(t.port).arg(t.database, t.user));
    const QString key = directory(home(), "select zt_dbname from jxc_xtzt where zt_sn='100002'");
    ServerTarget listed = t;
    listed.sslMode = QStringLiteral("disable");  // the server is this machine: not encrypted unless chosen
    EXPECT_EQ(key, serverKey(listed));
    EXPECT_FALSE(key.contains(':' + t.password + '@'));

    // Every table and seed row, as a file set has them; the set opens and its books are whole.
    connectDb(key);
    ASSERT_TRUE(onServer());
    for (const QString& table : accountSetTableNames() + QStringList{kSalesHoldTable})
        EXPECT_TRUE(tableExists(table)) << table.toStdString();
    EXPECT_EQ(value("select a_name from jxc_admin"), "admin");
    EXPECT_EQ(value("select count(*) from jxc_import"), "27");
    EXPECT_EQ(value("select cs_xsws from jxc_xtcs"), "2");
    EXPECT_EQ(value("select g_jy from jxc_goods where g_sn='00000000'"), "1");
    connectDb(QStringLiteral("jxc.mdb"));

    // The same database again is refused: it holds tables now.
    const ServerTarget again = testServerTarget(m_made.last());
    addServerSet(QStringLiteral("第二个"), again);
    ASSERT_FALSE(msgs.shown.isEmpty());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("数据库 %1 已属于另一个帐套，不能建立新帐套！").arg(again.display()));
    EXPECT_EQ(directory(home(), "select count(*) from jxc_xtzt"), "2");
}

TEST_F(ServerSets, ADatabaseWithOtherTablesIsRefusedAsANewSet) {
    const QString db = newDatabase();
    ASSERT_EQ(asAdmin(db, "create table kunden (id int)"), "");
    addServerSet(QStringLiteral("别人的库"), testServerTarget(db));
    EXPECT_EQ(msgs.texts(), QStringList{"建立新帐套失败：数据库中已有其他数据，不能作为新帐套！"});
    EXPECT_EQ(directory(home(), "select count(*) from jxc_xtzt"), "1");
    EXPECT_EQ(asAdmin(db, "select count(*) from pg_tables where schemaname='public'"), "1");  // left as it was
}

// A server that cannot be reached (refused, unknown host, wrong or missing password) names the server and
// the reason; a missing field is asked for.
TEST_F(ServerSets, UnreachableServerAndWrongPasswordAreToldPlainly) {
    ASSERT_EQ(asAdmin(QString(), "do $$begin if not exists (select 1 from pg_roles where rolname='jxc_clerk') then "
                                 "create role jxc_clerk login password 'right-one'; end if; end$$"),
              "");
    ServerTarget refused = testServerTarget(QStringLiteral("books"));
    refused.port = 1;
    ServerTarget wrong = testServerTarget(QStringLiteral("postgres"));
    wrong.user = QStringLiteral("jxc_clerk");
    wrong.password = QStringLiteral("wrong-one");
    ServerTarget none = wrong;
    none.password.clear();
    ServerTarget unknown = testServerTarget(QStringLiteral("books"));
    unknown.host = QStringLiteral("no-such-host.invalid");
    qputenv("PGPASSFILE", (home() + "/no-such-pgpass").toUtf8());  // no password from a file either
    const struct {
        ServerTarget target;
        QString reason;
    } cases[] = {
        {refused, QStringLiteral("服务器拒绝连接（数据库服务未启动，或主机、端口不对）")},
        {wrong, QStringLiteral("用户名或密码错误")},
        {none, QStringLiteral("服务器要求输入密码")},
        {unknown, QStringLiteral("找不到该主机")},
    };
    for (const auto& c : cases) {
        msgs.clear();
        addServerSet(QStringLiteral("连不上"), c.target);
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_TRUE(msgs.lastText().startsWith(
            QStringLiteral("建立新帐套失败：无法连接数据库服务器 %1：%2").arg(c.target.display(), c.reason)))
            << msgs.lastText().toStdString();
        EXPECT_FALSE(msgs.lastText().contains(QStringLiteral("wrong-one")));
    }
    qunsetenv("PGPASSFILE");
    msgs.clear();
    addServerSet(QStringLiteral("缺主机"), ServerTarget{});
    EXPECT_EQ(msgs.texts(), QStringList{"请填写数据库服务器的主机、数据库和用户名！"});
    EXPECT_EQ(directory(home(), "select count(*) from jxc_xtzt"), "1");
}

// The server ends the session in the middle of a transaction: the server rolls it back, the operator is
// told the work was not saved, and after connecting again the books are as before. Alike when the writes
// were sent ahead without waiting (kept statements inside a transaction) and the loss is found at the commit.
TEST_F(ServerSets, ADroppedConnectionLeavesNothingHalfWritten) {
    const ServerTarget t = testServerTarget(connectFreshServerSet());
    execSql("insert into jxc_goods (g_sn,g_name,gc_cid,g_kc) values ('20000001','苹果',2,10)");
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "sent ahead" : "each waited for");
        const auto write = [ahead](const char* sql) { ahead ? execSqlCached(sql) : execSql(sql); };
        QString message;
        try {
            DbTransaction tx;
            write("update jxc_goods set g_kc=99 where g_sn='20000001'");
            asAdmin(QString(), QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname='%1' "
                                              "and application_name='jxc'").arg(t.database));
            write("insert into jxc_log (log_time,a_name,log_note) values ('t','admin','half')");
            tx.commit();
        } catch (const DbError& e) {
            message = e.message();
        }
        EXPECT_TRUE(message.startsWith(QStringLiteral("与数据库服务器 %1 的连接已中断").arg(t.display()))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("本次操作没有保存。"))) << message.toStdString();
        connectServerDb(t);
        EXPECT_EQ(value("select g_kc from jxc_goods where g_sn='20000001'"), "10");
        EXPECT_EQ(value("select count(*) from jxc_log where log_note='half'"), "0");
    }
}

// A file set copied to an empty server database: the same rows in every table, the checker clean on both
// sides; the file is left as it was, and a database that now holds tables is refused the second time.
TEST_F(ServerSets, MigrateCopiesEveryTableAndChecksBothSides) {
    execSql("insert into jxc_goods (g_sn,g_name,gc_cid,g_kc,g_pjjj,g_hyj) values ('20000001','苹果',2,0,0,0)");
    // The opening row as the catalogue writes it: its average cost is where the ledger's walk starts.
    insertLedgerRows({"jxc_goodslist", "gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,gl_pjjj", "'qc','','','20000001',5,10,50,5"}, {});
    recalcGoodsLedger(QString(), "20000001", "0");
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('100009','箱')");
    for (const BooksFault& f : checkBooks()) ADD_FAILURE() << f.text().toStdString();
    const QString file = dataPath("jxc.mdb");
    const QString dw = value("select count(*) from jxc_dw");
    const ServerTarget t = testServerTarget(newDatabase());

    const MigrateReport r = migrateFileSetToServer(file, t);
    EXPECT_EQ(r.faults, 0) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.lines.last(), "0 faults");
    EXPECT_TRUE(r.lines.contains(QStringLiteral("jxc_dw: %1 = %1").arg(dw))) << r.lines.join('\n').toStdString();
    EXPECT_TRUE(r.lines.contains("jxc_goodslist: 1 = 1")) << r.lines.join('\n').toStdString();

    connectServerDb(t);
    EXPECT_EQ(value("select dw_name from jxc_dw where dw_sn='100009'"), "箱");
    EXPECT_EQ(value("select gl_kc||'/'||gl_kczje from jxc_goodslist where g_sn='20000001'"), "10/50");
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('100010','盒')");  // the server's ids follow the copied ones
    EXPECT_GT(value("select id from jxc_dw where dw_sn='100010'").toLongLong(),
              value("select max(id) from jxc_dw where dw_sn<>'100010'").toLongLong());
    connectDb(QStringLiteral("jxc.mdb"));
    EXPECT_EQ(value("select count(*) from jxc_dw"), dw);  // the file set as it was

    try {
        migrateFileSetToServer(file, t);
        ADD_FAILURE() << "a database with tables was taken";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "数据库中已有其他数据，不能作为新帐套！");
    }
}

// The login window asks for the database password only for a server set; a set on the server logs in
// and works as a file set does; a wrong password is told as such.
TEST_F(ServerSets, LoginAsksTheDatabasePasswordOnlyForAServerSet) {
    addServerSet(QStringLiteral("门店服务器"), testServerTarget(newDatabase()));
    ServerTarget clerk = testServerTarget(QStringLiteral("postgres"));
    clerk.user = QStringLiteral("jxc_clerk");
    ASSERT_EQ(asAdmin(QString(), "do $$begin if not exists (select 1 from pg_roles where rolname='jxc_clerk') then "
                                 "create role jxc_clerk login password 'right-one'; end if; end$$"),
              "");
    {
        QSqlDatabase zt = TF_DataModule::openSqlite("t_zt", dataPath("codeinfo.dll"));
        QSqlQuery q(zt);
        q.prepare("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd,zt_kind) "
                  "values ('100003','收银台',0,0,'',?,'','server')");
        q.addBindValue(serverKey(clerk));
        EXPECT_TRUE(q.exec());
    }
    TF_DataModule::closeConnection("t_zt");
    qputenv("PGPASSFILE", (home() + "/no-such-pgpass").toUtf8());
    G.CurrentAdmin.clear();
    G.LoggedIn.clear();
    msgs.clear();

    auto* w = form<TF_Login>();
    activateForm(w);
    const auto choose = [&](const QString& name) {
        const int i = w->comZt->findText(name);
        ASSERT_GE(i, 0);
        w->comZt->setCurrentIndex(i);
    };
    EXPECT_FALSE(w->tdbpwd->isVisibleTo(w));  // the default file set
    choose(QStringLiteral("门店服务器"));
    EXPECT_TRUE(w->tdbpwd->isVisibleTo(w));
    EXPECT_TRUE(onServer());
    ASSERT_EQ(w->comAdmin->currentText(), "admin");
    w->btnOKClick();
    EXPECT_EQ(G.LoginAccepted, "1") << msgs.lastText().toStdString();
    EXPECT_EQ(value("select count(*) from jxc_log where log_note='登录系统'"), "1");
    EXPECT_EQ(value("select cs_employdate from jxc_xtcs"), "2013-12-15");  // upgraded as a file set is

    G.LoginAccepted.clear();
    msgs.clear();
    activateForm(w);
    choose(QStringLiteral("收银台"));
    // Not reached without its password, and no error before the operator tried to log in.
    EXPECT_TRUE(w->lMsg->text().isEmpty()) << w->lMsg->text().toStdString();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(w->comAdmin->count(), 0);
    w->tdbpwd->setText(QStringLiteral("wrong-one"));
    msgs.clear();
    w->btnOKClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("用户名或密码错误"))) << msgs.lastText().toStdString();
    EXPECT_TRUE(G.LoginAccepted.isEmpty());
    choose(QStringLiteral("默认帐套"));
    EXPECT_FALSE(w->tdbpwd->isVisibleTo(w));
    EXPECT_FALSE(onServer());
    qunsetenv("PGPASSFILE");
}

// A set that wants its database password: typed with the operator's password, one press of Enter
// reaches the set, lists its operators and logs in.
TEST_F(ServerSets, OneEnterReachesAndLogsInToASetThatWantsItsPassword) {
    ASSERT_EQ(asAdmin(QString(), "do $$begin if not exists (select 1 from pg_roles where rolname='jxc_clerk') then "
                                 "create role jxc_clerk login password 'right-one'; end if; end$$"),
              "");
    const QString db = newDatabase();
    ASSERT_EQ(asAdmin(QString(), "alter database " + db + " owner to jxc_clerk"), "");
    ServerTarget clerk = testServerTarget(db);
    clerk.user = QStringLiteral("jxc_clerk");
    clerk.password = QStringLiteral("right-one");
    addServerSet(QStringLiteral("收银台"), clerk);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    const QString key = directory(home(), "select zt_dbname from jxc_xtzt where zt_name='收银台'");
    rememberServerPassword(key, QString());  // as after a new start: only what is typed
    qputenv("PGPASSFILE", (home() + "/no-such-pgpass").toUtf8());
    connectDb(QStringLiteral("jxc.mdb"));
    G.CurrentAdmin.clear();
    G.LoggedIn.clear();

    auto* w = form<TF_Login>();
    activateForm(w);
    w->comZt->setCurrentIndex(w->comZt->findText(QStringLiteral("收银台")));
    EXPECT_TRUE(w->lMsg->text().isEmpty()) << w->lMsg->text().toStdString();
    EXPECT_EQ(w->comAdmin->count(), 0);
    w->tdbpwd->setText(QStringLiteral("right-one"));
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(G.LoginAccepted, "1") << msgs.lastText().toStdString();
    EXPECT_EQ(G.CurrentAdmin, "admin");
    EXPECT_TRUE(onServer());
    qunsetenv("PGPASSFILE");
}

// Two workstations on one server set: while one runs a business transaction, another's cannot start
// writing (the set's one lock, as a file's "begin immediate"); it can once the first is over.
TEST_F(ServerSets, WritingTransactionsOfTwoWorkstationsTakeTurns) {
    const QString db = connectFreshServerSet();
    const auto otherCanWrite = [&] {
        return asAdmin(db, "begin; select pg_try_advisory_xact_lock(4519)::int") == "1";
    };
    EXPECT_TRUE(otherCanWrite());
    {
        DbTransaction tx;
        execSql("insert into jxc_dw (dw_sn,dw_name) values ('100009','箱')");
        EXPECT_FALSE(otherCanWrite());
        tx.commit();
    }
    EXPECT_TRUE(otherCanWrite());
    EXPECT_EQ(asAdmin(db, "select count(*) from jxc_dw where dw_sn='100009'"), "1");
}

// The command line: migrate lists the copy in the directory as "NAME(服务器)", and check --set checks a
// set by its name, a server set too.
TEST_F(ServerSets, MigrateAndCheckFromTheCommandLine) {
    const QString app = qEnvironmentVariable("JXC_TEST_APP");
    if (app.isEmpty()) GTEST_SKIP() << "JXC_TEST_APP names the built program";
    const auto run = [&](const QStringList& args, QString* out) {
        QProcessEnvironment env;
        env.insert("PGPASSFILE", home() + "/no-such-pgpass");
        const ProgramRun r = runProgram(home(), args, env, 60000);
        *out = r.all();
        return r.code;
    };
    m_dm.reset();  // the program runs on the folder by itself
    const ServerTarget t = testServerTarget(newDatabase());
    QString out;
    EXPECT_EQ(run({"migrate", "默认帐套", QStringLiteral("%1:%2/%3").arg(t.host).arg(t.port).arg(t.database), "--user", t.user},
                  &out),
              0)
        << out.toStdString();
    EXPECT_TRUE(out.contains("jxc_admin: 1 = 1")) << out.toStdString();
    EXPECT_TRUE(out.contains("\n0 faults\n")) << out.toStdString();
    ServerTarget listed = t;
    listed.sslMode = QStringLiteral("disable");  // the server is this machine: not encrypted unless asked
    EXPECT_EQ(directory(home(), "select zt_kind||'|'||zt_dbname||'|'||zt_sslmode from jxc_xtzt where zt_name='默认帐套(服务器)'"),
              "server|" + serverKey(listed) + "|disable");
    EXPECT_EQ(run({"check", "--set", "默认帐套(服务器)"}, &out), 0) << out.toStdString();
    EXPECT_EQ(out.trimmed(), "检查通过");
    EXPECT_EQ(run({"check", "--set", "没有这个"}, &out), 1);
    EXPECT_TRUE(out.contains("帐套目录中没有名为 没有这个 的帐套")) << out.toStdString();
    // Into a database that now holds tables: refused, the directory unchanged.
    EXPECT_EQ(run({"migrate", "默认帐套", QStringLiteral("%1:%2/%3").arg(t.host).arg(t.port).arg(t.database), "--user", t.user},
                  &out),
              1);
    EXPECT_TRUE(out.contains("数据库中已有其他数据，不能作为新帐套！")) << out.toStdString();
    EXPECT_EQ(directory(home(), "select count(*) from jxc_xtzt"), "2");
}

namespace {

// A server that offers no TLS: it answers each request for encryption with "N", as PostgreSQL does
// with ssl=off.
class NoTlsServer {
public:
    NoTlsServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(m_fd, 4) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0) return;
                char request[8];
                while (::recv(c, request, sizeof request, MSG_WAITALL) == sizeof request) ::send(c, "N", 1, MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    ~NoTlsServer() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        if (m_thread.joinable()) m_thread.join();
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
};

class ServerTls : public ServerSets {
protected:
    void SetUp() override {
        ServerSets::SetUp();
        if (IsSkipped()) return;
        if (qEnvironmentVariableIsEmpty("JXC_PG_SSL_CA")) GTEST_SKIP() << "the test server offers no TLS (JXC_PG_SSL_CA)";
    }
    // The test server by the name its certificate holds, the certificate checked against `ca`.
    static ServerTarget verified(const QString& database, const QString& ca = qEnvironmentVariable("JXC_PG_SSL_CA")) {
        ServerTarget t = testServerTarget(database);
        t.host = QStringLiteral("localhost");
        t.sslMode = QStringLiteral("verify-full");
        t.sslRootCert = ca;
        return t;
    }
};

}  // namespace

// verify-full with the CA that signed the server's certificate: the set is made, the directory keeps the
// mode and the CA file, the login window says the connection is encrypted and the server sees it so;
// 修改 changes the mode, and the set is reached by its new key.
TEST_F(ServerTls, VerifyFullWithTheRightCaConnectsAndTheLoginShowsItEncrypted) {
    const ServerTarget t = verified(newDatabase());
    addServerSet(QStringLiteral("分店"), t);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(directory(home(), "select zt_host||'|'||zt_sslmode||'|'||zt_sslrootcert||'|'||zt_dbname from jxc_xtzt "
                                "where zt_name='分店'"),
              QStringLiteral("localhost|verify-full|%1|%2").arg(t.sslRootCert, serverKey(t)));

    G.CurrentAdmin.clear();
    G.LoggedIn.clear();
    auto* w = form<TF_Login>();
    activateForm(w);
    w->comZt->setCurrentIndex(w->comZt->findText(QStringLiteral("分店")));
    ASSERT_TRUE(onServer()) << w->lMsg->text().toStdString();
    EXPECT_TRUE(w->lConn->isVisibleTo(w));
    EXPECT_TRUE(w->lConn->text().startsWith(QStringLiteral("已加密（TLSv1."))) << w->lConn->text().toStdString();
    EXPECT_EQ(asAdmin(t.database, "select string_agg(s.ssl::text, ',') from pg_stat_ssl s join pg_stat_activity a "
                                  "using (pid) where a.application_name='jxc' and a.datname=current_database()"),
              "true");

    // 修改: encrypted without the certificate check; the key follows.
    connectDb(QStringLiteral("jxc.mdb"));
    setShowFormHook([&](QDialog* d) -> int {
        if (auto* z = qobject_cast<TF_Ztgl*>(d)) {
            xtztQuery()->locate(QStringLiteral("zt_name"), QStringLiteral("分店"));
            z->btnModiClick();
            if (z->isConnectedToDirectory()) z->btnExitClick();
            return z->result();
        }
        auto* m = qobject_cast<TF_Ztgl_Modi*>(d);
        EXPECT_TRUE(m);
        if (!m) return 0;
        EXPECT_TRUE(m->gbServer->isVisibleTo(m));
        EXPECT_EQ(m->tls.modeValue(), "verify-full");
        m->tls.mode->setCurrentIndex(m->tls.mode->findData(QStringLiteral("require")));
        m->btnOKClick();
        return m->result();
    });
    showForm<TF_Ztgl>();
    setShowFormHook({});
    ServerTarget required = t;
    required.sslMode = QStringLiteral("require");
    required.sslRootCert.clear();
    EXPECT_EQ(directory(home(), "select zt_sslmode||'|'||coalesce(zt_sslrootcert,'')||'|'||zt_dbname from jxc_xtzt "
                                "where zt_name='分店'"),
              "require||" + serverKey(required));
    connectDb(serverKey(required));
    EXPECT_FALSE(serverTlsProtocol().isEmpty());
    connectDb(QStringLiteral("jxc.mdb"));
}

// Each refusal names the server and the reason: a certificate signed by another CA, a host name the
// certificate does not hold, a server that offers no TLS to a set that requires it. pg_dump is given the
// same settings, so it is refused alike.
TEST_F(ServerTls, AWrongCaAWrongHostAndAServerWithoutTlsAreRefused) {
    const QString db = newDatabase();
    NoTlsServer plain;
    ASSERT_GT(plain.port(), 0);
    ServerTarget wrongCa = verified(db, qEnvironmentVariable("JXC_PG_SSL_OTHER_CA"));
    ServerTarget wrongHost = verified(db);
    wrongHost.host = QStringLiteral("127.0.0.2");  // the server listens there; its certificate does not name it
    ServerTarget noTls = testServerTarget(db);
    noTls.port = plain.port();
    noTls.sslMode = QStringLiteral("require");
    const struct {
        ServerTarget target;
        QString reason;
    } cases[] = {{wrongCa, QStringLiteral("服务器证书不是所指定的根证书签发的，无法验证")},
                 {wrongHost, QStringLiteral("服务器证书与主机名不符")},
                 {noTls, QStringLiteral("服务器不提供加密连接，而本帐套要求加密")}};
    for (const auto& c : cases) {
        QString message;
        try {
            connectServerDb(c.target);
        } catch (const DbError& e) {
            message = e.message();
        }
        EXPECT_TRUE(message.startsWith(QStringLiteral("无法连接数据库服务器 %1：%2（").arg(c.target.display(), c.reason)))
            << message.toStdString();
        EXPECT_FALSE(onServer());
    }
    // The same server with the right CA is reached, so the refusals above were the certificate's.
    connectServerDb(verified(db));
    EXPECT_TRUE(onServer());
    connectDb(QStringLiteral("jxc.mdb"));

    const QString dump = home() + QStringLiteral("/tls.dump");
    QString message;
    try {
        dumpServerDatabase(wrongCa, dump);
    } catch (const DbError& e) {
        message = e.message();
    }
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("数据库服务器 %1 的备份失败：服务器证书不是所指定的根证书签发的，无法验证").arg(wrongCa.display())))
        << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dump));
    dumpServerDatabase(verified(db), dump);
    EXPECT_TRUE(QFileInfo::exists(dump));
}
