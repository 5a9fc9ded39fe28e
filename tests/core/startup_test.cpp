/*
 * Checks what the program does as it starts: which folder it runs on, that only one copy runs on a
 * folder, the splash's stages, the data files and settings it reads, and how it exits. The lock
 * tests use temporary folders, so two SingleInstance objects on one folder stand for two copies of
 * the program. One test starts the built program named by JXC_TEST_APP twice. The Startup cases
 * run on AppFixture's opened books; answers are queued in msgs before the main form asks, and G
 * holds what loadSystemParams or FormActivate read.
 */
#include "support/fixtures.h"
#include "support/server_fixture.h"

#include "core/dialect.h"
#include <QRegularExpression>

#include "mainwindow/startup.h"
#include "mainwindow/mainform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

// Both spellings of --home, the value as the next argument and the value after '=', win over the
// executable's folder. Without --home the executable's folder is the answer unchanged.
TEST(ProgramFolder, HomeArgumentOrExecutableFolder) {
    EXPECT_EQ(resolveProgramDir({"jxc", "--home", "/tmp/x"}, "/opt/jxc"), QString("/tmp/x"));
    EXPECT_EQ(resolveProgramDir({"jxc", "--home=/tmp/y"}, "/opt/jxc"), QString("/tmp/y"));
    EXPECT_EQ(resolveProgramDir({"jxc"}, "/opt/jxc"), QString("/opt/jxc"));
}

TEST(SingleInstanceLock, SecondHolderOnSameFolderIsRefused) {
    ensureApp();
    QTemporaryDir a, b;
    // first stays in scope while second and other try, so second meets a lock that is still held.
    SingleInstance first(a.path());
    ASSERT_TRUE(first.tryAcquire());
    SingleInstance second(a.path());
    EXPECT_FALSE(second.tryAcquire());
    SingleInstance other(b.path());  // another program folder is another program
    EXPECT_TRUE(other.tryAcquire());
}

// The real program: a second copy on the same folder exits at once with code 0 and leaves the first running.
TEST(SingleInstanceLock, SecondProgramExitsSilently) {
    const QString app = qEnvironmentVariable("JXC_TEST_APP");
    if (app.isEmpty() || !QFileInfo::exists(app)) GTEST_SKIP() << "program not built beside the tests";
    QTemporaryDir home;
    QProcess first;
    first.setProcessChannelMode(QProcess::MergedChannels);
    // -platform offscreen lets the GUI program start with no display to draw on.
    first.start(app, {"--home", home.path(), "-platform", "offscreen"});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The lock file appears before the splash shows.
    for (int i = 0; i < 100 && !QFileInfo::exists(home.path() + "/data/qvtyjxc.lock"); ++i) QThread::msleep(50);
    // The loop waits at most 100 × 50 ms = 5 s for the lock file. Starting second only once the
    // file exists keeps it from racing first for the lock.
    ASSERT_TRUE(QFileInfo::exists(home.path() + "/data/qvtyjxc.lock"));
    QProcess second;
    second.start(app, {"--home", home.path(), "-platform", "offscreen"});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    // Only second's standard output is read here: a silent exit prints nothing there.
    EXPECT_TRUE(second.readAllStandardOutput().trimmed().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);
    // first is still running and would otherwise outlive the test.
    first.kill();
    first.waitForFinished(5000);
}

TEST(Splash, ThreeStagesThenCloses) {
    ensureApp();
    TF_Splash splash;
    EXPECT_EQ(splash.size(), QSize(700, 323));
    splash.FormActivate();
    EXPECT_EQ(splash.windowTitle(), QString("Velmar通用进销存管理系统"));
    EXPECT_EQ(splash.lblStatus->text(), QString("正在装载系统......"));
    // Each Timer1Timer call moves the status to the next stage.
    splash.Timer1Timer();
    EXPECT_EQ(splash.lblStatus->text(), QString("正在设置环境参数......"));
    splash.Timer1Timer();
    EXPECT_EQ(splash.lblStatus->text(), QString("系统即将启动......"));
    // The spy is made just before the third tick, so a count of 1 means that tick alone accepted
    // the dialog.
    QSignalSpy closed(&splash, &QDialog::accepted);
    splash.Timer1Timer();
    EXPECT_EQ(closed.count(), 1);
}

class Startup : public AppFixture {};

TEST_F(Startup, DataFilesAreCreatedWithTheirSchema) {
    EXPECT_TRUE(QFileInfo::exists(dataPath("jxc.mdb")));
    EXPECT_TRUE(QFileInfo::exists(dataPath("codeinfo.dll")));
    EXPECT_FALSE(QFileInfo::exists(dataPath("jxc.mdb.new")));
    connectZtDb();
    // The register's row with serial 100001 names the current set of books.
    EXPECT_EQ(getZtSqlValue("select zt_dbname from jxc_xtzt where zt_sn='100001'"), G.CurrentZtDbName);  // jxc.mdb, or the server set
    closeZtDb();
    // 44 is a floor: at least that many tables named jxc_… must exist.
    EXPECT_GE(tableNames().filter(QRegularExpression("^jxc_")).size(), 44);
}

TEST_F(Startup, YesNoSettingsAndBackupNormalisation) {
    FILE_ENGINE_ONLY("an older release's \"True\"/\"False\" in a file's yes/no columns; a server's columns hold integers only");
    // Texts meaning true are rewritten: True becomes 1 in back_auto and back_exit. The false texts
    // False and 0 are kept as stored, and isOn reads all four correctly.
    struct Case { const char* stored; bool on; const char* backAuto; } cases[] = {
        {"True", true, "1"}, {"1", true, "1"}, {"False", false, "False"}, {"0", false, "0"}};
    for (const auto& c : cases) {
        execSql("update jxc_xtcs set cs_kc=:v", {{"v", c.stored}});
        execSql("delete from jxc_backup");
        execSql("insert into jxc_backup (back_auto, back_exit, back_sj) values (:v, :v, 2)", {{"v", c.stored}});
        loadSystemParams();
        EXPECT_EQ(G.isOn("cs_kc"), c.on) << c.stored;
        EXPECT_EQ(G.setting("back_auto"), QString(c.backAuto)) << c.stored;
        EXPECT_EQ(G.setting("back_exit"), QString(c.backAuto)) << c.stored;
    }
    // With no backup row, back_auto reads empty and back_sj reads 0.
    execSql("delete from jxc_backup");  // no row: the backup settings are empty
    loadSystemParams();
    EXPECT_EQ(G.setting("back_auto"), QString());
    EXPECT_EQ(G.back_sj, 0);
    EXPECT_TRUE(settingTextOn("yes"));  // anything but "0"/"False" is on
    EXPECT_FALSE(settingTextOn("False"));
}

TEST_F(Startup, IntegerSettingsAndAutomaticBackupInterval) {
    execSql("update jxc_xtcs set cs_xsws=3, cs_cbjs=2");
    execSql("insert into jxc_backup (back_auto, back_exit, back_sj) values ('1', '0', 2)");
    TF_MainForm main;
    main.FormActivate();
    EXPECT_EQ(G.cs_xsws, 3);
    EXPECT_EQ(G.cs_cbjs, 2);
    EXPECT_EQ(G.setting("cs_cbjs"), QString("2"));
    EXPECT_TRUE(main.backupTimer->isActive());
    // back_sj 2 with back_auto 1 gives 2 × 3 600 000 ms = 7 200 000 ms, a two-hour timer.
    EXPECT_EQ(main.backupTimer->interval(), 7200000);
    EXPECT_TRUE(main.windowTitle().endsWith("] 2014V2"));
}

TEST_F(Startup, ExitAnsweredNoKeepsRunningAndWritesNothing) {
    TF_MainForm main;
    main.show();
    const int before = count("jxc_log");
    // The queued false answers the exit question, so close is refused and no log row is written.
    msgs.confirmAnswers.enqueue(false);
    main.close();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(count("jxc_log"), before);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].title, QString("信息提醒"));
    EXPECT_EQ(msgs.shown[0].text, QString("是否要退出系统？"));

    // A true answer lets the window close, and exactly one log row is added.
    msgs.confirmAnswers.enqueue(true);
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(count("jxc_log"), before + 1);
    EXPECT_EQ(value("select log_note from jxc_log order by id desc limit 1"), QString("退出系统"));
    EXPECT_EQ(value("select a_name from jxc_log order by id desc limit 1"), QString("admin"));
    EXPECT_EQ(value("select log_time from jxc_log order by id desc limit 1"), QString("2026-03-15 10:30:45"));
}

}  // namespace

// A program folder named by --home gets what the installed program ships, and keeps what the
// operator changed there.
TEST(ProgramFolder, ShippedResourcesAreCopiedWithoutReplacingChangedFiles) {
    QTemporaryDir installed, home;
    ASSERT_TRUE(installed.isValid() && home.isValid());
    auto write = [](const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    auto read = [](const QString& path) {
        QFile f(path);
        // A missing file reads as "<missing>", so a failed expectation shows that the file is
        // absent and not that it is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    write(installed.filePath("readme.htm"), "help");
    write(installed.filePath("report/cgjh.html"), "shipped");
    write(installed.filePath("report/spxs.html"), "shipped");
    write(installed.filePath(QStringLiteral("模板文件/商品.xls")), "xls");
    write(installed.filePath("skinfiles/iMaginary.qss"), "qss");
    write(installed.filePath("unrelated.txt"), "no");
    // This file already in home must survive the copy.
    write(home.filePath("report/cgjh.html"), "changed by the operator");

    // After the copy, the file in home keeps the operator's text, spxs.html, the template and the
    // skin arrive, and unrelated.txt does not.
    copyShippedResources(installed.path(), home.path());
    EXPECT_EQ(read(home.filePath("readme.htm")), "help");
    EXPECT_EQ(read(home.filePath("report/cgjh.html")), "changed by the operator");
    EXPECT_EQ(read(home.filePath("report/spxs.html")), "shipped");
    EXPECT_EQ(read(home.filePath(QStringLiteral("模板文件/商品.xls"))), "xls");
    EXPECT_EQ(read(home.filePath("skinfiles/iMaginary.qss")), "qss");
    EXPECT_FALSE(QFileInfo::exists(home.filePath("unrelated.txt")));
}

// A second start asks the running copy to come to the front.
TEST(SingleInstanceLock, SecondStartRaisesTheRunningCopy) {
    ensureApp();
    QTemporaryDir a;
    SingleInstance first(a.path());
    ASSERT_TRUE(first.tryAcquire());
    int raised = 0;
    // The callback counts how many raise requests reach first.
    first.listen([&] { ++raised; });
    SingleInstance second(a.path());
    ASSERT_FALSE(second.tryAcquire());
    EXPECT_TRUE(second.signalRunning());
    // The request arrives through the event loop, so the test waits up to 50 × 20 ms for it.
    for (int i = 0; i < 50 && raised == 0; ++i) QTest::qWait(20);
    EXPECT_EQ(raised, 1);
}

// The window brought to the front keeps its size: a maximized window minimized to the task bar comes
// back maximized, a normal one normal.
TEST(SingleInstanceLock, BroughtToFrontAsItWas) {
    ensureApp();
    for (bool maximized : {true, false}) {
        QWidget w;
        maximized ? w.showMaximized() : w.show();
        QCoreApplication::processEvents();
        // Minimized is added to the current state rather than replacing it, so a maximized window
        // keeps its maximized flag while on the task bar.
        w.setWindowState(w.windowState() | Qt::WindowMinimized);
        QCoreApplication::processEvents();
        // bringToFront must clear only the minimized state, so the window comes back maximized or
        // normal as it was.
        bringToFront(&w);
        QCoreApplication::processEvents();
        EXPECT_FALSE(w.isMinimized());
        EXPECT_EQ(w.isMaximized(), maximized);
        EXPECT_TRUE(w.isVisible());
    }
}
