#pragma once
#include "maintenance/company.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// "使用向导": five steps for a new user: the choice, company data, clearing, settings, backup.
class TF_Guide : public QDialog {
    Q_OBJECT
public:
    explicit TF_Guide(QWidget* parent = nullptr);
    QStackedWidget* pnlSteps;
    // Step 1
    QRadioButton* rStart1;  // "我要使用软件自带的数据来熟悉它的功能"
    QRadioButton* rStart2;  // "我要正式使用本系统，并进行系统初始化"
    QPushButton* btnNext1;
    // Step 2
    CompanyEdits company;  // tname, tjc, ttele, taddress
    QPushButton* btnPrior2;
    QPushButton* btnNext2;
    // Step 3
    QRadioButton* rClear1;  // everything
    QRadioButton* rClear2;  // keep goods and operators
    QRadioButton* rClear3;  // keep partners and operators
    QRadioButton* rClear4;  // nothing
    QPushButton* btnPrior3;
    QPushButton* btnNext3;
    // Step 4
    QPushButton* btnAdmin;
    QPushButton* btnGhs;
    QPushButton* btnKh;
    QPushButton* btnGoods;
    QPushButton* btnXtcs;
    QPushButton* btnPrior4;
    QPushButton* btnNext4;
    // Step 5
    QPushButton* btnBackup;
    QPushButton* btnFinish;
    QPushButton* btnPrior5;
    QPushButton* btnCancel;

    int step() const;  // 1..5

public Q_SLOTS:
    void FormActivate();
    void showStep(int step);
    void rStartClick();
    void btnNext1Click();
    void btnNext2Click();
    void btnNext3Click();
    void btnAdminClick();
    void btnGhsClick();
    void btnKhClick();
    void btnGoodsClick();
    void btnXtcsClick();
    void btnBackupClick();
};
