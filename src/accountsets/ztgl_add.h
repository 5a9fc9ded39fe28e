#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// New account set: a directory row and its database file, a copy of the default account set's file.
class TF_Ztgl_Add : public QDialog {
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
    void keyPressEvent(QKeyEvent* e) override;
};
