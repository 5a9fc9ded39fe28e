#include "core/uikit.h"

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
