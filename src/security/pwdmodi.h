/*
 * Declares the password-change dialog: FormActivate fills its fields and btnOKClick reads them.
 */
#pragma once
#include "security/dialogkit.h"

// The logged-in operator changes his own password.
class TF_PwdModi : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_PwdModi(QWidget* parent = nullptr);

    QLabel* aname;
    QLineEdit* tOldPwd;
    QLineEdit* tnewpwd;
    QLineEdit* tnewpwd2;
    QPushButton* btnOK;
    QPushButton* btnExit;

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();

protected:
};
