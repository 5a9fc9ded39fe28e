#pragma once
#include "core/uikit.h"
#include "maintenance/company.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// "系统设置": the company data and the settings an operator may change.
class TF_Xtcs : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Xtcs(QWidget* parent = nullptr);
    QTabWidget* PageControl1;
    CompanyEdits company;  // tname, tjc, ttele, taddress
    QComboBox* comXsjgts;
    QComboBox* comActivatets;
    QLineEdit* tCbjs;
    QLineEdit* tXsws;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    // The yes/no controls by object name (chkEmploy ... chkPyjm).
    QCheckBox* check(const QString& name) const;
    QRadioButton* radio(const QString& name) const;

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();

protected:
};
