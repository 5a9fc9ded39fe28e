#pragma once
// A window's keys in one table: each key, what it does in words, and its handler. The window's key
// handling reads this table, and the manual's key page is written from the same tables, so the page
// cannot say other than what the keys do.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QWidget;

struct KeyBinding {
    int key;                    // Qt::Key_F5, Qt::Key_Escape, …
    QString does;               // "保存单据" — what the manual says of it (empty: not listed)
    std::function<bool()> run;  // false: not this time (a condition failed); the key goes on
    bool always = false;        // takes the key whatever the state (the bindings before it never run)
};

class KeyTable : public QObject {
    Q_OBJECT
public:
    explicit KeyTable(QWidget* window);
    // A key that is always taken.
    KeyTable& on(int key, const QString& does, std::function<void()> run);
    // A key taken only when `run` says so (returns true); otherwise the key's earlier bindings run.
    KeyTable& onWhen(int key, const QString& does, std::function<bool()> run);
    // The key's earlier bindings (a base window's) dropped first: `run` alone decides.
    KeyTable& replace(int key, const QString& does, std::function<bool()> run);
    // The key does nothing here.
    KeyTable& remove(int key);
    // Runs the key's bindings, the latest added first (a derived window's before its base's), until one
    // takes it. Keys with Ctrl/Alt/Shift are not taken.
    bool dispatch(QKeyEvent* e) const;
    bool dispatch(int key) const;
    const QList<KeyBinding>& bindings() const { return m_bindings; }

private:
    QList<KeyBinding> m_bindings;
};

// The window's table, made on first use (a child of the window named "keyTable").
KeyTable* keyTable(QWidget* window);
// The table of a window when it has one.
const KeyTable* findKeyTable(const QWidget* window);
// The name of a key as the manual writes it ("F5", "Esc", "回车").
QString keyName(int key);
