// Copies that what an earlier cut left beside their names cannot spoil, what a cut copy leaves behind,
// the full check after a login, and the checker on a medium that cannot be written.
#include "maintenance/maint_fixture.h"

#include "accountsets/sethealth.h"
#include "maintenance/bookswatch.h"
#include "maintenance/maintops.h"
#include "support/programrun.h"
#include "support/server_fixture.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Another SQLite file at `path` with a hot rollback journal beside it, as a process killed in the middle
// of a transaction on it leaves them: the journal holds the file's pages from before that transaction,
// and SQLite plays it back onto whatever file next bears the name.
void leaveHotJournal(const QString& path) {
    const QString journal = path + "-journal";
    QByteArray hot;
    {
        QSqlDatabase db = TF_DataModule::openSqlite("t_hot", path);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("pragma journal_mode=DELETE"));
        q.exec("pragma cache_size=5");  // the change spills into the file, so the journal is written and synced
        ASSERT_TRUE(q.exec("create table t (id integer primary key, b blob)"));
        ASSERT_TRUE(q.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<400) "
                           "insert into t select i, randomblob(900) from n"));
        ASSERT_TRUE(q.exec("begin"));
        ASSERT_TRUE(q.exec("update t set b=randomblob(900)"));
        QFile j(journal);
        ASSERT_TRUE(j.open(QIODevice::ReadOnly));
        hot = j.readAll();
        q.exec("rollback");
    }
    TF_DataModule::closeConnection("t_hot");
    ASSERT_GT(hot.size(), 4096);
    QFile j(journal);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write(hot);
}

// What anyone opening the file sees: "ok" from integrity_check for a sound file.
QString integrity(const QString& path) {
    QString r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "t_integrity");
        db.setDatabaseName(path);
        if (!db.open()) return db.lastError().text();
        QSqlQuery q(db);
        r = q.exec("pragma integrity_check") && q.next() ? q.value(0).toString() : q.lastError().text();
    }
    QSqlDatabase::removeDatabase("t_integrity");
    return r;
}

class Copies : public MaintFixture {
protected:
    void SetUp() override {
        MaintFixture::SetUp();
        at(2025, 6, 1);
        makeGoods("G1", "扳手", 10, 5);
        at(2026, 3, 15, 11, 0, 0);
    }
};

TEST_F(Copies, AHotJournalLeftUnderTheNameNeverSpoilsTheCopy) {
    FILE_ENGINE_ONLY("SQLite copies of the set's file");
    if (qEnvironmentVariable("JXC_TEST_APP").isEmpty()) GTEST_SKIP() << "JXC_TEST_APP names the built program";
    const QString folder = home() + "/备份";
    QDir().mkpath(folder);
    const QString stamp = "260315_110000";
    struct Case {
        const char* what;
        QString dest;     // the name the copy takes, with the hot journal left beside it
        bool overAFile;   // the file the journal belongs to is still there
        std::function<QString()> copy;  // returns the copy's path
    };
    const QList<Case> cases{
        {"jxc backup FILE", home() + "/b.DAT", true,
         [&] {
             const ProgramRun r = runProgram(home(), {"backup", home() + "/b.DAT"});
             EXPECT_EQ(r.code, 0) << r.err.toStdString();
             return r.out.trimmed();
         }},
        {"the backup window", QDir(folder).filePath(backupFileName(G.CurrentZtName, AppClock::now())), true,
         [&] { return backupCurrentToFolder(folder); }},
        // A journal without its file: the name is free, the copy takes it.
        {"the year-end's safety copy", dataPath("jxc_结算前_" + stamp + ".bak"), false,
         [&] {
             settleYear("2025");
             return safetyCopies("结算前_" + stamp).isEmpty() ? QString() : dataPath(safetyCopies("结算前_" + stamp).first());
         }},
        {"the clearing's safety copy", dataPath("jxc_清理前_" + stamp + ".bak"), false, [&] { return safetyCopy("清理前"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        leaveHotJournal(c.dest);
        if (!c.overAFile) QFile::remove(c.dest);
        const QString copy = c.copy();
        EXPECT_EQ(QDir::fromNativeSeparators(copy), c.dest);
        EXPECT_FALSE(QFileInfo::exists(c.dest + "-journal"));
        EXPECT_EQ(integrity(c.dest), "ok");
        EXPECT_EQ(valueIn(c.dest, "select g_kc from jxc_goods where g_sn='G1'"), "10");
        EXPECT_TRUE(QDir(QFileInfo(c.dest).path()).entryList({".jxc-*", ".*.jxc-aside"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(Copies, WhatACutCopyLeftIsClearedAndAFileMovedAsideComesBack) {
    FILE_ENGINE_ONLY("SQLite copies of the set's file");
    const QString folder = home() + "/备份";
    QDir().mkpath(folder);
    auto make = [&](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(folder).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    make(".jxc-copy-a1B2c3.tmp", "half a copy");
    make(".jxc-copy-a1B2c3.tmp-journal", "its journal");
    make(".上次.DAT.jxc-aside", "the backup a cut copy had moved aside");  // its copy never took its place
    make(".较早.DAT.jxc-aside", "an old backup");                          // its copy took its place
    make("较早.DAT", "the copy that replaced it");
    make(".jxc-copy-Busy01.tmp", "a copy still running");
    const int busy = ::open(QFile::encodeName(QDir(folder).filePath(".jxc-copy-Busy01.tmp")).constData(), O_RDONLY);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    const QString copy = backupCurrentToFolder(folder);
    ::close(busy);
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QStringList expected{".jxc-copy-Busy01.tmp", QFileInfo(copy).fileName(), "上次.DAT", "较早.DAT"};
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    QFile back(QDir(folder).filePath("上次.DAT"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("the backup a cut copy had moved aside"));

    // At the next start, the data folder's leftovers go too.
    QFile::copy(QDir(folder).filePath(".jxc-copy-Busy01.tmp"), dataPath(".jxc-copy-Z9y8x7.tmp"));
    removeCopyLeftovers(home() + "/data");
    EXPECT_FALSE(QFileInfo::exists(dataPath(".jxc-copy-Z9y8x7.tmp")));
}

TEST_F(Copies, ABackupWrittenOverAnotherKeepsItWhenTheCopyFails) {
    FILE_ENGINE_ONLY("SQLite copies of the set's file");
    const QString dest = home() + "/b.DAT";
    backupDatabaseFile(dataPath("jxc.mdb"), dest);
    const QByteArray before = [&] {
        QFile f(dest);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A source that is no database: the copy fails, the backup already there stays as it was.
    QFile text(home() + "/text.mdb");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("这不是数据库").repeated(300));
    text.close();
    EXPECT_THROW(backupDatabaseFile(home() + "/text.mdb", dest), DbError);
    QFile f(dest);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(QDir(home()).entryList({".jxc-*", ".*.jxc-aside"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Copies, TheLoginsQuickCheckIsNotCrowdedOutByTheFalseReports) {
    FILE_ENGINE_ONLY("SQLite's quick check");
    // A real fault: a NULL in a column that forbids it, written while the schema let it in.
    TF_DataModule::closeConnection("ADOConn");
    auto schemaOf = [&](const QString& from, const QString& to) {
        {
            QSqlDatabase db = TF_DataModule::openSqlite("t_null", dataPath("jxc.mdb"));
            QSqlQuery q(db);
            q.exec("pragma writable_schema=ON");
            EXPECT_TRUE(q.exec("update sqlite_schema set sql=replace(sql,'" + from + "','" + to + "') where name='jxc_goods'"));
        }
        TF_DataModule::closeConnection("t_null");
    };
    const QString bit = "g_tjsp INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0";
    schemaOf(bit, "g_tjsp INTEGER DEFAULT 0");
    {
        QSqlDatabase db = TF_DataModule::openSqlite("t_null", dataPath("jxc.mdb"));
        EXPECT_TRUE(QSqlQuery(db).exec("update jxc_goods set g_tjsp=NULL where g_sn='G1'"));
    }
    TF_DataModule::closeConnection("t_null");
    schemaOf("g_tjsp INTEGER DEFAULT 0", bit);
    connectDb("jxc.mdb");
    EXPECT_EQ(fileDamage(false), QStringList{"NULL value in jxc_goods.g_tjsp"});
    // On long books the false reports of the ledgers fill the whole file's check: its 100 lines are
    // played here, every other statement runs on the file. The fault is still found, by the table's own check.
    QStringList asked;
    const QStringList found = quickCheckDamage([&](const QString& sql) {
        asked << sql;
        if (sql == "pragma quick_check") return QStringList(kQuickCheckLimit, "NULL value in jxc_ysyfk.id");
        QSqlQuery q(QSqlDatabase::database("ADOConn"));
        QStringList lines;
        if (!q.exec(sql)) return QStringList{q.lastError().text()};
        while (q.next()) lines << q.value(0).toString();
        return lines;
    });
    EXPECT_EQ(found, QStringList{"NULL value in jxc_goods.g_tjsp"});
    EXPECT_TRUE(asked.contains("pragma quick_check(\"jxc_goods\")"));
    EXPECT_FALSE(asked.contains("pragma quick_check(\"jxc_goodslist\")"));  // the ledgers' rows: the full check's
}

// ---- The full check after a login ----------------------------------------------------------------

class Watch : public Copies {
protected:
    void SetUp() override {
        Copies::SetUp();
        if (qEnvironmentVariable("JXC_TEST_APP").isEmpty()) GTEST_SKIP() << "JXC_TEST_APP names the built program";
        BooksWatch::program = qEnvironmentVariable("JXC_TEST_APP");
        G.LoggedIn = "1";
        connectZtDb();
        G.CurrentZtName = getZtSqlValue("select zt_name from jxc_xtzt where zt_dbname='jxc.mdb'");
    }
    void TearDown() override {
        BooksWatch::instance().stop();
        BooksWatch::program.clear();
        MaintFixture::TearDown();
    }
    // Changes `from` to `to` (as long) inside the rows of `table`, not in its indexes: damage inside a
    // row's content, which the login's quick check does not read.
    void flipInRows(const QString& table, const QByteArray& from, const QByteArray& to) {
        const int page = valueIn(dataPath("jxc.mdb"), "select rootpage from sqlite_master where name='" + table + "'").toInt();
        const int size = valueIn(dataPath("jxc.mdb"), "pragma page_size").toInt();
        TF_DataModule::closeConnection("ADOConn");
        {
            QSqlDatabase db = TF_DataModule::openSqlite("t_flip", dataPath("jxc.mdb"));
            QSqlQuery(db).exec("pragma wal_checkpoint(TRUNCATE)");
        }
        TF_DataModule::closeConnection("t_flip");
        QFile f(dataPath("jxc.mdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(qint64(page - 1) * size);
        QByteArray bytes = f.read(size);
        const int at = bytes.indexOf(from);
        ASSERT_GE(at, 0);
        bytes.replace(at, from.size(), to);
        f.seek(qint64(page - 1) * size);
        f.write(bytes);
        f.close();
        connectDb("jxc.mdb");
    }
};

TEST_F(Watch, DamageInsideARowIsToldAfterTheLoginWithTheNewestBackupOffered) {
    FILE_ENGINE_ONLY("the file's own checks");
    // A backup in the set's backup folder: the one offered.
    const QString folder = home() + "/备份";
    QDir().mkpath(folder);
    saveBackupSettings(false, false, 0, folder, false);
    const QString backup = backupCurrentToFolder(folder);
    makeGoods("ZQ77", "螺母", 3, 2);
    flipInRows("jxc_goods", "ZQ77", "ZQ78");  // the code is indexed: the row no longer matches its index entry
    EXPECT_TRUE(fileDamage(false).isEmpty());  // what the login sees
    msgs.clear();
    msgs.confirmAnswers.enqueue(false);
    BooksWatch::instance().start();
    ASSERT_TRUE(BooksWatch::instance().running());
    ASSERT_TRUE(BooksWatch::instance().waitUntilTold(60000));
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].kind, QString("confirm"));
    EXPECT_TRUE(msgs.lastText().startsWith("帐套“" + G.CurrentZtName + "”的数据文件已损坏（")) << msgs.lastText().toStdString();
    EXPECT_TRUE(msgs.lastText().contains("最新的备份是“" + QDir::toNativeSeparators(backup) + "”")) << msgs.lastText().toStdString();
}

TEST_F(Watch, FaultsOfTheBooksAreToldAndACleanSetSaysNothing) {
    FILE_ENGINE_ONLY("the file's own checks");
    msgs.clear();
    BooksWatch::instance().start();
    ASSERT_TRUE(BooksWatch::instance().waitUntilTold(60000));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.texts().join(" / ").toStdString();

    // The goods' stock no longer what its ledger says (10): the books checker's fault, no backup to offer.
    execSql("update jxc_goods set g_kc=99 where g_sn='G1'");
    BooksWatch::instance().start();
    ASSERT_TRUE(BooksWatch::instance().waitUntilTold(60000));
    // Both of the checker's rules on a goods item's stock see it: 10 in the ledger, 99 in the goods.
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), "帐套“" + G.CurrentZtName + "”的帐目有2处不一致：\r\n"
                               "商品 G1：库存数量与最后一行台帐结存不符（应为 10，实为 99）\r\n"
                               "商品 G1：库存数量与台帐收发累计不符（应为 10，实为 99）\r\n\r\n"
                               "没有找到本帐套的备份。请用命令“jxc check”查看全部问题。");
}

TEST_F(Watch, ACheckStopsWhenTheSetIsClosed) {
    FILE_ENGINE_ONLY("the file's own checks");
    execSql("update jxc_goods set g_kc=99 where g_sn='G1'");
    msgs.clear();
    BooksWatch::instance().start();
    ASSERT_TRUE(BooksWatch::instance().running());
    TF_DataModule::closeConnection("ADOConn");
    EXPECT_FALSE(BooksWatch::instance().running());
    EXPECT_TRUE(BooksWatch::instance().waitUntilTold(1000));
    EXPECT_TRUE(msgs.shown.isEmpty());
    connectDb("jxc.mdb");
}

// ---- The checker on a medium that cannot be written ----------------------------------------------

TEST_F(Copies, CheckOfASetThatCannotBeWrittenReadsItAndSaysSo) {
    FILE_ENGINE_ONLY("the set's SQLite file on a read-only folder");
    const QString app = qEnvironmentVariable("JXC_TEST_APP");
    if (app.isEmpty()) GTEST_SKIP() << "JXC_TEST_APP names the built program";
    // Root writes into any folder whatever its mode: as root the check runs as the user nobody, for whom
    // the folder is read-only as a write-protected stick is for everyone.
    const bool root = ::geteuid() == 0;
    if (root && QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "setpriv is needed to run as another user";
    TF_DataModule::closeConnection("ADOConn");
    QTemporaryDir stick;  // a copy of the program folder's data, as on a stick
    const QString h = stick.path() + "/u";
    QDir().mkpath(h + "/data");
    for (const char* f : {"jxc.mdb", "codeinfo.dll"}) ASSERT_TRUE(QFile::copy(dataPath(f), h + "/data/" + f));
    const QString set = h + "/data/jxc.mdb";
    auto check = [&] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "minimal");
        env.insert("HOME", stick.path());
        p.setProcessEnvironment(env);
        const QStringList args{"--home", h, "check"};
        if (root) p.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", app} + args);
        else p.start(app, args);
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n'));
    };
    auto readOnly = [&](bool on) {
        const QFileDevice::Permissions r = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const QFileDevice::Permissions x = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        for (const QString& f : {set, h + "/data/codeinfo.dll"}) QFile::setPermissions(f, on ? r : r | QFileDevice::WriteOwner);
        QFile::setPermissions(h + "/data", on ? r | x : r | x | QFileDevice::WriteOwner);
        for (const QString& d : {stick.path(), h}) QFile::setPermissions(d, r | x | QFileDevice::WriteOwner);
        if (root)
            for (const QString& p : {stick.path(), h, h + "/data", set, h + "/data/codeinfo.dll"})
                EXPECT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
    };
    const QString note = QString("帐套数据文件‘%1’为只读，以只读方式检查").arg(QDir::toNativeSeparators(set));
    readOnly(true);
    auto [code, out] = check();
    EXPECT_EQ(code, 0) << out.join('\n').toStdString();
    EXPECT_EQ(out.value(0), note);
    EXPECT_EQ(out.last(), QString("检查通过"));
    EXPECT_FALSE(QFileInfo::exists(set + "-shm"));

    // Damaged as well as read-only: both are said.
    readOnly(false);
    {
        QFile f(set);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(4096);
        f.write(QByteArray(4096, char(0x5a)));
    }
    readOnly(true);
    std::tie(code, out) = check();
    EXPECT_EQ(code, 2) << out.join('\n').toStdString();
    EXPECT_EQ(out.value(0), note);
    EXPECT_EQ(out.last(), QString("帐套数据文件已损坏或不是帐套数据文件"));
    readOnly(false);
    connectDb("jxc.mdb");
}

}  // namespace
