#include "core/uikit.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <QKeyEvent>
#include <QPushButton>

KeyedDialog::KeyedDialog(QWidget* parent) : QDialog(parent) {}

void KeyedDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5 && e->modifiers() == Qt::NoModifier) {
        f5Pressed();
        return;
    }
    QDialog::keyPressEvent(e);
}

QPushButton* namedButton(QWidget* parent, const QString& name, const QString& text, int minWidth) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (minWidth > 0) b->setMinimumWidth(minWidth);
    return b;
}

QPushButton* namedButton(QWidget* parent, const QString& name, const QString& text, QStyle::StandardPixmap icon,
                         int minWidth) {
    QPushButton* b = namedButton(parent, name, text, minWidth);
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

void refuseSearchCharacters(QLineEdit* edit) {
    // ! " # $ % & ' (codes 33 to 39), the comma, the question mark and the at sign
    static const QRegularExpression allowed(QStringLiteral("[^!-',?@]*"));
    edit->setValidator(new QRegularExpressionValidator(allowed, edit));
}
