#include "mainwindow/mainform.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TF_MainForm* F_MainForm = nullptr;

TF_MainForm::TF_MainForm(QWidget* parent) : QMainWindow(parent) {
    F_MainForm = this;
    setObjectName(QStringLiteral("F_MainForm"));
    setWindowTitle(QStringLiteral("Velmar通用进销存管理系统"));
    resize(1280, 720);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlCenter"));
    auto* lay = new QVBoxLayout(central);
    auto* welcome = new QLabel(QStringLiteral("欢迎使用Velmar通用进销存管理系统"), central);
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setStyleSheet(QStringLiteral("font-size: 24px; color: #1f4e79;"));
    lay->addWidget(welcome);
    setCentralWidget(central);

    lblAccountSet = new QLabel(this);
    lblAccountSet->setObjectName(QStringLiteral("lblAccountSet"));
    lblOperator = new QLabel(this);
    lblOperator->setObjectName(QStringLiteral("lblOperator"));
    lblClock = new QLabel(this);
    lblClock->setObjectName(QStringLiteral("lblClock"));
    statusBar()->addWidget(lblAccountSet, 1);
    statusBar()->addWidget(lblOperator, 1);
    statusBar()->addPermanentWidget(lblClock);
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, [this] { lblClock->setText(dateTimeText(AppClock::now())); });
    clock->start(1000);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, &TF_MainForm::Timer1Timer);
    backupTimer = new QTimer(this);
    backupTimer->setObjectName(QStringLiteral("backupTimer"));
    connect(backupTimer, &QTimer::timeout, this, &TF_MainForm::backupTimerTimer);
}

void TF_MainForm::startSession() {
    // The built-in operator of a new account set, until the login window takes over.
    G.CurrentAdmin = QStringLiteral("admin");
    G.CurrentRoleSn = QStringLiteral("100001");
    G.CurrentZtDbName = QStringLiteral("jxc.mdb");
    G.CurrentZtName = QStringLiteral("默认帐套");
    G.LoggedIn = QStringLiteral("1");
    G.LoginAccepted = QStringLiteral("1");
    guarded([] { writeLog(QStringLiteral("登录系统")); });
    Timer1->start();
    show();
    activateForm(this);
}

void TF_MainForm::FormActivate() {
    if (m_activating) return;
    m_activating = true;
    struct Reset { bool& f; ~Reset() { f = false; } } reset{m_activating};
    loadSystemParams();
    setWindowTitle(QStringLiteral("Velmar通用进销存管理系统 [") + G.setting(QStringLiteral("c_jc")) +
                   QStringLiteral("] 2014V2"));
    lblAccountSet->setText(QStringLiteral("当前帐套：") + G.CurrentZtName);
    lblOperator->setText(QStringLiteral("操作员：") + G.CurrentAdmin);
    if (G.setting(QStringLiteral("back_auto")) == QLatin1String("1") && G.back_sj > 0) {
        const int interval = G.back_sj * 3600000;
        if (!backupTimer->isActive() || backupTimer->interval() != interval) backupTimer->start(interval);
    } else {
        backupTimer->stop();
    }
}

void TF_MainForm::Timer1Timer() { Timer1->stop(); }

void TF_MainForm::backupTimerTimer() {}

void TF_MainForm::terminateWithoutConfirm() {
    m_closeConfirmed = true;
    close();
    QApplication::quit();
}

bool confirmExit() {
    if (!msgConfirm(QStringLiteral("是否要退出系统？"))) return false;
    guarded([] { writeLog(QStringLiteral("退出系统")); });
    return true;
}

void TF_MainForm::closeEvent(QCloseEvent* e) {
    if (!m_closeConfirmed && !confirmExit()) {
        e->ignore();
        return;
    }
    m_closeConfirmed = true;
    e->accept();
    QApplication::quit();
}

void TF_MainForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TF_MainForm::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && QApplication::activeModalWidget() == nullptr &&
        G.LoggedIn == QLatin1String("1"))
        guarded([this] { FormActivate(); });
}
