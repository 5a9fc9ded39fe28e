// Backups by hand, automatically and at exit, and restores of the account set in use.
#include "maintenance/maint_fixture.h"

#include "accountsets/serverbackup.h"
#include "mainwindow/mainform.h"
#include "maintenance/backup.h"
#include "maintenance/maintops.h"
#include "support/restore_samples.h"
#include "support/server_fixture.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

class Backup : public MaintFixture {
protected:
    // Activating the window loads the stored settings into it, so calling open() again after a
    // save shows what was saved.
    TF_Backup* open() {
        auto* w = form<TF_Backup>();
        activateForm(w);
        return w;
    }
    // Creates the folder under the test's home, with any missing parents, so the backup has
    // somewhere to write; an existing folder is left as it is.
    QString folder(const QString& name) {
        const QString p = home() + "/" + name;
        QDir().mkpath(p);
        return p;
    }
};

// The main form is registered so the window can arm its TimerBackUp, and the clock is fixed so the
// copy's name carries 25_03_05_14_07_09.
TEST_F(Backup, SavesSettingsArmsTimerAndWritesNamedCopy) {
    TF_MainForm main;
    setMainForm(&main);
    at(2025, 3, 5, 14, 7, 9);
    const QString p = folder("bak");
    TF_Backup* w = open();
    w->tPath->setText(p);
    w->chkAuto->setChecked(true);
    // setChecked does not run the click handler, so it is called by hand; the handler is what
    // enables the hours box.
    w->chkAutoClick();
    EXPECT_TRUE(w->tsj->isEnabled());
    w->tsj->setValue(3);
    w->chkExit->setChecked(true);
    w->btnOKClick();

    EXPECT_EQ(msgs.texts(), QStringList{"备份完成！"});
    EXPECT_EQ(count("jxc_backup"), 1);
    EXPECT_EQ(value("select back_auto||','||back_sj||','||back_path||','||back_exit from jxc_backup"),
              QString("1,3,%1,1").arg(p));
    EXPECT_TRUE(main.TimerBackUp->isActive());
    // 3 hours x 3,600,000 ms = 10,800,000 ms.
    EXPECT_EQ(main.TimerBackUp->interval(), 10800000);
    EXPECT_EQ(G.setting("back_auto"), QString("1"));
    EXPECT_EQ(G.setting("back_exit"), QString("1"));
    // A file set's copy through SQLite's backup API; a server set's dump by pg_dump.
    const QString file = p + "/默认帐套25_03_05_14_07_09" + (testOnServer() ? ".dump" : ".DAT");
    if (testOnServer()) {
        EXPECT_EQ(backupFileKind(file), BackupFileKind::ServerDump);
    } else {
        QString reason;
        EXPECT_TRUE(validateAccountSetFile(file, &reason)) << reason.toStdString();
    }

    // Reopened, the window shows what was stored; unticking stops the timer at once.
    w = open();
    EXPECT_EQ(w->tPath->text(), p);
    EXPECT_TRUE(w->chkAuto->isChecked());
    EXPECT_EQ(w->tsj->value(), 3);
    // Unticking and saving again stops the timer straight away, without waiting for it to fire.
    w->chkAuto->setChecked(false);
    w->btnOKClick();
    EXPECT_FALSE(main.TimerBackUp->isActive());
    // main is a local, so its registration is cleared before it is destroyed at the end of the
    // test.
    setMainForm(nullptr);
}

// The empty path is refused before anything is stored, so no jxc_backup row exists; a missing
// folder fails without the success message.
TEST_F(Backup, RefusalsAndFailuresAreSaidAsSuch) {
    TF_Backup* w = open();
    w->btnOKClick();
    EXPECT_EQ(msgs.lastText(), QString("备份路径必须填写！"));
    EXPECT_EQ(count("jxc_backup"), 0);

    w->tPath->setText(home() + "/no/such/folder");
    w->btnOKClick();
    EXPECT_TRUE(msgs.lastText().startsWith("备份失败：")) << msgs.lastText().toStdString();
    EXPECT_FALSE(shown("备份完成！"));

    // Page 1 is the restore tab, where OK checks tPath1 instead of tPath.
    w->PageControl1->setCurrentIndex(1);
    w->btnOKClick();
    EXPECT_EQ(msgs.lastText(), QString("恢复路径必须填写！"));
}

TEST_F(Backup, RestoreBringsBackTheCopyAndKeepsTheReplacedFile) {
    FILE_ENGINE_ONLY("restores a file copy over the set's file; a server set: ServerBackup.WindowDumpsAndRestoresIntoANewDatabaseKeepingTheOld");
    const QString p = folder("bak");
    // The copy is taken before supplier 丙 exists, so a restore from it must remove 丙.
    const QString copy = backupCurrentToFolder(p);
    makeSupplier("丙");
    ASSERT_EQ(count("jxc_ghsxx", "ghs_name='丙'"), 1);

    // A file that is no database changes nothing.
    const QString text = home() + "/note.txt";
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("not a database");
    t.close();
    TF_Backup* w = open();
    // The file chooser opens in the backup folder.
    w->tPath->setText(p);
    w->PageControl1->setCurrentIndex(1);
    // fileAnswers queues the chooser's answer, and lastDir records the folder the chooser opened
    // in.
    msgs.fileAnswers.enqueue(text);
    w->btnPath1Click();
    EXPECT_EQ(msgs.lastDir, p);
    EXPECT_EQ(w->tPath1->text(), text);
    w->btnOKClick();
    // Said in the operator's words, not the engine's.
    EXPECT_EQ(msgs.lastText(), QString("恢复失败：所选文件不是数据库文件。"));
    EXPECT_EQ(count("jxc_ghsxx", "ghs_name='丙'"), 1);

    w->tPath1->setText(copy);
    w->btnOKClick();
    EXPECT_EQ(msgs.lastText(), QString("恢复完成！"));
    EXPECT_EQ(count("jxc_ghsxx", "ghs_name='丙'"), 0);
    // The replaced file is kept in the data folder under the jxc_恢复前_ prefix, and it still holds
    // 丙.
    const QStringList safety = filesIn(home() + "/data", "jxc_恢复前_");
    ASSERT_EQ(safety.size(), 1);
    EXPECT_EQ(valueIn(home() + "/data/" + safety.first(), "select count(*) from jxc_ghsxx where ghs_name='丙'"), QString("1"));
}

// The restore asks first, naming the set and the backup's date and time; 否 changes nothing.
TEST_F(Backup, RestoreAsksFirstAndNoChangesNothing) {
    FILE_ENGINE_ONLY("a file copy; a server set: ServerBackup.WindowDumpsAndRestoresIntoANewDatabaseKeepingTheOld");
    const QString copy = backupCurrentToFolder(folder("bak"));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The backup time in the question comes from the file's modification time, so it is set to a
    // known value.
    f.setFileTime(QDateTime(QDate(2026, 3, 14), QTime(18, 5, 9)), QFileDevice::FileModificationTime);
    f.close();
    makeSupplier("丙");
    TF_Backup* w = open();
    w->PageControl1->setCurrentIndex(1);
    w->tPath1->setText(copy);
    msgs.clear();
    msgs.confirmAnswers.enqueue(false);
    w->btnOKClick();
    // After 否 nothing else is shown: only the question appears, with no failure or success
    // message.
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].kind, QString("confirm"));
    EXPECT_EQ(msgs.shown[0].title, QString("信息提醒"));
    EXPECT_EQ(msgs.shown[0].text, QString("确定要用备份文件恢复帐套“%1”吗？\r\n\r\n备份文件：%2\r\n备份时间：2026-03-14 18:05:09\r\n\r\n"
                                          "恢复后，帐套中现有的数据将被备份文件中的数据替换。")
                                      .arg(G.CurrentZtName, QDir::toNativeSeparators(copy)));
    // Guards the text match above, which would still pass with an empty set name.
    EXPECT_FALSE(G.CurrentZtName.isEmpty());
    EXPECT_EQ(count("jxc_ghsxx", "ghs_name='丙'"), 1);
    EXPECT_TRUE(filesIn(home() + "/data", "jxc_恢复前_").isEmpty());
}

TEST_F(Backup, RestoreProvesTheFileBeforeAnythingIsReplaced) {
    FILE_ENGINE_ONLY("the refused samples are SQLite files; a server set: ServerBackup.WrongKindsAndBooksWithFaultsAreRefused");
    const QString dir = folder("files");
    const QString good = backupCurrentToFolder(dir);
    makeSupplier("丙");
    TF_Backup* w = open();
    w->PageControl1->setCurrentIndex(1);
    // Messages are cleared on each call so the counts below belong to one attempt only.
    auto restore = [&](const QString& path) {
        msgs.clear();
        w->tPath1->setText(path);
        w->btnOKClick();
    };
    // For each refused sample, the question is answered 是 and then the refusal names the sample's
    // reason; the live set keeps 丙 and no safety copy is made.
    for (const RestoreSample& c : refusedRestoreFiles(dir, good)) {
        SCOPED_TRACE(c.label.toStdString());
        restore(c.path);
        // The question first (answered 是), then the refusal.
        ASSERT_EQ(msgs.shown.size(), 2);
        EXPECT_EQ(msgs.shown[0].kind, QString("confirm"));
        EXPECT_TRUE(msgs.lastText().startsWith("恢复失败：")) << msgs.lastText().toStdString();
        EXPECT_TRUE(msgs.lastText().contains(c.reason)) << msgs.lastText().toStdString();
        EXPECT_EQ(count("jxc_ghsxx", "ghs_name='丙'"), 1);
        EXPECT_TRUE(filesIn(home() + "/data", "jxc_恢复前_").isEmpty());
    }
    // Books with faults: the operator is warned and may decline or go on.
    const QString faulty = faultyBooksBackup(dir, good);
    msgs.confirmAnswers.clear();
    // Answers are taken in order: the first goes to the restore question, the second to the faults
    // warning.
    msgs.confirmAnswers << true << false;  // 是 to the restore question, 否 to the warning
    restore(faulty);
    // Three messages are shown: the question, the warning, and the failure that follows declining
    // the warning.
    ASSERT_EQ(msgs.shown.size(), 3);
    EXPECT_EQ(msgs.shown[1].kind, QString("confirm"));
    EXPECT_TRUE(msgs.shown[1].text.startsWith("警告：所选文件的帐目检查发现 ")) << msgs.shown[1].text.toStdString();
    EXPECT_TRUE(msgs.shown[1].text.contains("ERR1")) << msgs.shown[1].text.toStdString();
    EXPECT_TRUE(msgs.lastText().startsWith("恢复失败：")) << msgs.lastText().toStdString();
    EXPECT_EQ(count("jxc_ghsxx", "ghs_name='丙'"), 1);
    msgs.confirmAnswers.clear();
    msgs.confirmAnswers << true << true;
    restore(faulty);
    EXPECT_EQ(msgs.lastText(), QString("恢复完成！"));
    // Going on past the warning brings in the faulty file's own row.
    EXPECT_EQ(value("select dw_name from jxc_dw where dw_sn='900002'"), QString("错"));
    // An older release's backup is upgraded and usable at once.
    restore(olderReleaseBackup(dir, good));
    // mid(1) skips the restore question, leaving the completion message as the only other text.
    EXPECT_EQ(msgs.texts().mid(1), QStringList{"恢复完成！"});
    EXPECT_EQ(value("select dw_name from jxc_dw where dw_sn='900001'"), QString("旧"));
    EXPECT_EQ(value("select cs_employdate from jxc_xtcs"), QString("2013-12-15"));
    // The upgrade adds column g_sj5 and table jxc_khtype, and keeps the old file's data (dw
    // 900001, employ date).
    EXPECT_EQ(value("select count(*) from pragma_table_info('jxc_goods') where name='g_sj5'"), QString("1"));
    EXPECT_EQ(value("select count(*) from sqlite_master where name='jxc_khtype'"), QString("1"));
    EXPECT_EQ(count("jxc_ghsxx", "ghs_name='丙'"), 0);
}

TEST_F(Backup, GuideWindowKeepsTheAutomaticSettings) {
    // The stored settings are auto on with 5 hours; the guide window changes only the exit tick,
    // and the stored interval survives.
    saveBackupSettings(true, true, 5, home(), false);
    auto* w = form<TF_Backup2>();
    activateForm(w);
    EXPECT_EQ(w->tPath->text(), home());
    w->chkExit->setChecked(true);
    w->btnOKClick();
    EXPECT_EQ(msgs.lastText(), QString("备份完成！"));
    EXPECT_EQ(value("select back_auto||','||back_sj||','||back_exit from jxc_backup"), QString("1,5,1"));
}

TEST_F(Backup, AutomaticBackupCopiesOnlyCommittedDataAndLogsFailures) {
    const QString p = folder("auto");
    at(2025, 3, 5, 9, 0, 0);
    // Without a jxc_backup row, the automatic backup does nothing and returns an empty string.
    EXPECT_EQ(backupDatabase(), QString());  // no row: nothing
    saveBackupSettings(true, true, 1, p, false);
    {
        // The transaction is destroyed without commit at the end of the block, so the copy taken
        // inside it must not contain 未提交.
        DbTransaction tx;  // the timer fires while an operation is under way
        makeSupplier("未提交");
        runAutomaticBackup();
    }
    const QStringList files = filesIn(p, "默认帐套");
    ASSERT_EQ(files.size(), 1);
    const QString copy = p + "/" + files.first();
    if (testOnServer()) {  // the dump's rows of the table, as pg_restore writes them out
        QProcess restore;
        // --data-only with --file=- writes the table's rows to standard output instead of
        // restoring them.
        restore.start("pg_restore", {"--data-only", "--table=jxc_ghsxx", "--file=-", copy});
        ASSERT_TRUE(restore.waitForFinished(60000));
        const QString rows = QString::fromUtf8(restore.readAllStandardOutput());
        // 普通供货商 is a committed supplier, which proves the dump carries the table's data.
        EXPECT_TRUE(rows.contains("普通供货商")) << rows.toStdString();
        EXPECT_FALSE(rows.contains("未提交"));
    } else {
        EXPECT_EQ(valueIn(copy, "select count(*) from jxc_ghsxx where ghs_name='未提交'"), QString("0"));
    }

    // A missing folder makes the automatic backup fail: nothing is shown, and the failure goes to
    // jxc_log.
    execSql("update jxc_backup set back_path=:p", {{"p", home() + "/gone"}});
    runAutomaticBackup();
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_TRUE(value("select log_note from jxc_log order by id desc limit 1").startsWith("自动备份失败："));
}

TEST_F(Backup, TimerIntervalsAreBounded) {
    QTimer t;
    struct Case {
        int hours;
        bool active;
        int interval;
    };
    // Zero or negative hours leave the timer stopped. 2 h gives 7,200,000 ms, and 596 h gives
    // 2,145,600,000 ms, the largest whole-hour interval below the int limit of 2,147,483,647. 900
    // h is capped at that same value.
    for (const Case& c : {Case{0, false, 0}, Case{-2, false, 0}, Case{2, true, 7200000}, Case{596, true, 2145600000},
                          Case{900, true, 2145600000}}) {
        armBackupTimer(&t, c.hours);
        EXPECT_EQ(t.isActive(), c.active) << c.hours;
        if (c.active) EXPECT_EQ(t.interval(), c.interval) << c.hours;
    }
}

// 400 log rows of 150 characters are committed and then deleted, leaving free pages in a file set
// or dead rows on a server.
TEST_F(Backup, CompactingGivesBackTheRoomAfterASafetyCopy) {
    makeSupplier("丙");
    {
        DbTransaction tx;
        for (int i = 0; i < 400; ++i)
            execSql("insert into jxc_log (log_time,a_name,log_note) values ('2025-03-05','admin',:n)",
                    {{"n", QString(150, QChar(u'记'))}});
        tx.commit();
    }
    execSql("delete from jxc_log");
    // What compacting leaves to see: no free pages in the file; the server's vacuum (and statistics)
    // of the table.
    auto compacted = [this] {
        return testOnServer() ? value("select count(*) from pg_stat_user_tables where relname='jxc_log' and "
                                      "last_vacuum is not null and last_analyze is not null") == "1"
                              : value("pragma freelist_count") == "0";
    };
    // This precondition proves there is something to compact, so the later check is not vacuous.
    ASSERT_FALSE(compacted());
    at(2025, 3, 5, 14, 7, 9);
    TF_Backup* w = open();
    // Page 2 is the compact tab.
    w->PageControl1->setCurrentIndex(2);
    w->btnCompactClick();
    EXPECT_EQ(msgs.texts(), QStringList{"压缩修复完成！"});
    EXPECT_TRUE(compacted());
    EXPECT_EQ(count("jxc_ghsxx", "ghs_name='丙'"), 1);
    // The copy taken first still holds the rows deleted before.
    const QStringList safety = QDir(home() + "/data").entryList({"*_压缩前_250305_140709.*"}, QDir::Files);
    ASSERT_EQ(safety.size(), 1);
    EXPECT_GT(QFileInfo(home() + "/data/" + safety.first()).size(), 0);
}

// On a server, compacting also checks the books. A stock figure that disagrees with the ledger
// fails the compact, is named in the message, and is left unchanged.
TEST_F(Backup, CompactingAServerSetChecksItsBooks) {
    if (!testOnServer()) GTEST_SKIP() << "server engine only: a file set's pages are checked by integrity_check";
    makeGoods("G1", "冰箱", 10, 6);
    execSql("update jxc_goods set g_kc=99 where g_sn='G1'");
    TF_Backup* w = open();
    w->PageControl1->setCurrentIndex(2);
    w->btnCompactClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().startsWith("压缩修复失败：数据库完整性检查未通过：")) << msgs.lastText().toStdString();
    EXPECT_TRUE(msgs.lastText().contains("G1")) << msgs.lastText().toStdString();
    EXPECT_EQ(value("select g_kc from jxc_goods where g_sn='G1'").toDouble(), 99.0);  // reported, not mended
}

}  // namespace
