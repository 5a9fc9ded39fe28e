/*
 * Keeps a window's key bindings in the order added and dispatches a key to them newest first. on
 * wraps a void handler so it always takes the key; onWhen's handler may decline and pass the key
 * to older bindings. keyTable finds or creates the single table, a direct child named keyTable, so
 * it is deleted with its window.
 */
#include "core/keytable.h"

#include "core/forms.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

KeyTable::KeyTable(QWidget* window) : QObject(window) { setObjectName(QStringLiteral("keyTable")); }

KeyTable& KeyTable::on(int key, const QString& does, std::function<void()> run) {
    m_bindings.append({key, does,
                       [run = std::move(run)] {
                           run();
                           return true;
                       },
                       true});
    return *this;
}

KeyTable& KeyTable::onWhen(int key, const QString& does, std::function<bool()> run) {
    m_bindings.append({key, does, std::move(run), false});
    return *this;
}

KeyTable& KeyTable::replace(int key, const QString& does, std::function<bool()> run) {
    remove(key);
    return onWhen(key, does, std::move(run));
}

KeyTable& KeyTable::remove(int key) {
    // Drops every binding of the key, the base window's included.
    m_bindings.removeIf([key](const KeyBinding& b) { return b.key == key; });
    return *this;
}

bool KeyTable::dispatch(int key) const {
    // Enter on the keypad is the same key as Return.
    const int k = key == Qt::Key_Enter ? int(Qt::Key_Return) : key;
    // The latest first: a derived window's keys refine those its base class added.
    // A handler that fails has taken the key (its message is shown, its work rolled back).
    for (auto it = m_bindings.crbegin(); it != m_bindings.crend(); ++it) {
        if (it->key != k) continue;
        bool taken = true;
        // A false return goes on to the older binding: a derived onWhen for F5 returning false
        // lets the base's F5 run.
        if (!guarded([&] { taken = it->run(); }) || taken) return true;
    }
    return false;
}

bool KeyTable::dispatch(QKeyEvent* e) const {
    // Only bare keys and keypad keys, so Shift+F5 reaches no binding.
    if (e->modifiers() != Qt::NoModifier && e->modifiers() != Qt::KeypadModifier) return false;
    return dispatch(e->key());
}

KeyTable* keyTable(QWidget* window) {
    // Direct children only, so the table of a child dialog, one level further down, is never taken
    // for this window's.
    if (auto* t = window->findChild<KeyTable*>(QStringLiteral("keyTable"), Qt::FindDirectChildrenOnly)) return t;
    return new KeyTable(window);
}

const KeyTable* findKeyTable(const QWidget* window) {
    return window->findChild<const KeyTable*>(QStringLiteral("keyTable"), Qt::FindDirectChildrenOnly);
}

QString keyName(int key) {
    switch (key) {
    case Qt::Key_Escape: return QStringLiteral("Esc");
    case Qt::Key_Return: return QStringLiteral("回车");
    default: return QKeySequence(key).toString(QKeySequence::NativeText);
    }
}
