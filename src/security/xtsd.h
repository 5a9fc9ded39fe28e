#pragma once
#include "security/dialogkit.h"

// The screen lock (F2 in the main window): it closes only when the operator's password is typed.
class TF_Xtsd : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Xtsd(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* lAdmin;
    QLineEdit* tpwd;
    QPushButton* btnOK;

    bool isUnlocked() const { return m_unlocked; }

public Q_SLOTS:
    void reject() override {}  // neither Esc nor anything else unlocks
    void FormActivate();
    void btnOKClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool m_unlocked = false;
};
