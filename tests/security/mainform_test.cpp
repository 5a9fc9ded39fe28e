/*
 * Checks the main window's named controls, panel switching, right checks on every entry, exit
 * confirmation, screen lock, help, operator change, session start, caption, placeholder windows
 * and where each window opens. The MainWindow fixture builds a TF_MainForm, registers it as the
 * main form, and installs a show-form hook that records each dialog's title and class. The hook
 * then passes the dialog to the test's onDialog or rejects it at once, so no dialog waits for
 * input. UrlCatcher takes the place of the desktop handler for file URLs so the help test can see
 * whether anything was opened outside the program.
 */
#include "support/fixtures.h"
#include "support/operators.h"

#include "core/helpwindow.h"
#include "mainwindow/entries.h"
#include "mainwindow/mainform.h"
#include "security/login.h"
#include "security/xtsd.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // Registered by the slot name open; QDesktopServices calls it with each URL of the scheme it
    // handles.
    void open(const QUrl& url) { urls << url; }
};

class MainWindow : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        main = std::make_unique<TF_MainForm>();
        setMainForm(main.get());
        // Every window the main window opens is recorded and closed again at once.
        setShowFormHook([this](QDialog* d) {
            opened << d->windowTitle();
            openedClasses << d->metaObject()->className();
            if (onDialog) return onDialog(d);
            d->reject();
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override {
        // Cleared before the forms and the main window are destroyed, because the hook captures
        // this fixture.
        setShowFormHook({});
        destroyForms();
        main.reset();
        AppFixture::TearDown();
    }

    QToolButton* button(const QString& name) {
        auto* b = main->findChild<QToolButton*>(name);
        // Uses EXPECT, not ASSERT, so a missing name is reported and null is returned while the
        // test goes on.
        EXPECT_TRUE(b) << name.toStdString();
        return b;
    }

    // The session's operator gets a role with exactly these strings.
    void useRole(const QHash<QString, QString>& strings) {
        makeOperator("测试员", makeRole("测试角色", strings));
        actAs("测试员");
    }

    QStringList refusals() const {
        QStringList out;
        for (const auto& s : msgs.shown)
            if (s.text.startsWith("您没有权限进行")) out << s.text;
        return out;
    }

    std::unique_ptr<TF_MainForm> main;
    QStringList opened;
    QStringList openedClasses;
    std::function<int(QDialog*)> onDialog;
};

TEST_F(MainWindow, EveryNamedControlExists) {
    for (const char* n : {"btn_Bqjl", "btn_Login", "btn_ModiPwd", "btn_Rjbz", "btn_Tcxt", "menu1_btn", "menu2_btn",
                          "menu3_btn", "menu4_btn", "menu5_btn", "menu6_btn", "img_Menu1_Cangku", "img_Menu2_Cangku",
                          "img_Menu3_Cangku", "img_Menu4_Cangku", "img_Menu8_Cangku", "btn_Menu6_BtnA",
                          "btn_Menu6_BtnB", "btn_Menu6_BtnC", "btn_Menu8_Btn6", "btn_Menu2_Btn7"})
        button(n);
    int entries = 0;
    for (const MainPanel& p : mainPanels()) entries += p.entries.size();
    // 43 entries in all across the panels.
    EXPECT_EQ(entries, 7 + 7 + 3 + 7 + 7 + 12);
    for (const char* n : {"RzStatusPane_Rj", "RzStatusPane_Admin", "RzClockStatus"})
        EXPECT_TRUE(main->findChild<QLabel*>(n)) << n;
    EXPECT_EQ(main->findChild<QLabel*>("RzStatusPane_Lock")->text(), QString("按F2键锁定屏幕"));
}

TEST_F(MainWindow, LeftColumnSwitchesPanels) {
    // Panel 1 is shown first; each of the six left buttons selects the panel of the same number
    // and stays checked.
    EXPECT_EQ(main->currentPanel(), 1);
    for (int i = 1; i <= 6; ++i) {
        button(QString("menu%1_btn").arg(i))->click();
        EXPECT_EQ(main->currentPanel(), i);
        EXPECT_TRUE(main->menuButtons.at(i - 1)->isChecked());
    }
}

// Admin must get exactly one window from every entry and shortcut, with no refusals.
TEST_F(MainWindow, AdministratorOpensEveryEntry) {
    for (const MainPanel& p : mainPanels()) {
        for (const QList<MainControl>* list : {&p.entries, &p.shortcuts}) {
            for (const MainControl& c : *list) {
                opened.clear();
                button(c.control)->click();
                EXPECT_EQ(opened.size(), 1) << c.control.toStdString();
            }
        }
    }
    EXPECT_TRUE(refusals().isEmpty()) << refusals().join(" ").toStdString();
}

// With no rights, each listed control shows one refusal naming its right and opens nothing, while
// the skin windows, which need no right, still open.
TEST_F(MainWindow, EntriesRefuseWithTheTextOfTheirRight) {
    useRole({});  // every right denied
    struct Case { const char* control; const char* text; } cases[] = {
        {"btn_Menu1_Btn1", "您没有权限进行采购入库！"},
        {"btn_Menu1_Btn2", "您没有权限进行采购退货！"},
        {"btn_Menu1_Btn4", "您没有权限进行次品返工！"},
        {"btn_Menu1_Btn6", "您没有权限进行退货统计！"},
        {"btn_Menu2_Btn2", "您没有权限进行部门退回！"},
        {"btn_Menu2_Btn7", "您没有权限进行退库统计！"},
        {"btn_Menu3_Btn4", "您没有权限进行库存盘点录入！"},
        {"btn_Menu3_Btn6", "您没有权限进行库存报警！"},
        {"btn_Menu4_Btn4", "您没有权限进行发货对帐单！"},
        {"btn_Menu4_Btn5", "您没有权限进行发货成本统计！"},
        {"btn_Menu4_Btn6", "您没有权限进行销售毛利统计！"},
        {"btn_Menu8_Btn3", "您没有权限进行应收帐表！"},
        {"btn_Menu6_Btn2", "您没有权限进行供货商管理！"},
        {"btn_Menu6_Btn6", "您没有权限进行操作员设置！"},
        {"btn_Menu6_BtnA", "您没有权限进行备份/恢复数据库！"},
        {"btn_Menu6_BtnC", "您没有权限进行年终结算！"},
        {"btn_Menu2_Goods", "您没有权限进行商品信息管理！"},
        {"btn_Menu4_Kh", "您没有权限进行客户管理！"},
        {"img_Menu8_Cangku", "您没有权限进行商品库存查询！"},
    };
    for (const auto& c : cases) {
        msgs.clear();
        button(c.control)->click();
        ASSERT_EQ(msgs.shown.size(), 1) << c.control;
        EXPECT_EQ(msgs.shown[0].title, QString("系统提示"));
        EXPECT_EQ(msgs.shown[0].text, QString::fromUtf8(c.text)) << c.control;
    }
    EXPECT_TRUE(opened.isEmpty());
    // Windows without rights still open.
    for (const char* n : {"btn_Menu1_Skin", "btn_Menu6_Skin"}) button(n)->click();
    EXPECT_EQ(opened, QStringList({"更换皮肤", "更换皮肤"}));
}

TEST_F(MainWindow, EitherRightOfAPairOpensTheDocumentWindow) {
    // A cggl string built from two positions is enough for both document windows of the pair, but
    // not for the production entry.
    useRole({{"cggl", rightsString(11, {2, 3})}});
    button("btn_Menu1_Btn1")->click();  // 采购入库审核 alone
    button("btn_Menu1_Btn2")->click();  // 采购退货录入 alone
    EXPECT_EQ(opened.size(), 2);
    button("btn_Menu1_Btn5")->click();
    EXPECT_EQ(refusals(), QStringList{"您没有权限进行生产入库！"});
}

TEST_F(MainWindow, StockQueryNeedsThePanelsRightAndTheStockRight) {
    // A stock query needs both the panel's right and kcgl's stock right; panels 1 and 5 lack their
    // own right here.
    useRole({{"kcgl", rightsString(4, {3})}, {"xsgl", rightsString(11, {11})}, {"tjgl", rightsString(7, {7})}});
    button("img_Menu3_Cangku")->click();
    EXPECT_EQ(opened, QStringList{"库存查询"});
    button("img_Menu1_Cangku")->click();  // panel 1 lacks cggl 11
    button("img_Menu8_Cangku")->click();  // panel 5 lacks wlzk 7
    EXPECT_EQ(refusals(), QStringList({"您没有权限进行商品库存查询！", "您没有权限进行商品库存查询！"}));
    button("img_Menu2_Cangku")->click();
    button("img_Menu4_Cangku")->click();
    EXPECT_EQ(opened.size(), 3);

    // The panel's right without kcgl 3 is refused as well.
    msgs.clear();
    opened.clear();
    // A kcgl of all zeros removes the stock right, so the three panels that passed before are now
    // refused as well.
    execSql("update jxc_role set kcgl='0000' where r_sn=:r", {{"r", G.CurrentRoleSn}});
    for (const char* n : {"img_Menu2_Cangku", "img_Menu4_Cangku", "img_Menu3_Cangku"}) button(n)->click();
    EXPECT_EQ(refusals().size(), 3);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(MainWindow, ShortcutsBehaveLikeTheEntriesTheyRepeat) {
    // With only qtcz granted, the supplier shortcuts open their window, while the goods and
    // customer shortcuts refuse as their entries do.
    useRole({{"qtcz", rightsString(13, {2})}});
    button("btn_Menu1_Ghs")->click();
    button("btn_Menu4_Ghs")->click();
    EXPECT_EQ(opened, QStringList({"供货商信息", "供货商信息"}));
    button("btn_Menu2_Goods")->click();
    button("btn_Menu2_Kh")->click();
    EXPECT_EQ(refusals(), QStringList({"您没有权限进行商品信息管理！", "您没有权限进行客户管理！"}));
}

TEST_F(MainWindow, DeliveryStatementOpensUnderTwoCaptions) {
    useRole({{"tjgl", rightsString(7, {4})}});
    button("btn_Menu4_Btn4")->click();
    button("btn_Menu4_Btn5")->click();
    EXPECT_EQ(opened, QStringList{"发货对帐单"});
    EXPECT_EQ(refusals(), QStringList{"您没有权限进行发货成本统计！"});
    // After this update the second caption opens the same statement window under its own title.
    execSql("update jxc_role set tjgl='0000100' where r_sn=:r", {{"r", G.CurrentRoleSn}});
    button("btn_Menu4_Btn5")->click();
    EXPECT_EQ(opened, QStringList({"发货对帐单", "发货成本统计"}));
}

// Escape and the top bar's exit both ask once for confirmation; answering no keeps the window open
// and writes no log row.
TEST_F(MainWindow, EscAnsweredNoKeepsTheProgramAndWritesNothing) {
    main->show();
    const int logs = count("jxc_log");
    msgs.confirmAnswers.enqueue(false);
    QTest::keyClick(main.get(), Qt::Key_Escape);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].kind, QString("confirm"));
    EXPECT_EQ(msgs.shown[0].title, QString("信息提醒"));
    EXPECT_EQ(msgs.shown[0].text, QString("是否要退出系统？"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(count("jxc_log"), logs);

    msgs.confirmAnswers.enqueue(false);
    main->btn_Tcxt->click();  // the top bar's exit asks the same
    EXPECT_EQ(msgs.shown.size(), 2);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(count("jxc_log"), logs);
}

// F2 opens the lock with the panels hidden. In the lock, a wrong password fails with one message
// and admin's empty password unlocks it, after which the panels show again.
TEST_F(MainWindow, F2LocksUntilThePasswordIsTyped) {
    main->show();
    bool panelsHidden = false;
    onDialog = [&](QDialog* d) {
        auto* lock = qobject_cast<TF_Xtsd*>(d);
        EXPECT_TRUE(lock);
        if (!lock) return int(QDialog::Rejected);
        panelsHidden = !main->pnlPanels->isVisible();
        lock->tpwd->setText("wrong");
        lock->btnOKClick();
        EXPECT_FALSE(lock->isUnlocked());
        lock->tpwd->setText("");
        lock->btnOKClick();
        return lock->result();
    };
    QTest::keyClick(main.get(), Qt::Key_F2);
    EXPECT_EQ(openedClasses, QStringList{"TF_Xtsd"});
    EXPECT_TRUE(panelsHidden);
    EXPECT_TRUE(main->pnlPanels->isVisible());
    EXPECT_EQ(msgs.texts(), QStringList{"用户密码错误，请重新输入！"});
}

// Without readme.htm in the home folder, F1 reports it; with the file present, F1 shows it in the
// program's help window and no URL reaches the desktop handler.
TEST_F(MainWindow, F1OpensTheHelpFileOfTheProgramFolderInTheHelpWindow) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    QTest::keyClick(main.get(), Qt::Key_F1);
    EXPECT_EQ(msgs.lastText(), QString("帮助文件“readme.htm”不存在！"));
    EXPECT_TRUE(catcher.urls.isEmpty());
    QFile f(home() + "/readme.htm");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
    f.close();
    QTest::keyClick(main.get(), Qt::Key_F1);
    QDesktopServices::unsetUrlHandler("file");
    // The program's own help window shows it; no browser is needed.
    EXPECT_TRUE(catcher.urls.isEmpty());
    EXPECT_TRUE(helpWindow()->isVisible());
    EXPECT_EQ(helpWindow()->currentTopic(), QString("readme.htm"));
    helpWindow()->hide();
}

// FormMode is hb while the dialog is open and cleared afterwards; a successful change updates G,
// the status pane and the timer, and a cancelled change keeps the operator.
TEST_F(MainWindow, OperatorChangeReplacesTheSessionsOperator) {
    makeOperator("张三", makeRole("r"), "z3");
    onDialog = [&](QDialog* d) {
        auto* login = qobject_cast<TF_Login*>(d);
        EXPECT_TRUE(login);
        if (!login) return int(QDialog::Rejected);
        EXPECT_EQ(G.FormMode, QString("hb"));
        login->comAdmin->setCurrentIndex(login->comAdmin->findText("张三"));
        login->tpwd->setText("z3");
        login->btnOKClick();
        return login->result();
    };
    main->btn_LoginClick();
    EXPECT_TRUE(G.FormMode.isEmpty());
    EXPECT_EQ(G.CurrentAdmin, QString("张三"));
    EXPECT_EQ(main->RzStatusPane_Admin->text(), QString("操作员：张三"));
    EXPECT_TRUE(main->Timer1->isActive());

    // A cancelled change keeps him.
    onDialog = [&](QDialog* d) {
        qobject_cast<TF_Login*>(d)->btnCancelClick();
        return d->result();
    };
    main->btn_LoginClick();
    EXPECT_EQ(G.CurrentAdmin, QString("张三"));
    EXPECT_EQ(G.LoginAccepted, QString("1"));
}

// A cancelled first login leaves the window hidden with no message and no log row. A second main
// form whose login is confirmed is shown, logs the login and carries the title suffix.
TEST_F(MainWindow, StartSessionShowsTheWindowOnlyAfterALogin) {
    G.CurrentAdmin.clear();
    G.LoggedIn.clear();
    const int logs = count("jxc_log");
    onDialog = [&](QDialog* d) {
        qobject_cast<TF_Login*>(d)->btnCancelClick();
        return d->result();
    };
    main->startSession();  // the first login cancelled: the program ends without asking
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_EQ(count("jxc_log"), logs);

    // A new form is used because the first session has ended.
    auto second = std::make_unique<TF_MainForm>();
    setMainForm(second.get());
    onDialog = [&](QDialog* d) {
        qobject_cast<TF_Login*>(d)->btnOKClick();
        return d->result();
    };
    second->startSession();
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(G.CurrentAdmin, QString("admin"));
    EXPECT_EQ(value("select log_note from jxc_log order by id desc limit 1"), QString("登录系统"));
    EXPECT_TRUE(second->windowTitle().endsWith("] 2014V2"));
    second->hide();
}

// Activation puts the company's short name from jxc_company in the caption and fills the help and
// account-set panes.
TEST_F(MainWindow, ActivationSetsCaptionAndHelpPane) {
    execSql("update jxc_company set c_jc='测试商行'");
    main->FormActivate();
    EXPECT_EQ(main->windowTitle(), QString("Velmar通用进销存管理系统 [测试商行] 2014V2"));
    EXPECT_TRUE(main->RzStatusPane_Help->text().startsWith("按F1键查看帮助文档  "));
    EXPECT_TRUE(main->RzStatusPane_Help->text().endsWith("        专注完美 近乎苛求"));
    EXPECT_EQ(main->RzStatusPane_Rj->text(), QString("当前帐套:默认帐套"));
}

// Every entry without an open function shows a TF_Placeholder under its caption, and the
// placeholder's message names that caption.
TEST_F(MainWindow, UnbuiltWindowsShowThePlaceholder) {
    for (const MainWindowEntry& e : mainWindowEntries()) {
        if (e.open) continue;
        opened.clear();
        openMainWindowEntry(e.key);
        ASSERT_EQ(opened, QStringList{e.caption});
        EXPECT_EQ(openedClasses.last(), QString("TF_Placeholder"));
        EXPECT_TRUE(form<TF_Placeholder>()->lMsg->text().contains(e.caption));
    }
}

// Every window opens at one place, the same each time: centred on the main window, or, where it is
// larger than the screen, at the screen's edge. A window opened from a window while there is no main
// window is centred on its opener.
TEST_F(MainWindow, EveryWindowOpensCentredOnTheMainWindowEachTime) {
    // The main window is kept no larger than the available area so that its centre lies on the
    // screen.
    const QRect area = main->screen()->availableGeometry();
    main->resize(qMin(area.width(), 700), qMin(area.height(), 500));
    // Off the screen's centre, so that a window centred on the screen would not pass.
    main->move(area.topLeft() + QPoint(20, 10));
    main->show();
    const QPoint centre = main->frameGeometry().center();
    QHash<QString, QPoint> first;
    onDialog = [&](QDialog* d) {
        const QRect r = d->frameGeometry();
        const QString name = d->metaObject()->className() + QString(" ") + d->windowTitle();
        // Centred on the main window, moved back onto the screen where it would stick out, at the
        // screen's top left where it is larger than the screen.
        const auto along = [](int centre, int size, int lo, int hi) {
            // Worked example: centre 370, size 200, range 0 to 1919 gives 370-100=270, inside the
            // allowed 0 to 1720, so 270; a size of 2000 exceeds 1920, so the result is 0.
            return size > hi - lo + 1 ? lo : qBound(lo, centre - size / 2, hi + 1 - size);
        };
        // A tolerance of one pixel allows for integer rounding when a size is halved.
        EXPECT_LE(std::abs(r.left() - along(centre.x(), r.width(), area.left(), area.right())), 1) << name.toStdString();
        EXPECT_LE(std::abs(r.top() - along(centre.y(), r.height(), area.top(), area.bottom())), 1) << name.toStdString();
        // The same class and title must open at the same top-left on the second round.
        if (first.contains(name)) EXPECT_EQ(r.topLeft(), first.value(name)) << name.toStdString();
        else first.insert(name, r.topLeft());
        d->reject();
        return int(QDialog::Rejected);
    };
    for (int round = 0; round < 2; ++round)
        for (const MainPanel& p : mainPanels())
            for (const MainControl& c : p.entries) button(c.control)->click();
    // At least 20 distinct windows must have been placed.
    EXPECT_GE(first.size(), 20);

    // No main window: the child is centred on the window that opened it, wherever that stands.
    setMainForm(nullptr);
    QDialog outer, inner;
    outer.resize(600, 400);
    outer.move(area.topLeft() + QPoint(10, 20));
    inner.resize(200, 100);
    QPoint innerCentre, outerCentre;
    onDialog = [&](QDialog* d) {
        if (d == &outer) {
            // The outer dialog is moved after it has opened, so the inner one must follow its
            // current position and not where it first appeared.
            outer.move(area.topLeft() + QPoint(10, 20));  // where the operator dragged it
            outerCentre = outer.frameGeometry().center();
            showForm(&inner);
        } else {
            innerCentre = d->frameGeometry().center();
        }
        return int(QDialog::Rejected);
    };
    showForm(&outer);
    // The centres may differ by up to two pixels in total to allow for rounding on each axis.
    EXPECT_LE((innerCentre - outerCentre).manhattanLength(), 2);
}

}  // namespace

#include "mainform_test.moc"
