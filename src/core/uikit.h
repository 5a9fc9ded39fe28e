#pragma once
// Small widget builders every window uses.
#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QStyle>

class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QVBoxLayout;
class QPushButton;
class QWidget;

// A dialog whose keys come from its key table (core/keytable.h): Esc closes it, and each subclass adds
// its own (F5 to save or confirm, …) in its constructor.
class KeyedDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeyedDialog(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A push button with the object name its handlers and the tests find it by. It is never an
// auto-default button, so Enter in an edit does not press it. minWidth 0 leaves the width to the text.
QPushButton* namedButton(QWidget* parent, const QString& name, const QString& text, int minWidth = 0);
QPushButton* namedButton(QWidget* parent, const QString& name, const QString& text, QStyle::StandardPixmap icon,
                         int minWidth = 0);

// The product's picture (splash window, about box): the blue gradient, the product name in titlePixels
// from `top`, and the lines under it in linePixels.
QPixmap brandPicture(const QSize& size, int top, int titlePixels, const QStringList& lines, int linePixels);

// The top of a list window: a row of buttons over a framed filter bar ("RzPanel_Filter"); the caller
// adds the buttons, the filter controls and then the lists to `main`.
struct ButtonAndFilterRows {
    QVBoxLayout* main;
    QHBoxLayout* buttons;
    QFrame* bar;
    QHBoxLayout* filter;
};
ButtonAndFilterRows makeButtonAndFilterRows(QDialog* window);

// The characters the search and short-code boxes swallow: ! " # $ % & ' , ? @
void refuseSearchCharacters(QLineEdit* edit);
