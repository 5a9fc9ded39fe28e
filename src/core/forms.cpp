/*
 * Keeps windows in a registry with one window per class, and keeps a stack of the windows shown
 * right now. Before a window is shown it is centred on an anchor window, and FormActivate runs on
 * it as it opens and on whatever lies beneath it once it closes. showForm pushes the window,
 * activates it under guarded, places it and runs exec or the test hook. It then pops the window
 * and activates the new top of the stack, or the main window. guarded wraps each handler body so
 * that errors become messages instead of escaping, and while logged in it refreshes shared
 * settings once per outermost call.
 */
#include "core/forms.h"
#include "core/appglobals.h"
#include "core/workstations.h"
#include "core/dbmessages.h"
#include "core/prompts.h"

#include <QCoreApplication>

#include "core/dberror.h"
#include "core/prompts.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {

// These are function-local statics, built on first use, so static initialisation order across
// files does not matter. A QPointer entry turns null when its window is deleted.
QHash<const QMetaObject*, QPointer<QDialog>>& registry() {
    static QHash<const QMetaObject*, QPointer<QDialog>> r;
    return r;
}
QList<QPointer<QDialog>>& stack() {
    static QList<QPointer<QDialog>> s;
    return s;
}
ShowFormHook& hook() {
    static ShowFormHook h;
    return h;
}
QPointer<QWidget>& mainWidget() {
    static QPointer<QWidget> w;
    return w;
}

// The window a window is centred on: the main window once it is shown, else the window's parent, else
// the window that opened it; none: the screen.
QWidget* anchorOf(QDialog* window) {
    if (QWidget* main = mainWidget().data(); main && main != window && main->isVisible()) return main;
    if (QWidget* parent = window->parentWidget()) return parent->window();
    // Walks from the innermost shown window outward, skipping entries whose window was deleted and
    // the window itself.
    const auto& open = stack();
    for (qsizetype i = open.size() - 1; i >= 0; --i)
        if (open.at(i) && open.at(i) != window) return open.at(i).data();
    return nullptr;
}

}  // namespace

void placeForm(QDialog* window) {
    if (!window->isWindow()) return;
    if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    QWidget* anchor = anchorOf(window);
    const QScreen* screen = anchor ? anchor->screen() : window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QPoint centre = anchor ? anchor->frameGeometry().center() : area.center();
    const QSize size = window->frameGeometry().size();
    QPoint at(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
    // Wholly on the screen where it fits; else its title bar stays reachable.
    if (area.isValid()) {
        // Example: an area 1920 wide, a window 600 wide and a centre at x 1900 give at.x 1600,
        // clamped to 1920 − 600 = 1320. A window wider than the area keeps its left edge at
        // area.left(), because qMax wins.
        at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - size.width())));
        at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - size.height())));
    }
    window->move(at);
}

void activateForm(QObject* window) {
    if (!window) return;
    if (window->metaObject()->indexOfMethod("FormActivate()") >= 0)
        QMetaObject::invokeMethod(window, "FormActivate", Qt::DirectConnection);
}

int showForm(QDialog* window) {
    if (!window) return QDialog::Rejected;
    // Pushed before FormActivate runs, so activeForms already lists the window while it activates.
    stack().append(window);
    int result = QDialog::Rejected;
    guarded([&] { activateForm(window); });
    placeForm(window);
    result = hook() ? hook()(window) : window->exec();
    // Also drops entries whose windows were deleted meanwhile, so last() below is a live window
    // unless the stack is empty.
    stack().removeAll(window);
    stack().removeAll(nullptr);
    QObject* back = stack().isEmpty() ? static_cast<QObject*>(mainWidget().data()) : stack().last().data();
    guarded([&] { activateForm(back); });
    return result;
}

int showChildForm(QDialog* child, bool& inChild) {
    struct Restore {
        bool& flag;
        bool value;
        // The destructor restores the caller's earlier value, also when showForm throws.
        ~Restore() { flag = value; }
    } restore{inChild, inChild};
    inChild = true;
    return showForm(child);
}

QDialog* registeredForm(const QMetaObject* type) { return registry().value(type).data(); }

void registerForm(const QMetaObject* type, QDialog* window) { registry().insert(type, window); }

void destroyForms() {
    // Both lists are cleared before the copied pointers are deleted. Null entries cost nothing to
    // delete.
    auto all = registry().values();
    registry().clear();
    stack().clear();
    for (auto& w : all) delete w.data();
}

void setMainForm(QWidget* main) { mainWidget() = main; }
QWidget* mainForm() { return mainWidget().data(); }

QList<QDialog*> activeForms() {
    QList<QDialog*> out;
    for (auto& p : stack())
        if (p) out << p.data();
    return out;
}

void setShowFormHook(ShowFormHook h) { hook() = std::move(h); }

bool guarded(const std::function<void()>& body) {
    // An operation starts with the settings another workstation saved since the last one, and keeps
    // them to its end (the nested handlers it runs refresh nothing).
    static int depth = 0;
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } inside{++depth};
    if (depth == 1 && G.LoggedIn == QLatin1String("1")) {
        try {
            refreshSharedSettings();
        } catch (const DbError&) {  // a server that does not answer: the operation itself says so
        }
    }
    try {
        body();
        return true;
    } catch (const DbError& e) {
        msgInfo(operatorText(e));
        if (accountSetGone() &&
            msgConfirm(QStringLiteral("帐套文件已不存在，不能继续工作。\r\n\r\n是否关闭程序？请找回帐套文件后重新登录。")))
            QCoreApplication::quit();
    } catch (const std::exception& e) {
        msgInfo(QString::fromUtf8(e.what()));
    }
    return false;
}
