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

// Opens a URL with the desktop's handler; tests install their own opener (nullptr: the desktop's).
using DesktopOpener = std::function<bool(const QUrl&)>;
void setDesktopOpener(DesktopOpener opener);
bool openOnDesktop(const QUrl& url);

// The help page readme.htm of the program folder: through the help window when one is installed
// (setHelpWindowHook), else the desktop's browser. A missing file is reported.
void setHelpWindowHook(std::function<void()> hook);
void showHelp();
// F1 anywhere in the application shows the help page (a window's own F1 handling goes first).
void installHelpKey(QApplication& app);

// The question box of msgConfirm/msgYesNoCancel with the program's Chinese button texts.
QMessageBox* makeQuestionBox(QWidget* parent, const QString& title, const QString& text, bool withCancel);
