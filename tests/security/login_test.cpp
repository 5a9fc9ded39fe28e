/*
 * Checks the login dialog, the password-change dialog and the screen lock against a fixture
 * database, reading back the session globals in G, the jxc_log and jxc_skin tables, and which file
 * the data module is using. The Login fixture clears the session fields before each test so that
 * every dialog starts with no operator logged in. Its helpers register extra account sets by
 * creating a database file with the full schema and adding a row to the jxc_xtzt directory in
 * codeinfo.dll. They read other files through short-lived named connections that leave the
 * program's own connection alone. LoginHealth builds on this with read-only, damaged and
 * crash-left account sets, and detaches any bind mounts in TearDown.
 */
#include "support/fixtures.h"
#include "support/operators.h"

#include "mainwindow/mainform.h"
#include "schema/schema.h"
#include "security/login.h"
#include "security/password.h"
#include "security/pwdmodi.h"
#include "security/xtsd.h"

#include "accountsets/dbfiles.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

namespace {

class Login : public AppFixture {
protected:
    // The base setup runs first; the three session fields are then cleared so the dialog sees no
    // current operator and behaves as it does at program start.
    void SetUp() override {
        AppFixture::SetUp();
        G.CurrentAdmin.clear();
        G.CurrentRoleSn.clear();
        G.LoggedIn.clear();
    }

    // Goes through form<TF_Login>() and activateForm on each call, so a test that opens it again
    // after a login gets the dialog re-activated against the G state as it now stands; the
    // operator-change tests depend on this.
    TF_Login* openLogin() {
        auto* w = form<TF_Login>();
        activateForm(w);
        return w;
    }

    // A gtest ASSERT inside a void helper only returns from the helper, so a missing text marks
    // the test failed and leaves the index unchanged. Setting the index triggers the combo's
    // change handling, which is how the account-set tests switch the database file.
    static void choose(QComboBox* combo, const QString& text) {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
    }

    // Another account set: its own database file with the full schema, listed in the directory.
    QString addAccountSet(const QString& sn, const QString& name) {
        // For example, sn 100002 gives jxc_100002.mdb; the same name is stored as zt_dbname so the
        // directory row points at this file.
        const QString file = "jxc_" + sn + ".mdb";
        // The separate connection name t_new keeps schema creation away from the program's current
        // database connection.
        TF_DataModule::openSqlite("t_new", dataPath(file));
        createAllTables("t_new");
        TF_DataModule::closeConnection("t_new");
        {
            // The database and query objects live in this inner block so they are gone before
            // closeConnection removes the connection; Qt warns when a connection is removed while
            // still in use.
            QSqlDatabase zt = TF_DataModule::openSqlite("t_zt", dataPath("codeinfo.dll"));
            QSqlQuery q(zt);
            // The row is neither default nor forbidden and has an empty note and password, so the
            // login combo lists it by name like any other set.
            q.prepare("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                      "values (?,?,0,0,'',?,'')");
            q.addBindValue(sn);
            q.addBindValue(name);
            q.addBindValue(file);
            EXPECT_TRUE(q.exec());
        }
        TF_DataModule::closeConnection("t_zt");
        return file;
    }

    // A value read from another database file, without touching the program's connections.
    QString valueIn(const QString& file, const QString& sql) {
        // Stays empty when the query fails or returns no row, so callers that use toInt() get 0 in
        // that case.
        QString out;
        {
            QSqlDatabase db = TF_DataModule::openSqlite("t_peek", dataPath(file));
            QSqlQuery q(db);
            if (q.exec(sql) && q.next()) out = q.value(0).toString();
        }
        TF_DataModule::closeConnection("t_peek");
        return out;
    }
};

// On a fresh database the default set and admin are preselected with an empty password; one OK
// click fills the session, writes exactly one log row naming admin, and updates the main window's
// status panes.
TEST_F(Login, NewDatabaseLogsInAsAdminWithEmptyPassword) {
    TF_MainForm main;
    TF_Login* w = openLogin();
    EXPECT_EQ(w->windowTitle(), QString("Velmar通用进销存管理系统 ---- 操作员登录"));
    ASSERT_GE(w->comZt->count(), 1);
    EXPECT_EQ(w->comZt->currentText(), QString("默认帐套"));
    EXPECT_EQ(w->comAdmin->currentText(), QString("admin"));
    EXPECT_EQ(w->lMsg->text(), QString("初始密码为空"));
    EXPECT_EQ(G.LoginFilling, QString("0"));
    EXPECT_TRUE(G.LoginAccepted.isEmpty());

    // Counted before the click so the check is relative to whatever log rows the fixture already
    // holds.
    const int logs = count("jxc_log");
    // tpwd is left empty, which matches admin's empty password in a new database.
    w->btnOKClick();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
    EXPECT_EQ(G.CurrentAdmin, QString("admin"));
    EXPECT_EQ(G.CurrentRoleSn, QString("100001"));
    EXPECT_EQ(G.CurrentZtDbName, QString("jxc.mdb"));
    EXPECT_EQ(G.CurrentZtName, QString("默认帐套"));
    EXPECT_EQ(G.LoggedIn, QString("1"));
    EXPECT_EQ(G.LoginAccepted, QString("1"));
    EXPECT_EQ(count("jxc_log"), logs + 1);
    EXPECT_EQ(value("select log_note from jxc_log order by id desc limit 1"), QString("登录系统"));
    EXPECT_EQ(value("select a_name from jxc_log order by id desc limit 1"), QString("admin"));
    // The main window shows who is logged in, and its one-shot timer runs.
    EXPECT_EQ(main.RzStatusPane_Admin->text(), QString("操作员：admin"));
    EXPECT_EQ(main.RzStatusPane_Rj->text(), QString("当前帐套:默认帐套"));
    EXPECT_TRUE(main.Timer1->isActive());
    // The main window's timer is expected to be running with a 200 ms interval after the login.
    EXPECT_EQ(main.Timer1->interval(), 200);
}

// An operator who has no jxc_skin row gets one with the default skin name on his first successful
// login.
TEST_F(Login, OperatorWithoutSkinGetsOneAtFirstLogin) {
    const QString role = makeRole("录入员");
    makeOperator("张三", role, "x1");
    TF_Login* w = openLogin();
    choose(w->comAdmin, "张三");
    EXPECT_TRUE(w->lMsg->text().isEmpty());  // he has a password
    w->tpwd->setText("x1");
    w->btnOKClick();
    EXPECT_EQ(G.CurrentAdmin, QString("张三"));
    EXPECT_EQ(G.CurrentRoleSn, role);
    EXPECT_EQ(value("select skin_name from jxc_skin where a_name='张三'"), QString("iMaginary"));
    w->btnOKClick();  // a second login adds no second row
    // Still exactly one row after the second login.
    EXPECT_EQ(count("jxc_skin", "a_name='张三'"), 1);
}

// A wrong password, an empty password against a set one, and any text for admin (whose password is
// empty) all give the same single message. None of them changes the session or writes a log row.
TEST_F(Login, WrongPasswordOrUnknownNameGivesTheSameRefusal) {
    makeOperator("李四", makeRole("r"), "right");
    TF_Login* w = openLogin();
    const int logs = count("jxc_log");
    struct Case { const char* op; const char* pwd; } cases[] = {
        {"李四", "wrong"}, {"李四", ""}, {"admin", "anything"}};
    for (const auto& c : cases) {
        // Cleared on each round so the size check counts only this attempt's messages.
        msgs.clear();
        choose(w->comAdmin, c.op);
        w->tpwd->setText(c.pwd);
        w->btnOKClick();
        ASSERT_EQ(msgs.shown.size(), 1) << c.op;
        EXPECT_EQ(msgs.shown[0].title, QString("系统提示"));
        EXPECT_EQ(msgs.shown[0].text, QString("用户密码不正确，请重新输入！"));
        // A refused attempt empties the password edit.
        EXPECT_TRUE(w->tpwd->text().isEmpty());
        EXPECT_TRUE(G.LoginAccepted.isEmpty());
        EXPECT_TRUE(G.CurrentAdmin.isEmpty());
    }
    EXPECT_EQ(count("jxc_log"), logs);
}

// F5 and Return both confirm; a new dialog is opened after each because the previous one has
// already been accepted.
TEST_F(Login, KeysRunConfirmAndCancel) {
    TF_Login* w = openLogin();
    QTest::keyClick(w, Qt::Key_F5);
    EXPECT_EQ(G.LoginAccepted, QString("1"));
    w = openLogin();
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(G.LoginAccepted, QString("1"));
    w = openLogin();
    QTest::keyClick(w, Qt::Key_Escape);
    // Escape rejects the dialog and leaves LoginAccepted empty.
    EXPECT_EQ(w->result(), int(QDialog::Rejected));
    EXPECT_TRUE(G.LoginAccepted.isEmpty());  // a first login that is cancelled ends the program
}

// Sets admin's password through the change dialog, then uses it to log in and to unlock the screen
// lock.
TEST_F(Login, PasswordIsStoredHashedAndWorksForLoginAndScreenLock) {
    actAs("admin");
    auto* p = form<TF_PwdModi>();
    activateForm(p);
    EXPECT_EQ(p->aname->text(), QString("admin"));
    p->tOldPwd->setText("");
    p->tnewpwd->setText("a(1)");
    p->tnewpwd2->setText("a(1)");
    p->btnOKClick();
    EXPECT_EQ(msgs.lastText(), QString("密码修改成功！"));
    const QString stored = value("select a_pwd from jxc_admin where a_name='admin'");
    // The $argon2id$ prefix is the PHC string form of an Argon2id hash, and the plain text must
    // not appear in it.
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("a(1)"));

    msgs.clear();
    // With CurrentAdmin cleared, the dialog runs as a first login again.
    G.CurrentAdmin.clear();
    TF_Login* w = openLogin();
    EXPECT_TRUE(w->lMsg->text().isEmpty());  // no longer "初始密码为空"
    w->tpwd->setText("a(1)");
    w->btnOKClick();
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_EQ(G.CurrentAdmin, QString("admin"));

    auto* lock = form<TF_Xtsd>();
    activateForm(lock);
    EXPECT_EQ(lock->lAdmin->text(), QString("admin"));
    lock->tpwd->setText("a(2)");
    lock->btnOKClick();
    // A wrong password leaves the lock closed and empties its edit.
    EXPECT_EQ(msgs.lastText(), QString("用户密码错误，请重新输入！"));
    EXPECT_FALSE(lock->isUnlocked());
    EXPECT_TRUE(lock->tpwd->text().isEmpty());
    lock->tpwd->setText(" a(1) ");  // typed passwords are trimmed, as they were when set
    lock->btnOKClick();
    EXPECT_TRUE(lock->isUnlocked());
    EXPECT_EQ(lock->result(), int(QDialog::Accepted));
}

// A stored value that is not a hash is compared as plain text; after a successful login it is
// rewritten as a hash that passwordMatches accepts for the same password.
TEST_F(Login, PlainTextPasswordOfAnOlderDatabaseIsReplacedByItsHash) {
    execSql("update jxc_admin set a_pwd='old1' where a_name='admin'");
    TF_Login* w = openLogin();
    w->tpwd->setText("old1");
    w->btnOKClick();
    EXPECT_EQ(G.CurrentAdmin, QString("admin"));
    const QString stored = value("select a_pwd from jxc_admin where a_name='admin'");
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_TRUE(passwordMatches(stored, "old1"));
}

// close(), Escape and reject() all leave the lock visible; only confirming with the correct
// password hides and unlocks it.
TEST_F(Login, ScreenLockCannotBeClosedWithoutThePassword) {
    actAs("admin");
    auto* lock = form<TF_Xtsd>();
    activateForm(lock);
    lock->show();
    lock->close();
    // close() did not hide the lock.
    EXPECT_TRUE(lock->isVisible());
    QTest::keyClick(lock, Qt::Key_Escape);
    EXPECT_TRUE(lock->isVisible());
    lock->reject();
    EXPECT_TRUE(lock->isVisible());
    QTest::keyClick(lock, Qt::Key_F5);  // empty password is admin's password in a new database
    EXPECT_FALSE(lock->isVisible());
    EXPECT_TRUE(lock->isUnlocked());
}

// The stored hash of cur must survive every refused change. The mismatch check applies even when
// the old password is right, while a wrong or empty old password gives the other refusal.
TEST_F(Login, PasswordChangeRefusals) {
    actAs("admin");
    execSql("update jxc_admin set a_pwd=:p where a_name='admin'", {{"p", hashPassword("cur")}});
    auto* p = form<TF_PwdModi>();
    activateForm(p);
    struct Case { const char* old; const char* n1; const char* n2; const char* msg; } cases[] = {
        {"cur", "new", "new2", "新密码和验证密码不一致，不能修改密码！"},
        {"bad", "new", "new", "当前密码错误，不能修改密码！"},
        {"", "new", "new", "当前密码错误，不能修改密码！"},
    };
    for (const auto& c : cases) {
        msgs.clear();
        p->tOldPwd->setText(c.old);
        p->tnewpwd->setText(c.n1);
        p->tnewpwd2->setText(c.n2);
        p->btnOKClick();
        EXPECT_EQ(msgs.lastText(), QString(c.msg)) << c.old << c.n1;
        // Rechecked in every round to show that no refused case wrote anything.
        EXPECT_TRUE(passwordMatches(value("select a_pwd from jxc_admin where a_name='admin'"), "cur"));
    }
    // Setting an empty password brings back "no password".
    p->tOldPwd->setText("cur");
    p->tnewpwd->setText("");
    p->tnewpwd2->setText("");
    p->btnOKClick();
    EXPECT_EQ(msgs.lastText(), QString("密码修改成功！"));
    // An empty new password is stored as an empty string, not as a hash of the empty string.
    EXPECT_EQ(value("select a_pwd from jxc_admin where a_name='admin'"), QString(""));
    // The new-password edits refuse the characters 33-39, comma, question mark and at sign.
    activateForm(p);
    p->tnewpwd->setFocus();
    // Worked example: typing a!b'c,d?e@f#g$h%i&j"k drops the characters ! ' , ? @ # $ % & " and
    // leaves only the letters abcdefghijk.
    QTest::keyClicks(p->tnewpwd, "a!b'c,d?e@f#g$h%i&j\"k");
    EXPECT_EQ(p->tnewpwd->text(), QString("abcdefghijk"));
}

// Changing operator and then cancelling must restore the session and the data module to jxc.mdb,
// and must write nothing to the set that was only chosen in the combo.
TEST_F(Login, OperatorChangeCancelledKeepsSessionAndAccountSet) {
    const QString other = addAccountSet("100002", "分公司帐套");
    TF_Login* w = openLogin();
    w->btnOKClick();
    ASSERT_EQ(G.CurrentAdmin, QString("admin"));
    const int otherLogs = valueIn(other, "select count(*) from jxc_log").toInt();
    const int otherSkins = valueIn(other, "select count(*) from jxc_skin").toInt();

    // FormMode hb opens the login dialog as an operator change rather than as the first login; it
    // is cleared afterwards so it does not leak out of the test.
    G.FormMode = "hb";
    w = openLogin();
    EXPECT_EQ(w->comZt->currentText(), QString("默认帐套"));  // starts from the account set in use
    choose(w->comZt, "分公司帐套");
    // Choosing a set moves the data module onto its file at once, before OK is pressed.
    EXPECT_EQ(F_DataModule->currentDbFile(), other);
    EXPECT_EQ(w->comAdmin->currentText(), QString("admin"));
    w->btnCancelClick();
    G.FormMode.clear();

    EXPECT_EQ(G.LoginAccepted, QString("1"));  // the program goes on
    EXPECT_EQ(G.CurrentAdmin, QString("admin"));
    EXPECT_EQ(G.CurrentRoleSn, QString("100001"));
    EXPECT_EQ(G.CurrentZtDbName, QString("jxc.mdb"));
    EXPECT_EQ(F_DataModule->currentDbFile(), QString("jxc.mdb"));  // back on the session's own data
    EXPECT_EQ(valueIn(other, "select count(*) from jxc_log").toInt(), otherLogs);
    EXPECT_EQ(valueIn(other, "select count(*) from jxc_skin").toInt(), otherSkins);
}

// Confirming an operator change in another set moves the session to that set's file and writes the
// login log row there.
TEST_F(Login, OperatorChangeToAnotherAccountSet) {
    const QString other = addAccountSet("100002", "分公司帐套");
    TF_Login* w = openLogin();
    w->btnOKClick();
    G.FormMode = "hb";
    w = openLogin();
    choose(w->comZt, "分公司帐套");
    w->btnOKClick();
    G.FormMode.clear();
    EXPECT_EQ(G.CurrentZtDbName, other);
    EXPECT_EQ(G.CurrentZtName, QString("分公司帐套"));
    EXPECT_EQ(F_DataModule->currentDbFile(), other);
    EXPECT_EQ(valueIn(other, "select log_note from jxc_log order by id desc limit 1"), QString("登录系统"));
}

// The directory lists a set whose file does not exist. Choosing it must only report this: there
// must be no file, no operators and no login.
TEST_F(Login, AccountSetWhoseFileIsMissingCreatesNothing) {
    {
        QSqlDatabase zt = TF_DataModule::openSqlite("t_zt", dataPath("codeinfo.dll"));
        QSqlQuery(zt).exec("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                           "values ('100003','丢失帐套',0,0,'','jxc_100003.mdb','')");
    }
    TF_DataModule::closeConnection("t_zt");
    TF_Login* w = openLogin();
    choose(w->comZt, "丢失帐套");
    EXPECT_EQ(msgs.lastText(), QString("帐套“丢失帐套”的数据文件不存在！"));
    // Opening a missing SQLite file normally creates it, so this shows the dialog checks that the
    // file exists before opening it.
    EXPECT_FALSE(QFileInfo::exists(dataPath("jxc_100003.mdb")));
    EXPECT_EQ(w->comAdmin->count(), 0);
    msgs.clear();
    w->btnOKClick();
    // With no operator to choose, OK gives the ordinary wrong-password refusal.
    EXPECT_EQ(msgs.lastText(), QString("用户密码不正确，请重新输入！"));
    EXPECT_TRUE(G.LoginAccepted.isEmpty());
}

}  // namespace

namespace {

// Account sets that cannot be worked on as they are: read-only, damaged, or left by a crash.
class LoginHealth : public Login {
protected:
    // Each bind mount is detached before the base teardown; MNT_DETACH unmounts lazily even if
    // something still holds the file open.
    void TearDown() override {
        for (const QString& p : std::as_const(m_mounts)) ::umount2(QFile::encodeName(p).constData(), MNT_DETACH);
        Login::TearDown();
    }

    // Read-only as a write-protected stick is: for root (who may write any file) the file is bound
    // read-only onto itself; for others its write bits go.
    bool makeReadOnly(const QString& path) {
        // Without root, only the owner read bit is kept, which removes every write bit.
        if (::geteuid() != 0) return QFile::setPermissions(path, QFileDevice::ReadOwner);
        const QByteArray p = QFile::encodeName(path);
        // The path goes into m_mounts as soon as the bind mount succeeds, so TearDown undoes it
        // even if the read-only remount below fails.
        if (::mount(p.constData(), p.constData(), nullptr, MS_BIND, nullptr) != 0) return false;
        m_mounts << path;
        // Linux ignores MS_RDONLY on the first bind mount; only a remount with MS_BIND can make
        // the bind read-only.
        return ::mount(nullptr, p.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }

    void execIn(const QString& file, const QString& sql) {
        {
            QSqlDatabase db = TF_DataModule::openSqlite("t_exec", dataPath(file));
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        TF_DataModule::closeConnection("t_exec");
    }

    // Junk over the root page of a table: the file opens, the table cannot be read.
    void damageTable(const QString& file, const QString& table) {
        // SQLite pages are numbered from 1 and page 1 holds the header and schema, so the
        // assertion keeps the schema readable. The write starts at (page-1)*size; for example,
        // page 5 with 4096-byte pages starts at byte 16384.
        const int page = valueIn(file, "select rootpage from sqlite_master where name='" + table + "'").toInt();
        const int size = valueIn(file, "pragma page_size").toInt();
        ASSERT_GT(page, 1);
        QFile f(dataPath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The cast to qint64 keeps the multiplication from overflowing int on large files.
        f.seek(qint64(page - 1) * size);
        f.write(QByteArray(size, char(0x5a)));
    }

    QStringList m_mounts;
};

// A read-only set is refused when it is chosen, with the native path in the message; the data
// module stays off it and nothing is logged.
TEST_F(LoginHealth, ReadOnlySetIsRefusedBeforeAnythingIsWritten) {
    const QString file = addAccountSet("100002", "只读帐套");
    // Skipped where neither a bind mount nor a permission change can make the file read-only.
    if (!makeReadOnly(dataPath(file))) GTEST_SKIP() << "cannot make a file read-only here";
    TF_Login* w = openLogin();
    choose(w->comZt, "只读帐套");
    EXPECT_EQ(msgs.lastText(), QString("帐套文件‘%1’为只读，不能登录！").arg(QDir::toNativeSeparators(dataPath(file))));
    EXPECT_NE(F_DataModule->currentDbFile(), file);
    EXPECT_EQ(w->comAdmin->count(), 0);
    w->btnOKClick();
    EXPECT_TRUE(G.LoggedIn.isEmpty());
}

// First with a backup folder configured but holding no backup, then with two backups of which the
// newest is offered. Accepting the offer restores that backup's data and allows login to the set.
TEST_F(LoginHealth, DamagedSetIsNotLoggedInToAndItsNewestBackupIsOffered) {
    const QString file = addAccountSet("100002", "损坏帐套");
    const QString folder = home() + "/备份";
    QDir().mkpath(folder);
    // The damaged set's jxc_backup row points at the folder where its backups are looked for.
    execIn(file, "insert into jxc_backup (back_auto,back_sj,back_path,back_exit) values (0,0,'" + folder + "',0)");

    // Without a backup: said plainly, and no login.
    damageTable(file, "jxc_goodslist");
    TF_Login* w = openLogin();
    choose(w->comZt, "损坏帐套");
    EXPECT_TRUE(msgs.lastText().startsWith("帐套“损坏帐套”的数据文件已损坏")) << msgs.lastText().toStdString();
    EXPECT_TRUE(msgs.lastText().endsWith("没有找到本帐套的备份。请用命令“jxc check”查看全部问题。"));
    EXPECT_EQ(w->comAdmin->count(), 0);
    w->btnOKClick();
    EXPECT_TRUE(G.LoggedIn.isEmpty());
    choose(w->comZt, "默认帐套");

    // Backups of the set (the newest is offered), then the damage again.
    const QString fresh = addAccountSet("100003", "备份来源");
    execIn(fresh, "insert into jxc_backup (back_auto,back_sj,back_path,back_exit) values (0,0,'" + folder + "',0)");
    execIn(fresh, "insert into jxc_dw (dw_sn,dw_name) values ('900001','备份里的单位')");
    // The backup names are built from the damaged set's name, so they count as its backups even
    // though their content comes from another set.
    backupDatabaseFile(dataPath(fresh), folder + "/" + backupFileName("损坏帐套", QDateTime(QDate(2026, 3, 1), QTime(8, 0))));
    const QString newest = folder + "/" + backupFileName("损坏帐套", QDateTime(QDate(2026, 3, 14), QTime(18, 0)));
    backupDatabaseFile(dataPath(fresh), newest);
    msgs.clear();
    // Queued before choosing so the restore offer is answered yes.
    msgs.confirmAnswers.enqueue(true);
    choose(w->comZt, "损坏帐套");
    // Exactly two messages are expected: the offer and the restore result.
    ASSERT_EQ(msgs.shown.size(), 2);
    EXPECT_TRUE(msgs.shown[0].text.contains(QDir::toNativeSeparators(newest))) << msgs.shown[0].text.toStdString();
    EXPECT_TRUE(msgs.shown[1].text.startsWith("恢复成功！原数据文件保存为")) << msgs.shown[1].text.toStdString();
    EXPECT_EQ(w->comAdmin->currentText(), QString("admin"));
    // The unit row exists only in the backups, so finding it shows the restored file is the one
    // now in use.
    EXPECT_EQ(value("select dw_name from jxc_dw where dw_sn='900001'"), QString("备份里的单位"));
    w->btnOKClick();
    EXPECT_EQ(G.CurrentZtDbName, file);
}

// A set copied while its last write is still only in the WAL gets a full check when chosen. The
// faults are reported, naming the goods code, but login is still allowed.
TEST_F(LoginHealth, SetLeftByACrashIsCheckedFullyAndFaultsAreSaid) {
    const QString crashed = addAccountSet("100002", "崩溃帐套");
    const QString source = addAccountSet("100003", "源帐套");
    {
        // A goods row whose stock no ledger row explains, still in the WAL when the program "died".
        QSqlDatabase db = TF_DataModule::openSqlite("t_live", dataPath(source));
        QSqlQuery q(db);
        // With automatic checkpointing off, the insert stays in the -wal file instead of reaching
        // the main file.
        q.exec("pragma wal_autocheckpoint=0");
        ASSERT_TRUE(q.exec("insert into jxc_goods (g_sn,g_name,g_kc,g_pjjj,g_hyj,gc_sn,gc_cid) values ('C1','崩溃商品',5,1,5,'1000','2')"));
        // Both files are copied while the connection is still open, so the copy looks like a
        // program that stopped before a checkpoint; existing files are removed first because
        // QFile::copy does not overwrite.
        for (const QString ext : {"", "-wal"}) {
            QFile::remove(dataPath(crashed) + ext);
            ASSERT_TRUE(QFile::copy(dataPath(source) + ext, dataPath(crashed) + ext));
        }
    }
    TF_DataModule::closeConnection("t_live");
    TF_Login* w = openLogin();
    choose(w->comZt, "崩溃帐套");
    EXPECT_TRUE(msgs.lastText().startsWith("帐套“崩溃帐套”的帐目有")) << msgs.lastText().toStdString();
    EXPECT_TRUE(msgs.lastText().contains("C1")) << msgs.lastText().toStdString();
    // Said, and the operator may still log in to look.
    EXPECT_EQ(w->comAdmin->currentText(), QString("admin"));
}

}  // namespace
