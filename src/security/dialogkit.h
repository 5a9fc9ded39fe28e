#pragma once
#include <QDialog>
#include <QString>

#include "core/uikit.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QValidator;

// Small pieces the operator and role windows share.

// Refuses at the keyboard the characters with codes 33 to 39, the comma, the question mark and the at sign.
QValidator* refusedCharsValidator(QObject* parent);

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength = 0, bool password = false);

// A dialog whose F5 runs `f5Pressed()` (save/confirm) and whose Esc closes it.
class KeyedDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeyedDialog(QWidget* parent = nullptr);

protected:
    virtual void f5Pressed() {}
    void keyPressEvent(QKeyEvent* e) override;
};
