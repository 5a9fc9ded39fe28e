#pragma once
// Dialogs made to show their texts whole: the program's message boxes (made ready to show, so tests
// can look at them without running them) and Qt's own dialogs whose drop-down boxes would cut a text.
#include <QMessageBox>

// The "系统提示" box: the text with an icon and "确定", wide enough for its title.
QMessageBox* makeInfoBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);
// Widens a box whose short text would leave its title cut ("系统提示" shown as "系…").
void fitBoxTitle(QMessageBox* box);
// Every drop-down box of the dialog as wide as its longest entry ("打印到文件(PDF)" in the print dialog).
void fitComboTexts(QWidget* dialog);
