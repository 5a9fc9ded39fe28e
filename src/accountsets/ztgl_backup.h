#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Copies the directory's current account set (QueryXtzt) to a backup file in a chosen folder.
class TF_Ztgl_BackUp : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ztgl_BackUp(QWidget* parent = nullptr);

    QLabel* lblName;
    QLabel* lblNote;
    QLineEdit* tPath;
    QPushButton* btnPath;
    QProgressBar* ProgressBar1;
    QPushButton* btnOK;
    QPushButton* btnExit;
    QString lastBackupFile() const { return m_lastFile; }

public Q_SLOTS:
    void FormActivate();
    void btnPathClick();
    void btnOKClick();
    void btnExitClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString m_lastFile;
};
