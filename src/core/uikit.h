#pragma once
// Small widget builders every window uses.
#include <QDialog>
#include <QString>
#include <QStyle>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QWidget;

// A dialog whose F5 runs f5Pressed() (save or confirm) and whose Esc closes it.
class KeyedDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeyedDialog(QWidget* parent = nullptr);

protected:
    virtual void f5Pressed() {}
    void keyPressEvent(QKeyEvent* e) override;
};

// A push button with the object name its handlers and the tests find it by. It is never an
// auto-default button, so Enter in an edit does not press it. minWidth 0 leaves the width to the text.
QPushButton* namedButton(QWidget* parent, const QString& name, const QString& text, int minWidth = 0);
QPushButton* namedButton(QWidget* parent, const QString& name, const QString& text, QStyle::StandardPixmap icon,
                         int minWidth = 0);

// The characters the search and short-code boxes swallow: ! " # $ % & ' , ? @
void refuseSearchCharacters(QLineEdit* edit);
