#pragma once
#include "core/uikit.h"

#include <QDialog>

class QLineEdit;

// "客户类型修改": renames the current level of the level window.
class TF_Khgl_Type_Sele : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Khgl_Type_Sele(QWidget* parent = nullptr);

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();
    void btnCancelClick();

protected:

private:
    QLineEdit* tname = nullptr;
    QString m_sn;
};
