#include "core/popupkeys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

namespace {

class PopupKeyGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // An accepted shortcut override hands the key to the focused widget as a plain key press:
        // the open list gets it, and a window's shortcut does not run.
        if (e->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()) e->accept();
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
