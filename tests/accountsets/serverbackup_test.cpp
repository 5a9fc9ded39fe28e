// Backups of a server account set with pg_dump and restores with pg_restore into a new database, and
// a connection the server drops in the middle of an audit made through the document window. Run where a
// test server is given (JXC_PG_URL).
#include "support/fixtures.h"
#include "support/goods_samples.h"
#include "support/programrun.h"
#include "support/server_fixture.h"

#include "accountsets/serverbackup.h"
#include "books/bookscheck.h"
#include "books/docengine.h"
#include "books/ledger.h"
#include "core/dialect.h"
#include "core/helpers.h"
#include "maintenance/backup.h"
#include "maintenance/maintops.h"
#include "purchasing/cgjh.h"
#include "schema/ledgerrows.h"
#include "schema/schema.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>

#include <postgresql/libpq-fe.h>

#include <atomic>
#include <thread>

namespace {

QString directory(const QString& home, const QString& sql) { return directoryValue(home, sql); }

class ServerBackup : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        if (testOnServer()) GTEST_SKIP() << "makes its own server sets from the file variant";
        if (qEnvironmentVariableIsEmpty("JXC_PG_URL")) GTEST_SKIP() << "no PostgreSQL server (JXC_PG_URL)";
        ASSERT_TRUE(m_out.isValid());
    }
    void TearDown() override {
        TF_DataModule::closeConnection(QStringLiteral("ADOConn"));
        for (const QString& db : m_made) dropTestDatabase(db);
        qunsetenv("PGPASSFILE");
        AppFixture::TearDown();
    }
    // A new server set in use, listed in the directory under `name`, with one goods item booked
    // (10 at 5) and its ledger walked.
    QString useServerSet(const QString& name, const ServerTarget& t) {
        connectServerDb(t);
        createServerAccountSet();
        const QString key = serverKey(t);
        {
            QSqlDatabase zt = TF_DataModule::openSqlite("t_zt", dataPath("codeinfo.dll"));
            QSqlQuery q(zt);
            q.prepare("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd,zt_kind,zt_host,"
                      "zt_port,zt_db,zt_user) values ('100002',?,0,0,'',?,'','server',?,?,?,?)");
            for (const QVariant& v : QVariantList{name, key, t.host, t.port, t.database, t.user}) q.addBindValue(v);
            EXPECT_TRUE(q.exec());
        }
        TF_DataModule::closeConnection("t_zt");
        G.CurrentZtDbName = key;
        G.CurrentZtName = name;
        loadSystemParams();
        addTestGoods("20000001", "苹果", 10, 5);
        return key;
    }
    QString newDatabase() {
        m_made << createTestDatabase();
        return m_made.last();
    }
    // The database a restore at the fixture's clock makes (dropped with the test's others).
    QString restoredName(const QString& db) {
        m_made << restoredDatabaseName(db, m_now);
        return m_made.last();
    }
    QString failureOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    }
    QStringList m_made;
    QTemporaryDir m_out;
};

}  // namespace

// The backup window dumps the server set with pg_dump; its restore tab brings the dump back into a new
// database, and only then the set (directory, connection) uses it. The old database is kept as it was.
TEST_F(ServerBackup, WindowDumpsAndRestoresIntoANewDatabaseKeepingTheOld) {
    const QString db = newDatabase();
    const QString key = useServerSet(QStringLiteral("门店"), testServerTarget(db));
    auto* w = form<TF_Backup>();
    activateForm(w);
    w->tPath->setText(m_out.path());
    w->btnOKClick();
    EXPECT_EQ(msgs.texts(), QStringList{"备份完成！"});
    const QString dump = m_out.filePath(QStringLiteral("门店26_03_15_10_30_45.dump"));
    ASSERT_EQ(backupFileKind(dump), BackupFileKind::ServerDump);
    // The timer's backup goes the same way, into the folder the window stored.
    setNow(m_now.addSecs(60));
    const QString timed = backupDatabase();
    EXPECT_EQ(timed, m_out.filePath(QStringLiteral("门店26_03_15_10_31_45.dump")));
    EXPECT_EQ(backupFileKind(timed), BackupFileKind::ServerDump);

    // Work after the backup, then the restore.
    execSql("update jxc_goods set g_name='改过' where g_sn='20000001'");
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('100009','箱')");
    msgs.clear();
    w->PageControl1->setCurrentIndex(1);
    w->tPath1->setText(dump);
    w->btnOKClick();
    // Asked first (answered 是), then done.
    ASSERT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(msgs.shown[0].kind, "confirm");
    EXPECT_EQ(msgs.lastText(), "恢复完成！");
    const ServerTarget restored = testServerTarget(restoredName(db));
    EXPECT_EQ(restored.database, db + "_r260315_103145");
    EXPECT_EQ(F_DataModule->currentDbFile(), serverKey(restored));
    EXPECT_EQ(G.CurrentZtDbName, serverKey(restored));
    EXPECT_EQ(directory(home(), "select zt_dbname||'|'||zt_db from jxc_xtzt where zt_sn='100002'"),
              serverKey(restored) + '|' + restored.database);
    EXPECT_EQ(value("select g_name from jxc_goods where g_sn='20000001'"), "苹果");
    EXPECT_EQ(value("select count(*) from jxc_dw where dw_sn='100009'"), "0");
    EXPECT_EQ(value("select gl_kc||'/'||gl_kczje from jxc_goodslist where g_sn='20000001'"), "10/50");
    EXPECT_TRUE(checkBooks().isEmpty());
    // The old database as it was when the restore began.
    EXPECT_EQ(serverAdminValue(db, "select g_name from jxc_goods where g_sn='20000001'"), "改过");
    // The set works on: a new row gets an id after the restored ones.
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('100010','盒')");
    EXPECT_GT(value("select id from jxc_dw where dw_sn='100010'").toLongLong(),
              value("select max(id) from jxc_dw where dw_sn<>'100010'").toLongLong());
    Q_UNUSED(key);
}

// A backup of the other kind, and a dump whose books show faults, are refused; the set, the directory
// and the server's databases stay as they were.
TEST_F(ServerBackup, WrongKindsAndBooksWithFaultsAreRefused) {
    const QString db = newDatabase();
    const QString key = useServerSet(QStringLiteral("门店"), testServerTarget(db));
    const QString good = backupCurrentToFolder(m_out.path());
    execSql("update jxc_goods set g_kc=99 where g_sn='20000001'");  // the ledger says 10
    setNow(m_now.addSecs(1));
    const QString faulty = backupCurrentToFolder(m_out.path());
    const QString fileSet = dataPath("jxc.mdb");
    const auto databases = [&] {
        return serverAdminValue(QString(), QStringLiteral("select count(*) from pg_database where datname like '%1%'").arg(db));
    };

    EXPECT_EQ(failureOf([&] { restoreCurrentAccountSet(fileSet); }),
              "所选文件是本机文件帐套的备份，不能恢复到数据库服务器上的帐套。请选择该帐套的备份文件（.dump）。");
    QFile other(m_out.filePath("note.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a backup");
    other.close();
    EXPECT_EQ(failureOf([&] { restoreCurrentAccountSet(other.fileName()); }),
              "所选文件不是数据库服务器帐套的备份文件（PostgreSQL 的 pg_dump 自定义格式）。");
    int asked = 0;
    const QString refused = failureOf([&] {
        restoreCurrentAccountSet(faulty, {}, [&](const QStringList& faults) {
            asked = int(faults.size());
            return false;
        });
    });
    EXPECT_GE(asked, 1);
    EXPECT_EQ(refused, QStringLiteral("所选文件的帐目检查发现 %1 处不一致，未做恢复。").arg(asked));
    EXPECT_EQ(databases(), "1");  // the database made for the refused restore is gone
    EXPECT_EQ(F_DataModule->currentDbFile(), key);
    EXPECT_EQ(directory(home(), "select zt_dbname from jxc_xtzt where zt_sn='100002'"), key);
    EXPECT_EQ(value("select g_kc from jxc_goods where g_sn='20000001'"), "99");

    // A dump given to a file set.
    connectDb(QStringLiteral("jxc.mdb"));
    G.CurrentZtDbName = QStringLiteral("jxc.mdb");
    const QString before = value("select count(*) from jxc_goods");
    EXPECT_EQ(failureOf([&] { restoreCurrentAccountSet(good); }),
              "所选文件是数据库服务器帐套的备份（.dump），不能恢复到本机文件帐套。");
    EXPECT_EQ(value("select count(*) from jxc_goods"), before);
}

// A set whose role needs a password: pg_dump and pg_restore get it from a password file of their own
// (none other is there). A role that may not make databases is told so and the set stays; once it may,
// the restore goes through.
TEST_F(ServerBackup, ThePasswordReachesTheToolsAndARoleWithoutCreatedbIsTold) {
    ASSERT_EQ(serverAdminValue(QString(), "do $$begin if not exists (select 1 from pg_roles where rolname='jxc_shop') then "
                                          "create role jxc_shop login password 'shop:pw\\1'; end if; end$$"),
              "");
    ASSERT_EQ(serverAdminValue(QString(), "alter role jxc_shop nocreatedb"), "");
    const QString db = newDatabase();
    ASSERT_EQ(serverAdminValue(QString(), QStringLiteral("alter database %1 owner to jxc_shop").arg(db)), "");
    qputenv("PGPASSFILE", (home() + "/no-such-pgpass").toUtf8());
    ServerTarget t = testServerTarget(db);
    t.user = QStringLiteral("jxc_shop");
    t.password = QStringLiteral("shop:pw\\1");
    const QString key = useServerSet(QStringLiteral("门店"), t);
    const QString dump = backupCurrentToFolder(m_out.path());
    ASSERT_EQ(backupFileKind(dump), BackupFileKind::ServerDump);

    EXPECT_EQ(failureOf([&] { restoreCurrentAccountSet(dump); }),
              QStringLiteral("用户 jxc_shop 没有在数据库服务器 %1:%2 上建立数据库的权限，无法恢复。请服务器管理员授予该用户建库权限"
                             "（ALTER ROLE jxc_shop CREATEDB），或建立空数据库后用 pg_restore 恢复。")
                  .arg(t.host)
                  .arg(t.port));
    EXPECT_EQ(F_DataModule->currentDbFile(), key);

    ASSERT_EQ(serverAdminValue(QString(), "alter role jxc_shop createdb"), "");
    const QString restored = restoredName(db);
    EXPECT_EQ(failureOf([&] { restoreCurrentAccountSet(dump); }), "");
    EXPECT_EQ(serverAdminValue(QString(), QStringLiteral("select pg_get_userbyid(datdba) from pg_database where datname='%1'").arg(restored)),
              "jxc_shop");
    EXPECT_EQ(ServerTarget::fromUrl(F_DataModule->currentDbFile()).database, restored);
    EXPECT_EQ(value("select g_kc from jxc_goods where g_sn='20000001'"), "10");
    serverAdminValue(QString(), "alter role jxc_shop nocreatedb");
}

// The command line: backup of a server set writes a dump, restore takes it into a new database and
// points the set at it; a dump given to a file set is refused.
TEST_F(ServerBackup, BackupAndRestoreFromTheCommandLine) {
    const QString app = qEnvironmentVariable("JXC_TEST_APP");
    if (app.isEmpty()) GTEST_SKIP() << "JXC_TEST_APP names the built program";
    const QString db = newDatabase();
    useServerSet(QStringLiteral("门店"), testServerTarget(db));
    TF_DataModule::closeConnection(QStringLiteral("ADOConn"));
    m_dm.reset();  // the program runs on the folder by itself
    const auto run = [&](const QStringList& args, QString* out) {
        QProcessEnvironment env;
        env.insert("PGPASSFILE", home() + "/no-such-pgpass");
        const ProgramRun r = runProgram(home(), args, env, 120000);
        *out = r.all();
        return r.code;
    };
    QString out;
    const QString dump = m_out.filePath("books.dump");
    EXPECT_EQ(run({"--zt", "100002", "backup", dump}, &out), 0) << out.toStdString();
    EXPECT_EQ(backupFileKind(dump), BackupFileKind::ServerDump);
    EXPECT_EQ(run({"--set", "默认帐套", "restore", dump}, &out), 1);
    EXPECT_TRUE(out.contains("所选文件是数据库服务器帐套的备份（.dump），不能恢复到本机文件帐套。")) << out.toStdString();

    EXPECT_EQ(run({"--set", "门店", "restore", dump}, &out), 0) << out.toStdString();
    const QString key = directory(home(), "select zt_dbname from jxc_xtzt where zt_sn='100002'");
    const ServerTarget now = ServerTarget::fromUrl(key);
    m_made << now.database;
    EXPECT_TRUE(now.database.startsWith(db + "_r")) << key.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("帐套已改用数据库 %1，原数据库 %2 保留未动").arg(now.display(), testServerTarget(db).display())))
        << out.toStdString();
    EXPECT_EQ(serverAdminValue(now.database, "select g_kc from jxc_goods where g_sn='20000001'"), "10");
    EXPECT_EQ(run({"check", "--set", "门店"}, &out), 0) << out.toStdString();
}

// The server ends the session while an audit started from the purchase window waits to write its log
// line (a second connection holds the log table): the server rolls the audit back, the window says
// the work was not saved, and the next audit, on a connection opened again, books it once.
TEST_F(ServerBackup, ADroppedConnectionInTheMiddleOfAnAuditLeavesTheBooksAsBefore) {
    const QString db = newDatabase();
    useServerSet(QStringLiteral("门店"), testServerTarget(db));
    const QString djh = QStringLiteral("CJ20260315-0001");
    {
        DbTransaction tx;
        execSql("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) values (:n,7,10,70,'20000001','admin','')",
                {{"n", djh}});
        ASSERT_TRUE(saveHeader(DocKindId::Cgjh, djh,
                               {{"ghs_sn", "100001"}, {"j_jhrq", "2026-03-15"}, {"j_yfje", 70.0}, {"j_sfje", 70.0},
                                {"j_note", QString()}, {"j_yhje", 0.0}, {"j_jsfs", 1}, {"u_sn", QString()}, {"ck_sn", QString()}},
                               1)
                        .ok);
        tx.commit();
    }
    const auto books = [&] {
        return value("select g_kc||'/'||g_hyj from jxc_goods where g_sn='20000001'") + ' ' +
               value("select count(*) from jxc_goodslist") + ' ' + value("select count(*) from jxc_ysyfk") + ' ' +
               value("select j_status from jxc_jhd where gl_djh='" + djh + "'") + ' ' +
               value("select count(*) from jxc_log");
    };
    const QString before = books();

    auto* w = form<TF_Cgjh>();
    activateForm(w);
    w->cxPageControl1->setCurrentIndex(1);

    const ServerTarget t = testServerTarget(db);
    const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(t.host).arg(t.port).arg(db, t.user).toUtf8();
    PGconn* holder = PQconnectdb(info.constData());
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
    PQclear(PQexec(holder, "begin; lock table jxc_log in share mode"));
    std::atomic<bool> stop{false};
    QString waited;  // the statement the killed session waited in, and whether it had written
    std::thread killer([&] {
        PGconn* c = PQconnectdb(info.constData());
        const QByteArray find = QStringLiteral("select pid, (backend_xid is not null)::int, query from pg_stat_activity where "
                                               "datname='%1' and application_name='jxc' and wait_event_type='Lock'")
                                    .arg(db)
                                    .toUtf8();
        for (int i = 0; i < 3000 && !stop; ++i) {
            PGresult* r = PQexec(c, find.constData());
            if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) {
                waited = QStringLiteral("%1 %2").arg(QString::fromUtf8(PQgetvalue(r, 0, 1)), QString::fromUtf8(PQgetvalue(r, 0, 2)));
                const QByteArray kill = "select pg_terminate_backend(" + QByteArray(PQgetvalue(r, 0, 0)) + ")";
                PQclear(PQexec(c, kill.constData()));
                PQclear(r);
                break;
            }
            PQclear(r);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        PQfinish(c);
    });

    w->btn_Check->click();
    stop = true;
    killer.join();
    PQclear(PQexec(holder, "rollback"));
    PQfinish(holder);

    EXPECT_TRUE(waited.startsWith("1 ")) << waited.toStdString();  // it had written, then waited
    EXPECT_TRUE(waited.contains("jxc_log")) << waited.toStdString();
    ASSERT_EQ(msgs.shown.size(), 2) << msgs.texts().join('\n').toStdString();
    EXPECT_EQ(msgs.shown[0].kind, "confirm");
    EXPECT_TRUE(msgs.shown[1].text.startsWith(QStringLiteral("与数据库服务器 %1 的连接已中断").arg(t.display())))
        << msgs.shown[1].text.toStdString();
    EXPECT_TRUE(msgs.shown[1].text.endsWith(QStringLiteral("本次操作没有保存。"))) << msgs.shown[1].text.toStdString();
    EXPECT_EQ(books(), before);

    // The window goes on: the connection is opened again and the audit books the document once.
    msgs.clear();
    w->btn_Check->click();
    EXPECT_EQ(msgs.texts().size(), 1) << msgs.texts().join('\n').toStdString();  // the confirmation only
    EXPECT_EQ(value("select j_status from jxc_jhd where gl_djh='" + djh + "'"), "1");
    EXPECT_EQ(value("select g_kc||'/'||g_hyj from jxc_goods where g_sn='20000001'"), "20/120");
    EXPECT_EQ(value("select count(*) from jxc_goodslist where gl_djh='" + djh + "'"), "1");
    EXPECT_TRUE(checkBooks().isEmpty());
}
