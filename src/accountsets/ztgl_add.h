#pragma once
#include "core/uikit.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// New account set: a directory row and its database file, a copy of the default account set's file.
class TF_Ztgl_Add : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Ztgl_Add(QWidget* parent = nullptr);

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
