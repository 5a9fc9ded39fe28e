#pragma once
// What the program asks of the desktop: Qt's own texts in Chinese, opening a file or web address with
// the desktop's handler (one seam tests replace), and the help page on F1 from every window.
#include <QString>
#include <QUrl>
#include <functional>

class QApplication;
class QMessageBox;
class QWidget;

// Loads Qt's Chinese translation (standard buttons, file and print dialogs, edit menus) and makes
// Chinese the default locale. Returns whether a translation file was found and installed.
bool installChineseTranslations(QApplication& app);

// The product's web page.
QString productWebAddress();

// Opens a URL with the desktop's handler; tests install their own opener (nullptr: the desktop's).
using DesktopOpener = std::function<bool(const QUrl&)>;
void setDesktopOpener(DesktopOpener opener);
bool openOnDesktop(const QUrl& url);

// The manual: readme.htm of the program folder (its contents page) and the pages of help/. showHelp
// opens a topic ("help/cgjh.htm#save", relative to the program folder; empty: the contents page) in
// the program's own help window, which needs no browser; its "在浏览器中打开" hands the page to the
// desktop. Tests install a hook that gets the topic instead. A missing readme.htm is reported.
using HelpWindowHook = std::function<void(const QString& topic)>;
void setHelpWindowHook(HelpWindowHook hook);
void showHelp(const QString& topic = QString());
// F1 anywhere in the application opens the chapter of the window it was pressed in (a window's own
// F1 handling goes first).
void installHelpKey(QApplication& app);

// The question box of msgConfirm/msgYesNoCancel with the program's Chinese button texts; 是 is the
// default button unless `defaultNo`.
QMessageBox* makeQuestionBox(QWidget* parent, const QString& title, const QString& text, bool withCancel,
                             bool defaultNo = false);
