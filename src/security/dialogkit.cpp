/*
 * Two widget helpers the operator and role dialogs share: a validator that refuses a fixed set of
 * characters, and a named line edit that can be length-limited and masked.
 */
#include "security/dialogkit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

QValidator* refusedCharsValidator(QObject* parent) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^!\"#$%&',?@]*")), parent);
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength, bool password) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A maxLength of 0 or less keeps QLineEdit's default limit.
    if (maxLength > 0) e->setMaxLength(maxLength);
    if (password) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // shown as "*"
    }
    return e;
}
