#pragma once
#include <QMainWindow>

class QLabel;
class QTimer;

// The main window: the only window that stays open during work.
class TF_MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_MainForm(QWidget* parent = nullptr);

    // After start-up: log in (the built-in operator until the login window exists) and show the window.
    void startSession();
    // Ends the process without asking (a login that was cancelled).
    void terminateWithoutConfirm();

    QTimer* Timer1;        // one-shot, 200 ms after a login
    QTimer* backupTimer;   // automatic backup
    QLabel* lblAccountSet;
    QLabel* lblOperator;
    QLabel* lblClock;

public Q_SLOTS:
    void FormActivate();
    void Timer1Timer();
    void backupTimerTimer();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool m_closeConfirmed = false;
    bool m_activating = false;
};

extern TF_MainForm* F_MainForm;

// Exit step E: confirmation, log line, optional backup. True when the program may end.
bool confirmExit();
