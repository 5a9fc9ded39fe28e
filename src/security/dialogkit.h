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
