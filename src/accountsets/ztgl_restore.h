#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Replaces the directory's current account set (QueryXtzt) by a chosen backup file.
class TF_Ztgl_Restore : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ztgl_Restore(QWidget* parent = nullptr);

    QLabel* lblName;
    QLabel* lblNote;
    QLineEdit* tPath;
    QPushButton* btnPath;
    QProgressBar* ProgressBar1;
    QPushButton* btnOK;
    QPushButton* btnExit;
    QString lastSafetyCopy() const { return m_safety; }

public Q_SLOTS:
    void FormActivate();
    void btnPathClick();
    void btnOKClick();
    void btnExitClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString m_safety;
};
