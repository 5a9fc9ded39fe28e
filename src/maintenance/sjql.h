#pragma once
#include "core/uikit.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

// "软件数据清理(系统初始化)": first the way (by hand or with the guide), then what to keep.
class TF_Sjql : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Sjql(QWidget* parent = nullptr);
    QGroupBox* pnlSele1;
    QRadioButton* rSele11;
    QRadioButton* rSele12;
    QPushButton* btnOK1;
    QPushButton* btnExit1;
    QGroupBox* pnlSele2;
    QRadioButton* rSele21;
    QRadioButton* rSele23;
    QPushButton* btnOK2;
    QPushButton* btnExit2;

public Q_SLOTS:
    void FormActivate();
    void btnOK1Click();
    void btnOK2Click();

protected:
    void f5Pressed();
};
