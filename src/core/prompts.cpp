/*
 * Sends every message box and file chooser through one replaceable MessageSeam. The default
 * QtMessageSeam shows Qt boxes and dialogs. Tests set their own seam, and a null seam brings back
 * a Qt one. The free functions take text before title and hand title first to the seam.
 */
#include "core/prompts.h"

#include "core/desktop.h"
#include "core/dialogfit.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace {

// A modal dialog that is open comes first, so the box stacks above it rather than above the main
// window.
QWidget* dialogParent() { return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                    : QApplication::activeWindow(); }

class QtMessageSeam : public MessageSeam {
public:
    void info(const QString& title, const QString& text) override {
        showBox(QMessageBox::Information, title, text);
    }
    void warning(const QString& title, const QString& text) override {
        showBox(QMessageBox::Warning, title, text);
    }
    static void showBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
        std::unique_ptr<QMessageBox> box(makeInfoBox(dialogParent(), icon, title, text));
        box->exec();
    }
    bool confirm(const QString& title, const QString& text, Default byDefault) override {
        const bool defaultNo = byDefault == Default::No;
        std::unique_ptr<QMessageBox> box(makeQuestionBox(dialogParent(), title, text, false, defaultNo));
        fitBoxTitle(box.get());
        const int answer = box->exec();
        // With No as default only an explicit Yes counts as yes. With Yes as default every answer
        // but No counts as yes.
        return defaultNo ? answer == QMessageBox::Yes : answer != QMessageBox::No;
    }
    Answer ask(const QString& title, const QString& text) override {
        std::unique_ptr<QMessageBox> box(makeQuestionBox(dialogParent(), title, text, true));
        fitBoxTitle(box.get());
        // Any answer other than No or Cancel is taken as Yes.
        switch (box->exec()) {
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Cancel: return Answer::Cancel;
        default: return Answer::Yes;
        }
    }
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override {
        return QFileDialog::getOpenFileName(dialogParent(), caption, dir, filter);
    }
    QString saveFile(const QString& caption, const QString& dir, const QString& filter) override {
        return QFileDialog::getSaveFileName(dialogParent(), caption, dir, filter);
    }
    QString chooseDir(const QString& caption, const QString& dir) override {
        return QFileDialog::getExistingDirectory(dialogParent(), caption, dir);
    }
};

// The current seam lives in one static pointer, first aimed at a static Qt seam. Each wrapper
// below reads it at call time, so a change takes effect at the next call.
MessageSeam*& current() {
    static QtMessageSeam real;
    static MessageSeam* seam = &real;
    return seam;
}

}  // namespace

void setMessageSeam(MessageSeam* seam) {
    static QtMessageSeam real;
    // A null seam brings back a Qt seam; this one is a separate instance from the first, and it
    // behaves the same.
    current() = seam ? seam : &real;
}

MessageSeam* messageSeam() { return current(); }

void msgInfo(const QString& text, const QString& title) { current()->info(title, text); }
void msgWarning(const QString& text, const QString& title) { current()->warning(title, text); }
bool msgConfirm(const QString& text, const QString& title) {
    return current()->confirm(title, text, MessageSeam::Default::Yes);
}
bool msgConfirmNo(const QString& text, const QString& title) {
    return current()->confirm(title, text, MessageSeam::Default::No);
}
MessageSeam::Answer msgYesNoCancel(const QString& text, const QString& title) { return current()->ask(title, text); }
QString chooseOpenFile(const QString& c, const QString& d, const QString& f) { return current()->openFile(c, d, f); }
QString chooseSaveFile(const QString& c, const QString& d, const QString& f) { return current()->saveFile(c, d, f); }
QString chooseDirectory(const QString& c, const QString& d) { return current()->chooseDir(c, d); }
