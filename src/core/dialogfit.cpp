#include "core/dialogfit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>

QMessageBox* makeInfoBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent);
    box->addButton(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    fitBoxTitle(box);
    return box;
}

void fitBoxTitle(QMessageBox* box) {
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid) return;
    // The title bar also holds the window manager's icon and buttons.
    const int need = box->fontMetrics().horizontalAdvance(box->windowTitle()) + 180;
    grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void fitComboTexts(QWidget* dialog) {
    for (QComboBox* c : dialog->findChildren<QComboBox*>()) c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    dialog->adjustSize();
}
