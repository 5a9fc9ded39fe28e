#pragma once
#include "security/dialogkit.h"

class QComboBox;
class QGroupBox;

// The fields the operator add and modify dialogs share.
class AdminEditor : public KeyedDialog {
    Q_OBJECT
public:
    explicit AdminEditor(QWidget* parent = nullptr);

    QGroupBox* grpInfo;
    QLineEdit* tname;
    QComboBox* comRole;
    QLineEdit* tpwd;
    QLineEdit* tpwd1;
    QLineEdit* tzreoje;  // largest rounding-off amount, kept hidden
    QPushButton* btnOK;
    QPushButton* btnCancel;

public Q_SLOTS:
    virtual void btnOKClick() = 0;

protected:
    void fillRoles();
    // The checks both dialogs make; `exceptId` is the row being modified ("" when adding).
    // Returns the name in its stored form, or "" after a refusal was shown.
    QString checkedName(const QString& exceptId);
    QString selectedRole() const;
    double zreoje() const;
};
