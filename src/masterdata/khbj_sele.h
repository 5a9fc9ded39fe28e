#pragma once
// "添加报价" / "修改报价": one quotation of the customer in PassKhSn for the goods in PassGoodsSn;
// FormMode "add" or "modi" (then the current row of Q_Khbj is the one changed).
#include "core/uikit.h"

class QLabel;
class QLineEdit;

class TF_Khbj_Sele : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Khbj_Sele(QWidget* parent = nullptr);

    QLabel *lbSn, *lbName, *lbGg, *lbDw, *lbSccs, *lbColor, *lbKc, *lbBz;
    QLineEdit* tbj;
    QLineEdit* tnote;
    QPushButton *btnOK, *btnExit;

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();

protected:
};
