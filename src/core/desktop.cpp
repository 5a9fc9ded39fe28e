/*
 * Connects the program to the desktop. Qt's Chinese translation is installed at most once per
 * process. The URL opener and help hook live in function-local statics that tests replace, and an
 * empty one falls back to the desktop or the help window. F1 is caught by one application-wide
 * event filter. Question boxes get Chinese button texts.
 */
#include "core/desktop.h"

#include "core/appglobals.h"
#include "core/helpwindow.h"
#include "core/prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

bool installChineseTranslations(QApplication& app) {
    // The default locale is set on every call, even when a later check finds the translator
    // already installed.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    static QTranslator* qtbase = nullptr;
    // Only a successful load sets this static, so a failed attempt may be retried and a succeeded
    // one returns true at once.
    if (qtbase) return true;
    auto* t = new QTranslator(&app);
    // Qt's own translations directory is tried first, then a fixed system path; the first
    // directory that loads wins.
    const QStringList dirs{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                           QStringLiteral("/usr/share/qt6/translations")};
    for (const QString& dir : dirs) {
        if (t->load(QStringLiteral("qtbase_zh_CN"), dir)) {
            app.installTranslator(t);
            qtbase = t;
            return true;
        }
    }
    // Freed when no directory had the file, so no unused translator stays parented to the
    // application.
    delete t;
    return false;
}

namespace {
DesktopOpener& opener() {
    static DesktopOpener o;
    return o;
}
HelpWindowHook& helpHook() {
    static HelpWindowHook h;
    return h;
}

// F1 pressed in a window that did not take it itself.
class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride || event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // F1 with any modifier held is left for others.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        // Only once per key press: when it reaches the window itself, not every widget it passes.
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow()) return false;
        showHelp(helpTopicFor(w));
        // Returning true consumes the press, so the window does not also act on it.
        return true;
    }
};
}  // namespace

void setDesktopOpener(DesktopOpener o) { opener() = std::move(o); }

bool openOnDesktop(const QUrl& url) {
    // An empty std::function means no opener was set, so Qt's desktop services handle the URL.
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

void setHelpWindowHook(HelpWindowHook hook) { helpHook() = std::move(hook); }

void showHelp(const QString& topic) {
    const QString path = QDir(G.programDir).filePath(helpContentsTopic());
    // The contents file is checked before the hook, so a test hook is also skipped when the file
    // is absent.
    if (!QFileInfo::exists(path)) {
        msgInfo(QStringLiteral("帮助文件“readme.htm”不存在！"));
        return;
    }
    // An empty topic opens the contents page.
    const QString t = topic.isEmpty() ? helpContentsTopic() : topic;
    if (helpHook()) {
        helpHook()(t);
        return;
    }
    HelpWindow* w = helpWindow();
    // Shown first: the section is found with the page laid out at the window's own width.
    w->show();
    w->openTopic(t);
    w->raise();
    w->activateWindow();
}

void installHelpKey(QApplication& app) {
    static HelpKeyFilter* filter = nullptr;
    // A second call returns without installing a second filter that would open help twice.
    if (filter) return;
    filter = new HelpKeyFilter(&app);
    app.installEventFilter(filter);
}

QMessageBox* makeQuestionBox(QWidget* parent, const QString& title, const QString& text, bool withCancel,
                             bool defaultNo) {
    auto* box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box->addButton(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box->addButton(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    if (withCancel) box->addButton(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box->setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    // Escape or closing the box chooses Cancel when offered, otherwise No, so dismissing it never
    // answers Yes.
    if (withCancel) box->setEscapeButton(QMessageBox::Cancel);
    else box->setEscapeButton(QMessageBox::No);
    return box;
}

QString productWebAddress() { return QStringLiteral("http://www.velmar.example/"); }
