#pragma once
#include "security/rights.h"

#include <QList>
#include <QMainWindow>

class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;

// One picture button of a function panel: the control, its text, the window it opens and the
// rights it checks first (in order; the first missing one refuses).
struct MainControl {
    QString control;
    QString text;
    QString windowKey;
    QList<RightCheck> rights;
    QString glyph;
};

// A function panel: its caption, the control-name stem of its pictures ("Menu1" ... "Menu8"),
// its entries (the stock-query picture last, when the panel has one) and its shortcut column.
struct MainPanel {
    QString caption;
    QString stem;
    QList<MainControl> entries;
    QList<MainControl> shortcuts;
};
const QList<MainPanel>& mainPanels();

// The main window: the only window that stays open during work.
class TF_MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_MainForm(QWidget* parent = nullptr);
    ~TF_MainForm() override;

    // After start-up: the login window, then the main window. A cancelled first login ends the program.
    void startSession();
    // Ends the process without asking (a login that was cancelled).
    void terminateWithoutConfirm();

    // The login window writes the panes after a successful login.
    void showLoginPanes();

    // Top bar.
    QToolButton* btn_Bqjl;
    QToolButton* btn_Login;
    QToolButton* btn_ModiPwd;
    QToolButton* btn_Rjbz;
    QToolButton* btn_Tcxt;
    // Left column and the six panels.
    QList<QToolButton*> menuButtons;  // menu1_btn ... menu6_btn
    QStackedWidget* pnlPanels;
    // Status bar.
    QLabel* RzStatusPane_Rj;
    QLabel* RzStatusPane_Admin;
    QLabel* RzClockStatus;
    QLabel* RzStatusPane_Lock;
    QLabel* RzStatusPane_Ws;  // how many workstations are on the account set
    QLabel* RzStatusPane_Help;

    QTimer* Timer1;       // one-shot, 200 ms after a login
    QTimer* TimerBackUp;  // automatic backup
    QTimer*& backupTimer = TimerBackUp;
    QTimer* SessionTimer;  // says every 30 s that this workstation is still on the set

    int currentPanel() const;  // 1..6
    static QString webAddress();

public Q_SLOTS:
    void FormActivate();
    void Timer1Timer();
    void TimerBackUpTimer();
    void SessionTimerTimer();  // the session refreshed and the workstations counted

    void btn_BqjlClick();
    void btn_LoginClick();
    void btn_ModiPwdClick();
    void btn_RjbzClick();
    void btn_TcxtClick();
    void showPanel(int panel);  // 1..6, as menu1_btn ... menu6_btn do
    // A picture button of a panel (entry or shortcut) by its control name: rights, then the window.
    void openControl(const QString& control);

    void showHelpFile();  // F1
    // Maximized on first start, else as the operator left it (saved on close).
    void showWithSavedGeometry();
    void saveWindowGeometry();
    void lockScreen();    // F2

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* buildLeftColumn();
    QWidget* buildPanel(const MainPanel& panel, int index);
    void updateClock();

    bool m_closeConfirmed = false;
    bool m_activating = false;
};

extern TF_MainForm* F_MainForm;

// Exit step E: confirmation, log line, optional backup. True when the program may end.
bool confirmExit();
