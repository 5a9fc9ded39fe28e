#include "core/popupkeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QEvent>
#include <QKeyEvent>

namespace {

class PopupKeyGuard : public QObject {
public:
    using QObject::QObject;

    // The style draws a combo's list as wide as the combo: an entry longer than that is cut.
    static void widen(QWidget* container) {
        auto* combo = qobject_cast<QComboBox*>(container->parentWidget());
        if (!combo || combo->count() == 0) return;
        QAbstractItemView* v = combo->view();
        int need = v->sizeHintForColumn(0) + 2 * v->frameWidth() + container->width() - v->width() + 8;
        if (v->verticalScrollBar() && v->verticalScrollBar()->isVisible()) need += v->verticalScrollBar()->width();
        if (need > container->width()) container->resize(need, container->height());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // An accepted shortcut override hands the key to the focused widget as a plain key press:
        // the open list gets it, and a window's shortcut does not run.
        if (e->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()) e->accept();
        if (e->type() == QEvent::Show && watched->inherits("QComboBoxPrivateContainer")) widen(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, e);
    }
};

}  // namespace

void installPopupKeyGuard(QApplication& app) {
    static PopupKeyGuard* guard = nullptr;
    if (guard) return;
    guard = new PopupKeyGuard(&app);
    app.installEventFilter(guard);
}
