#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// The one seam every message box and file chooser goes through. Tests install a scripted one.
class MessageSeam {
public:
    virtual ~MessageSeam() = default;
    // "系统提示" box with the information icon (or another title/icon where a window says so).
    virtual void info(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    // The button Enter presses in a Yes/No box. With No as the default, a closed box also answers No:
    // a question about something that cannot be undone is not answered Yes by a stray key.
    enum class Default { Yes, No };
    // "信息提醒" Yes/No box; true unless the answer is No.
    virtual bool confirm(const QString& title, const QString& text, Default byDefault) = 0;
    virtual QString openFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString chooseDir(const QString& caption, const QString& dir) = 0;
    // "信息提醒" Yes/No/Cancel box. A seam without its own answers it as a Yes/No confirmation.
    enum class Answer { Yes, No, Cancel };
    virtual Answer ask(const QString& title, const QString& text) {
        return confirm(title, text, Default::Yes) ? Answer::Yes : Answer::No;
    }
};

void setMessageSeam(MessageSeam* seam);  // nullptr: the real dialogs again
MessageSeam* messageSeam();

void msgInfo(const QString& text, const QString& title = QStringLiteral("系统提示"));
void msgWarning(const QString& text, const QString& title = QStringLiteral("系统提示"));
bool msgConfirm(const QString& text, const QString& title = QStringLiteral("信息提醒"));
// The same question with 否 as the default button; true only on an explicit 是.
bool msgConfirmNo(const QString& text, const QString& title = QStringLiteral("信息提醒"));
MessageSeam::Answer msgYesNoCancel(const QString& text, const QString& title = QStringLiteral("信息提醒"));
QString chooseOpenFile(const QString& caption, const QString& dir = {}, const QString& filter = {});
QString chooseSaveFile(const QString& caption, const QString& dir = {}, const QString& filter = {});
QString chooseDirectory(const QString& caption, const QString& dir = {});
