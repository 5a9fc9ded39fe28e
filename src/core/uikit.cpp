/*
 * Builds the pieces most windows share: dialogs that send key presses through their key table,
 * buttons found by object name, the product picture, a validator for search boxes, and the button
 * and filter rows that open a list window.
 */
#include "core/uikit.h"

#include "core/keytable.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

KeyedDialog::KeyedDialog(QWidget* parent) : QDialog(parent) {
    // Registered in the base constructor, before any subclass constructor adds its own keys to the
    // same table.
    keyTable(this)->on(Qt::Key_Escape, QStringLiteral("关闭窗口"), [this] { reject(); });
}

void KeyedDialog::keyPressEvent(QKeyEvent* e) {
    // Keys that the table handles stop here; any other key goes on to QDialog's own handling.
    if (keyTable(this)->dispatch(e)) return;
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
    // The icon comes from the parent's style, so this overload needs a non-null parent.
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

QPixmap brandPicture(const QSize& size, int top, int titlePixels, const QStringList& lines, int linePixels) {
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x3a, 0x8f, 0xc8));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(titlePixels);
    f.setBold(true);
    p.setFont(f);
    // The title band is one and a half title sizes high: titlePixels 24 gives 36 pixels. Each line
    // below it gets a band twice linePixels high, and the first band starts half a line under the
    // title.
    const int titleHeight = titlePixels * 3 / 2;
    p.drawText(QRect(0, top, size.width(), titleHeight), Qt::AlignCenter, QStringLiteral("Velmar通用进销存管理系统"));
    f.setPixelSize(linePixels);
    f.setBold(false);
    p.setFont(f);
    int y = top + titleHeight + linePixels / 2;
    for (const QString& line : lines) {
        p.drawText(QRect(0, y, size.width(), linePixels * 2), Qt::AlignCenter, line);
        y += linePixels * 2;
    }
    return pm;
}

void refuseSearchCharacters(QLineEdit* edit) {
    // ! " # $ % & ' (codes 33 to 39), the comma, the question mark and the at sign
    static const QRegularExpression allowed(QStringLiteral("[^!-',?@]*"));
    edit->setValidator(new QRegularExpressionValidator(allowed, edit));
}

ButtonAndFilterRows makeButtonAndFilterRows(QDialog* window) {
    ButtonAndFilterRows r;
    // The vertical layout is set on the window, and the row of buttons is added to it first; the
    // filter bar is not added, so the caller places it.
    r.main = new QVBoxLayout(window);
    r.main->setContentsMargins(6, 6, 6, 6);
    r.buttons = new QHBoxLayout;
    r.buttons->setSpacing(4);
    r.main->addLayout(r.buttons);
    r.bar = new QFrame(window);
    r.bar->setObjectName(QStringLiteral("RzPanel_Filter"));
    r.bar->setFrameShape(QFrame::StyledPanel);
    r.filter = new QHBoxLayout(r.bar);
    r.filter->setContentsMargins(6, 4, 6, 4);
    return r;
}
