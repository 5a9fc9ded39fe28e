// Two workstations on one account set: the program's own connection ("ADOConn", this workstation)
// and a second connection to the same database ("WS2", the other desk).
#include "support/fixtures.h"
#include "support/server_fixture.h"

#include "accountsets/dbfiles.h"
#include "accountsets/serverbackup.h"
#include "core/workstations.h"
#include "mainwindow/mainform.h"
#include "maintenance/maintops.h"
#include "maintenance/nzjs.h"
#include "masterdata/ghsgl_import.h"
#include "masterdata/mappedimport.h"
#include "security/login.h"
#include "security/rights.h"

#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

const QString kOther = QStringLiteral("WS2");

class Workstations : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        if (!testOnServer()) return;
        openServer(kOther, testServerTarget(serverTargetOf().database));
    }
    void TearDown() override {
        endSession();
        endSession(kOther);
        TF_DataModule::closeConnection(kOther);
        setWorkstationName({});
        AppFixture::TearDown();
    }

    // The other desk records a session of `admin` at the station `station`.
    QString otherLogsIn(const QString& admin, const QString& station) {
        setWorkstationName(station);
        const QString refusal = beginSession(admin, QStringLiteral("/opt/other"), kOther);
        setWorkstationName(QStringLiteral("仓库"));
        return refusal;
    }
    QString otherValue(const QString& sql) {
        const ServerResult r = serverExecList(kOther, sql, {});
        return r.rows() > 0 ? r.text(0, 0) : QString();
    }

    // The login window on this workstation, with the set on the server listed in the directory.
    TF_Login* openServerLogin() {
        {
            QSqlDatabase zt = TF_DataModule::openSqlite(QStringLiteral("t_zt"), dataPath(QStringLiteral("codeinfo.dll")));
            QSqlQuery q(zt);
            q.prepare(QStringLiteral("update jxc_xtzt set zt_dbname=?"));
            q.addBindValue(F_DataModule->currentDbFile());
            EXPECT_TRUE(q.exec());
        }
        TF_DataModule::closeConnection(QStringLiteral("t_zt"));
        G.LoggedIn.clear();
        G.CurrentAdmin.clear();
        setWorkstationName(QStringLiteral("仓库"));
        auto* w = form<TF_Login>();
        activateForm(w);
        EXPECT_EQ(w->comAdmin->currentText(), QStringLiteral("admin"));
        return w;
    }
};

#define SERVER_ONLY()                                                                              \
    do {                                                                                           \
        if (!testOnServer()) GTEST_SKIP() << "several workstations share a set on a server only"; \
    } while (0)

TEST_F(Workstations, AnOperatorLogsInOnOneWorkstationOnly) {
    SERVER_ONLY();
    TF_MainForm main;
    ASSERT_EQ(otherLogsIn(QStringLiteral("admin"), QStringLiteral("前台")), QString());
    TF_Login* w = openServerLogin();
    w->btnOKClick();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("操作员‘admin’已在工作站‘前台’登录！"));
    EXPECT_NE(G.LoggedIn, QStringLiteral("1"));
    EXPECT_NE(w->result(), int(QDialog::Accepted));

    // The first desk logs out: the login goes through, and the status bar counts this desk and one more.
    endSession(kOther);
    ASSERT_EQ(otherLogsIn(QStringLiteral("出纳"), QStringLiteral("前台")), QString());
    msgs.clear();
    w = openServerLogin();
    w->btnOKClick();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(G.LoggedIn, QStringLiteral("1"));
    EXPECT_EQ(main.RzStatusPane_Ws->text(), QStringLiteral("工作站：2"));
    EXPECT_EQ(otherValue(QStringLiteral("select s_station from jxc_session where a_name='admin'")), QStringLiteral("仓库"));

    // A clean exit takes this desk's row away.
    endSession();
    EXPECT_EQ(otherValue(QStringLiteral("select count(*) from jxc_session where a_name='admin'")), QStringLiteral("0"));
}

TEST_F(Workstations, ASessionNotSeenForTwoMinutesNoLongerHoldsTheOperator) {
    SERVER_ONLY();
    setWorkstationName(QStringLiteral("仓库"));
    ASSERT_EQ(beginSession(QStringLiteral("admin"), home()), QString());
    const QDateTime start = m_now;
    struct Case {
        int seconds;  // since this desk was last seen
        QString refusal;
    };
    const Case cases[] = {
        {0, QStringLiteral("操作员‘admin’已在工作站‘仓库’登录！")},
        {90, QStringLiteral("操作员‘admin’已在工作站‘仓库’登录！")},
        {125, QString()},
    };
    for (const Case& c : cases) {
        setNow(start.addSecs(c.seconds));
        EXPECT_EQ(otherLogsIn(QStringLiteral("admin"), QStringLiteral("前台")), c.refusal) << c.seconds;
    }
    // The refresh keeps a running desk's session alive: seen again now, it holds the operator again.
    endSession(kOther);
    setNow(start);
    ASSERT_EQ(beginSession(QStringLiteral("admin"), home()), QString());
    setNow(start.addSecs(100));
    touchSession();
    setNow(start.addSecs(200));
    EXPECT_EQ(otherLogsIn(QStringLiteral("admin"), QStringLiteral("前台")), QStringLiteral("操作员‘admin’已在工作站‘仓库’登录！"));
    EXPECT_EQ(liveWorkstationCount(), 1);

    // Inside the operator's transaction the timer writes and asks nothing: its row is no part of the work.
    const QString seen = otherValue(QStringLiteral("select s_seen from jxc_session where a_name='admin'"));
    setNow(start.addSecs(150));
    {
        DbTransaction tx;
        touchSession();
        EXPECT_EQ(liveWorkstationCount(), 0);
        tx.commit();
    }
    EXPECT_EQ(otherValue(QStringLiteral("select s_seen from jxc_session where a_name='admin'")), seen);
    touchSession();
    EXPECT_NE(otherValue(QStringLiteral("select s_seen from jxc_session where a_name='admin'")), seen);
}

TEST_F(Workstations, YearEndWantsTheBooksToItselfAndLoginsWaitMeanwhile) {
    SERVER_ONLY();
    {
        BooksToItself maintenance(kOther);  // the other desk's year-end is running
        TF_Login* w = openServerLogin();
        w->btnOKClick();
        EXPECT_EQ(msgs.lastText(), QStringLiteral("帐套正在进行年终结算/数据清理，请稍后登录！"));
        EXPECT_NE(G.LoggedIn, QStringLiteral("1"));
        EXPECT_EQ(otherValue(QStringLiteral("select count(*) from jxc_session")), QStringLiteral("0"));
    }
    // Another desk is live: the year-end is refused, naming it, and nothing is written.
    ASSERT_EQ(otherLogsIn(QStringLiteral("出纳"), QStringLiteral("前台")), QString());
    setWorkstationName(QStringLiteral("仓库"));
    ASSERT_EQ(beginSession(QStringLiteral("admin"), home()), QString());
    const int years = count(QStringLiteral("jxc_nj"));
    msgs.clear();
    auto* nzjs = form<TF_Nzjs>();
    activateForm(nzjs);
    nzjs->tyear->setValue(2025);
    nzjs->btnOKClick();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("以下工作站正在使用本帐套：前台（出纳）\r\n\r\n请其他工作站退出后再进行此操作！"));
    EXPECT_EQ(count(QStringLiteral("jxc_nj")), years);
    msgs.clear();
    guarded([] { clearAccountSet(ClearKind::Documents); });
    EXPECT_EQ(msgs.lastText(), QStringLiteral("以下工作站正在使用本帐套：前台（出纳）\r\n\r\n请其他工作站退出后再进行此操作！"));

    // Gone quiet for two minutes (killed, cut off): no longer in the way.
    setNow(m_now.addSecs(130));
    touchSession();
    EXPECT_NO_THROW(BooksToItself alone);
    setNow(m_now.addSecs(-130));
    ASSERT_EQ(otherLogsIn(QStringLiteral("出纳"), QStringLiteral("前台")), QString());  // back again
    EXPECT_THROW(BooksToItself alone, DbError);
    endSession(kOther);
    BooksToItself alone;
    {
        BooksToItself nested;  // the upgrade a restore runs inside it
    }
    // Held still after the nested one ended: a login waits.
    EXPECT_EQ(otherLogsIn(QStringLiteral("出纳"), QStringLiteral("前台")), QStringLiteral("帐套正在进行年终结算/数据清理，请稍后登录！"));
}

TEST_F(Workstations, AnOlderSetIsUpgradedOnlyWhenNoOtherWorkstationIsOn) {
    SERVER_ONLY();
    execSql(QStringLiteral("update jxc_xtcs set cs_employdate='2013-10-01'"));
    ASSERT_EQ(otherLogsIn(QStringLiteral("出纳"), QStringLiteral("前台")), QString());
    TF_Login* w = openServerLogin();
    w->btnOKClick();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("以下工作站正在使用本帐套：前台（出纳）\r\n\r\n请其他工作站退出后再进行此操作！"));
    EXPECT_NE(G.LoggedIn, QStringLiteral("1"));
    EXPECT_EQ(otherValue(QStringLiteral("select count(*) from jxc_session where a_name='admin'")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select cs_employdate from jxc_xtcs")), QStringLiteral("2013-10-01"));

    endSession(kOther);
    msgs.clear();
    w = openServerLogin();
    w->btnOKClick();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(G.LoggedIn, QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select cs_employdate from jxc_xtcs")), QStringLiteral("2013-12-15"));
}

TEST_F(Workstations, ARestoreFromTheAccountSetWindowWaitsForTheDesksOnTheSet) {
    SERVER_ONLY();
    ASSERT_EQ(otherLogsIn(QStringLiteral("出纳"), QStringLiteral("前台")), QString());
    const QString key = F_DataModule->currentDbFile();
    const QString database = serverTargetOf().database;
    QFile dump(home() + QStringLiteral("/set.dump"));
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    dump.write("PGDMP");  // refused before it is read
    dump.close();
    disconnectAccountSet();  // this desk is not on the set (帐套管理 → 恢复, the command line)
    try {
        restoreServerAccountSet(dump.fileName(), key);
        ADD_FAILURE() << "restored while another workstation is on the set";
    } catch (const BooksInUse& e) {
        EXPECT_EQ(e.message(), QStringLiteral("以下工作站正在使用本帐套：前台（出纳）\r\n\r\n请其他工作站退出后再进行此操作！"));
    }
    EXPECT_EQ(serverAdminValue(QString(), QStringLiteral("select count(*) from pg_database where datname like '%1\\_r%'").arg(database)),
              QStringLiteral("0"));
}

TEST_F(Workstations, OneImportAtATimeAndTheFirstIsNotDisturbed) {
    SERVER_ONLY();
    int shown = 0;
    setShowFormHook([&](QDialog*) {
        ++shown;
        // While this desk's import window is open the other desk's is refused.
        EXPECT_THROW(ImportInUse other(kOther), DbError);
        return int(QDialog::Rejected);
    });
    {
        ImportInUse first(kOther);
        serverExecList(kOther, QStringLiteral("insert into jxc_importchk (i_fieldid,i_excelfield,i_sele,i_image) values ('ghs_name','名称',1,0)"), {});
        openImportWindow(form<TF_Ghsgl_Import>());
        EXPECT_EQ(msgs.lastText(), QStringLiteral("其他工作站正在导入数据，请稍后再试！"));
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(otherValue(QStringLiteral("select i_excelfield from jxc_importchk")), QStringLiteral("名称"));
    }
    msgs.clear();
    openImportWindow(form<TF_Ghsgl_Import>());
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_NO_THROW(ImportInUse other(kOther));  // closed: free again
}

TEST_F(Workstations, SettingsSavedOnAnotherDeskAreSeenAtTheNextOperationNeverWithinOne) {
    SERVER_ONLY();
    loadSystemParams();
    const int before = G.cs_xsws;
    serverExecList(kOther, QStringLiteral("update jxc_xtcs set cs_xsws=%1").arg(before + 1), {});
    EXPECT_EQ(G.cs_xsws, before);  // nothing re-read behind the operator's back
    int outer = -1, inner = -1;
    guarded([&] {
        outer = G.cs_xsws;
        serverExecList(kOther, QStringLiteral("update jxc_xtcs set cs_xsws=%1").arg(before + 2), {});
        guarded([&] { inner = G.cs_xsws; });  // the same operation: the same settings
    });
    EXPECT_EQ(outer, before + 1);
    EXPECT_EQ(inner, before + 1);
    guarded([&] { outer = G.cs_xsws; });
    EXPECT_EQ(outer, before + 2);

    // A role's rights are read where they are checked: a right taken away on the other desk refuses
    // at its next use.
    ASSERT_TRUE(checkRight(QStringLiteral("cggl"), 1));
    serverExecList(kOther, QStringLiteral("update jxc_role set cggl='0'||substr(cggl,2) where r_sn='100001'"), {});
    EXPECT_FALSE(checkRight(QStringLiteral("cggl"), 1));
}

TEST_F(Workstations, AFileSetHasNobodyElseToWaitFor) {
    if (testOnServer()) GTEST_SKIP() << "a file set";
    EXPECT_EQ(beginSession(QStringLiteral("admin"), home()), QString());
    EXPECT_EQ(liveWorkstationCount(), 1);
    EXPECT_TRUE(otherLiveWorkstations().isEmpty());
    EXPECT_NO_THROW(BooksToItself alone);
    EXPECT_NO_THROW(ImportInUse importing);
    EXPECT_EQ(sharedSettingsMark(), QString());
    // The login still goes through, and the status bar shows this one workstation.
    TF_MainForm main;
    G.LoggedIn.clear();
    auto* w = form<TF_Login>();
    activateForm(w);
    w->btnOKClick();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(main.RzStatusPane_Ws->text(), QStringLiteral("工作站：1"));
}

}  // namespace
