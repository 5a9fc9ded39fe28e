#pragma once
#include <QDialog>
#include <QHash>
#include <functional>

// Windows are created on first use, kept, and shown modally through showForm. FormActivate runs each
// time a window is shown and each time a modal child opened through showForm returns to it.
int showForm(QDialog* window);
// Where showForm opens a window, the same place each time: centred on the main window (else on its
// parent or the window that opened it, else on the screen), kept on the screen. A window left where
// the window manager puts it would cascade, and a click meant for a row would land on its neighbour.
void placeForm(QDialog* window);

// The registry of kept windows, keyed by class.
QDialog* registeredForm(const QMetaObject* type);
void registerForm(const QMetaObject* type, QDialog* window);
void destroyForms();  // at exit (and between tests)

template <class T>
T* form() {
    if (auto* w = registeredForm(&T::staticMetaObject)) return static_cast<T*>(w);
    auto* w = new T(nullptr);
    registerForm(&T::staticMetaObject, w);
    return w;
}

template <class T>
int showForm() { return showForm(form<T>()); }

// Shows a child window from a window's handler with `inChild` set meanwhile and restored however it
// ends: the window's FormActivate, run again when the child returns, tells a return from an opening.
int showChildForm(QDialog* child, bool& inChild);

// The window under every modal window (the main window); it gets FormActivate when the last one closes.
void setMainForm(QWidget* main);
QWidget* mainForm();
// The windows currently shown through showForm, innermost last.
QList<QDialog*> activeForms();

// Tests replace exec(): the hook gets the window after its FormActivate and returns the result code.
using ShowFormHook = std::function<int(QDialog*)>;
void setShowFormHook(ShowFormHook hook);

// Calls FormActivate on the widget when it has one.
void activateForm(QObject* window);

// Runs one handler body: a database or other error ends it, its transaction rolled back by then,
// and the engine's message is shown in "系统提示". Returns false when the body failed.
bool guarded(const std::function<void()>& body);
