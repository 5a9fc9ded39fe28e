#include "core/dialogfit.h"

#include <QComboBox>
#include <QEvent>
#include <QTimer>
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

namespace {

void fitNow(QWidget* dialog) {
    for (QComboBox* c : dialog->findChildren<QComboBox*>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        c->setMinimumWidth(c->sizeHint().width());  // the layout may not give a wider hint its room
    }
    dialog->adjustSize();
}

// Qt's dialogs fill some boxes only when they are shown (the print dialog's printers): fitted again then.
class FitOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, w, [w] { fitNow(w); });
        }
        return QObject::eventFilter(watched, e);
    }
};

}  // namespace

void fitComboTexts(QWidget* dialog) {
    fitNow(dialog);
    dialog->installEventFilter(new FitOnShow(dialog));
}
