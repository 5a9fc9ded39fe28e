#pragma once
#include "core/uikit.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// Modify the name and remark of the directory's current row (QueryXtzt).
class TF_Ztgl_Modi : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Ztgl_Modi(QWidget* parent = nullptr);

    QLineEdit* tname;
    QLineEdit* tnote;
    QPushButton* btnOK;
    QPushButton* btnCancel;

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();
    void btnCancelClick();

protected:
};
