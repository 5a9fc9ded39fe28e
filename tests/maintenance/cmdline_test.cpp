// The built program's commands, run as a separate process on the test's program folder.
#include "maintenance/maint_fixture.h"

#include "accounts/accounts.h"
#include "maintenance/maintops.h"
#include "support/restore_samples.h"
#include "support/server_fixture.h"

#include <QCryptographicHash>

#include "support/programrun.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>

namespace {

// Runs the program named by JXC_TEST_APP with the test's home as its program folder, waiting up to
// 60 seconds per run.
class CommandLine : public MaintFixture {
protected:
    using Run = ProgramRun;
    Run run(const QStringList& args) { return runProgram(home(), args, {}, 60000); }
    void SetUp() override {
        MaintFixture::SetUp();
        // GTEST_SKIP in SetUp keeps the test body from running when no program is named.
        if (qEnvironmentVariable("JXC_TEST_APP").isEmpty()) GTEST_SKIP() << "JXC_TEST_APP names the built program";
    }
};

TEST_F(CommandLine, BackupWritesAConsistentCopyAndFailsWithoutCreatingFiles) {
    FILE_ENGINE_ONLY("a copy through SQLite's backup API; a server set: ServerBackup.BackupAndRestoreFromTheCommandLine");
    makeSupplier("丙");
    const QString dest = home() + "/b.DAT";
    // On success, the backup command exits 0 and prints the destination path on standard output.
    Run r = run({"backup", dest});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), dest);
    QString reason;
    EXPECT_TRUE(validateAccountSetFile(dest, &reason)) << reason.toStdString();

    struct Case {
        QStringList args;
        QString notCreated;
    };
    // The cases are a missing folder, an unknown set number given through --zt, and no destination
    // at all. Each exits 1 with a message on standard error and leaves no file behind.
    for (const Case& c : {Case{{"backup", home() + "/no/dir/c.DAT"}, home() + "/no/dir/c.DAT"},
                          Case{{"--zt", "999999", "backup", home() + "/d.DAT"}, home() + "/d.DAT"},
                          Case{{"backup"}, QString()}}) {
        r = run(c.args);
        EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.err.trimmed().isEmpty());
        if (!c.notCreated.isEmpty()) EXPECT_FALSE(QFileInfo::exists(c.notCreated));
    }
    // A folder that does not exist: the backup window's words.
    r = run({"backup", home() + "/no/dir/c.DAT"});
    EXPECT_EQ(r.err.trimmed(), "备份失败：目录不存在：" + QDir::toNativeSeparators(home() + "/no/dir"));
    // An account set whose file is missing is reported, never created.
    QFile::rename(dataPath("jxc.mdb"), dataPath("moved.mdb"));
    r = run({"backup", home() + "/e.DAT"});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(QFileInfo::exists(dataPath("jxc.mdb")));
    QFile::rename(dataPath("moved.mdb"), dataPath("jxc.mdb"));
}

TEST_F(CommandLine, CheckPassesOnConsistentBooksAndNamesTheFaultyGoods) {
    // The year-end example: a sale audited in 2024, one only saved, a receipt in 2025, 2024 settled.
    at(2024, 2, 1);
    makeGoods("G1", "冰箱", 10, 6);
    const QString kh = makeCustomer("乙");
    at(2024, 5, 10);
    saleOf(kh, "G1", 3, 10, "2024-05-10", true);
    at(2024, 11, 20);
    saleOf(kh, "G1", 2, 10, "2024-11-20", false);
    at(2025, 1, 2);
    addEntry(AccountSide::customer(), AccountSide::customer().payment, {kh, "2025-01-02", 10, ""});
    at(2025, 1, 3);
    settleYear("2024");
    Run r = run({"check"});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    // Only the last output line is compared, since check may print other lines before its verdict.
    EXPECT_EQ(r.out.trimmed().split('\n').last(), QString("检查通过"));

    // Stock of 99 no longer matches the ledger, so check exits 1 and names the goods.
    execSql("update jxc_goods set g_kc=99 where g_sn='G1'");
    r = run({"check"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains("G1") || r.out.contains("冰箱")) << r.out.toStdString();
    EXPECT_TRUE(r.out.trimmed().split('\n').last().startsWith("发现 ")) << r.out.toStdString();
}

TEST_F(CommandLine, RestoreTakesOnlyAWholeAccountSetAndKeepsTheBooksOtherwise) {
    FILE_ENGINE_ONLY("the refused samples are SQLite files; a server set: ServerBackup.BackupAndRestoreFromTheCommandLine");
    const QString dir = home() + "/files";
    QDir().mkpath(dir);
    const QString good = dir + "/good.DAT";
    ASSERT_EQ(run({"backup", good}).code, 0);
    makeSupplier("丙");
    const QString live = dataPath("jxc.mdb");
    // The program folder is not in use by this process while the command runs.
    disconnectAccountSet();
    // Hashes the whole live file with SHA-256, giving an empty array if it cannot be opened; an
    // equal hash shows a refused restore left every byte as it was.
    auto hash = [&] {
        QFile f(live);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    };
    const QByteArray before = hash();
    for (const RestoreSample& c : refusedRestoreFiles(dir, good)) {
        SCOPED_TRACE(c.label.toStdString());
        const Run r = run({"restore", c.path});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        EXPECT_EQ(hash(), before);
        EXPECT_TRUE(filesIn(home() + "/data", "jxc_恢复前_").isEmpty());
    }
    // Books with faults: refused unless forced, the faults named either way.
    const QString faulty = faultyBooksBackup(dir, good);
    Run r = run({"restore", faulty});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("ERR1") || r.err.contains("错帐商品")) << r.err.toStdString();
    EXPECT_EQ(hash(), before);
    // --set names the target set and --force accepts the faults; one safety copy of the replaced
    // file is kept.
    r = run({"--set", "默认帐套", "--force", "restore", faulty});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(peekFile(live, "select dw_name from jxc_dw where dw_sn='900002'"), QString("错"));
    EXPECT_EQ(filesIn(home() + "/data", "jxc_恢复前_").size(), 1);

    // An older release's backup comes in upgraded.
    r = run({"restore", olderReleaseBackup(dir, good)});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(peekFile(live, "select dw_name from jxc_dw where dw_sn='900001'"), QString("旧"));
    EXPECT_EQ(peekFile(live, "select cs_employdate from jxc_xtcs"), QString("2013-12-15"));
    EXPECT_EQ(peekFile(live, "select count(*) from pragma_table_info('jxc_goods') where name='g_sj5'"), QString("1"));
    EXPECT_EQ(peekFile(live, "select count(*) from jxc_ghsxx where ghs_name='丙'"), QString("0"));
    // An unknown account set is refused.
    EXPECT_EQ(run({"--set", "没有这个帐套", "restore", good}).code, 1);
    // Reconnects the set that was dropped before the restores.
    connectDb("jxc.mdb");
}

}  // namespace

namespace {

// Overwrites the root page of a table with junk: the file still opens, the table cannot be read.
void damageTable(const QString& path, const QString& table) {
    // wal_checkpoint(TRUNCATE) moves pending WAL pages into the main file first, so the overwrite
    // is not masked by the log. Page numbers start at 1, so the table's root page begins at byte
    // (page - 1) x page_size.
    int page = 0, size = 0;
    {
        QSqlDatabase db = TF_DataModule::openSqlite("t_damage", path);
        QSqlQuery q(db);
        q.exec("pragma wal_checkpoint(TRUNCATE)");
        q.exec("select rootpage from sqlite_master where name='" + table + "'");
        if (q.next()) page = q.value(0).toInt();
        q.exec("pragma page_size");
        if (q.next()) size = q.value(0).toInt();
    }
    TF_DataModule::closeConnection("t_damage");
    // A page of 0 means the table was not found; page 1 holds the schema itself, so only pages
    // above 1 are damaged.
    ASSERT_GT(page, 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(qint64(page - 1) * size);
    f.write(QByteArray(size, char(0x5a)));
}

// A damaged file, or one that is not an account set, exits with code 2, apart from the code 1
// given for books with faults.
TEST_F(CommandLine, CheckTellsADamagedFileOrNoAccountSetFromBooksWithFaults) {
    FILE_ENGINE_ONLY("damages the set's SQLite file");
    makeGoods("G1", "冰箱", 10, 6);
    TF_DataModule::closeConnection("ADOConn");  // the file is the command's alone now
    const QString set = dataPath("jxc.mdb");
    // The set's original bytes are kept so each case can be undone before the next.
    const QByteArray good = [&] {
        QFile f(set);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const QList<Case> cases{
        {"text", [&] {
             QFile f(set);
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write("这不是数据库\n");
         }},
        {"another program's database", [&] {
             QFile::remove(set);
             {
                 QSqlDatabase db = TF_DataModule::openSqlite("t_other", set);
                 QSqlQuery(db).exec("create table notes (t text)");
             }
             TF_DataModule::closeConnection("t_other");
         }},
        {"damaged ledger", [&] { damageTable(set, "jxc_goodslist"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const Run r = run({"check"});
        EXPECT_EQ(r.code, 2) << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out.trimmed().split('\n').last(), QString("帐套数据文件已损坏或不是帐套数据文件"));
        // Leftover -wal and -shm files are removed so the rewritten bytes are not paired with a
        // stale log.
        QFile::remove(set + "-wal");
        QFile::remove(set + "-shm");
        QFile f(set);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(good);
    }
    // Once the original bytes are back, check passes again.
    EXPECT_EQ(run({"check"}).code, 0);
}

}  // namespace
