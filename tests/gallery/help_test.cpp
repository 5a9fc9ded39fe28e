#include "support/fixtures.h"

#include "gallery/gallery_windows.h"

#include "core/desktop.h"
#include "core/helpwindow.h"
#include "mainwindow/entries.h"
#include "mainwindow/startup.h"
#include "purchasing/cgjh.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

namespace {

// The program folder the build staged (the manual, with the pictures the build rendered).
QDir stagedApp() { return QFileInfo(qEnvironmentVariable("JXC_TEST_APP")).absoluteDir(); }

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// src/ of this source tree (the messages the program shows are read from it).
QDir sourceDir() {
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    for (const QString& base : {QDir::currentPath(), QFileInfo(program).absolutePath()}) {
        const QFileInfo here(QDir(base), QString::fromUtf8(__FILE__));
        if (here.exists()) return QDir(here.absolutePath() + QStringLiteral("/../../src"));
    }
    return QDir(QStringLiteral("src"));
}

// Every href/src of a page: (attribute value).
QStringList pageLinks(const QString& html) {
    static const QRegularExpression re(QStringLiteral("\\b(?:href|src)\\s*=\\s*\"([^\"]*)\""));
    QStringList out;
    for (auto it = re.globalMatch(html); it.hasNext();) out << it.next().captured(1);
    return out;
}

bool hasAnchor(const QString& html, const QString& anchor) {
    return html.contains(QStringLiteral("id=\"%1\"").arg(anchor)) || html.contains(QStringLiteral("name=\"%1\"").arg(anchor));
}

// A topic's file exists under `dir` and holds its anchor.
QString topicProblem(const QDir& dir, const QString& topic) {
    const QString file = topic.section(QLatin1Char('#'), 0, 0);
    const QString anchor = topic.section(QLatin1Char('#'), 1);
    if (!QFileInfo::exists(dir.filePath(file))) return topic + QStringLiteral(": no such page");
    if (!anchor.isEmpty() && !hasAnchor(readText(dir.filePath(file)), anchor)) return topic + QStringLiteral(": no such anchor");
    return {};
}

// Named in lower case: the build runs this one alone to render the pictures of the manual.
class helppictures : public AppFixture {};

// Each picture a page of the manual shows (img/<window>.png) is the gallery's rendering of that window
// over the gallery's small account set, written into the staged program folder's help/img/.
TEST_F(helppictures, RendersThePicturesTheManualShows) {
    const QDir app = stagedApp();
    ASSERT_TRUE(app.exists(QStringLiteral("help"))) << app.absolutePath().toStdString();
    QSet<QString> wanted;
    static const QRegularExpression pic(QStringLiteral("src=\"(?:help/)?img/([A-Za-z0-9_]+)\\.png\""));
    for (const QString& page : helpPages(app.absolutePath()))
        for (auto it = pic.globalMatch(readText(app.filePath(page))); it.hasNext();) wanted << it.next().captured(1);
    ASSERT_FALSE(wanted.isEmpty());
    ASSERT_TRUE(app.mkpath(QStringLiteral("help/img")));
    for (const GalleryWindow& g : galleryWindows()) {
        if (!wanted.contains(g.className)) continue;
        SCOPED_TRACE(g.className.toStdString());
        wanted.remove(g.className);
        QWidget* w = g.make();
        ASSERT_TRUE(w);
        w->show();
        QCoreApplication::processEvents();
        // Written whole under a temporary name, so a reader never sees half a picture.
        QSaveFile out(app.filePath(QStringLiteral("help/img/") + g.className + QStringLiteral(".png")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_TRUE(w->grab().save(&out, "PNG"));
        EXPECT_TRUE(out.commit());
        if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
        w->hide();
        if (g.owned) delete w;
    }
    EXPECT_TRUE(wanted.isEmpty()) << "no gallery window for: " << QStringList(wanted.values()).join(QStringLiteral(", ")).toStdString();
}

class help : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        copyShippedResources(stagedApp().absolutePath(), home());
    }
    void TearDown() override {
        helpWindow()->hide();
        setDesktopOpener({});
        setShowFormHook({});
        destroyForms();
        AppFixture::TearDown();
    }
};

// Every window the main window opens has its own chapter, and F1 pressed in it shows that chapter.
TEST_F(help, F1InEveryEntryWindowOpensItsChapter) {
    QStringList problems;
    setShowFormHook([&](QDialog* d) {
        const QString cls = QString::fromLatin1(d->metaObject()->className());
        d->show();
        helpWindow()->hide();
        QTest::keyClick(d, Qt::Key_F1);
        const QString expected = helpTopicFor(d);
        if (expected == helpContentsTopic()) problems << cls + QStringLiteral(": no chapter");
        const QString problem = topicProblem(QDir(home()), expected);
        if (!problem.isEmpty()) problems << cls + QStringLiteral(": ") + problem;
        if (!helpWindow()->isVisible()) problems << cls + QStringLiteral(": F1 showed no help window");
        else if (helpWindow()->currentTopic() != expected)
            problems << cls + QStringLiteral(": F1 showed ") + helpWindow()->currentTopic() + QStringLiteral(" for ") + expected;
        helpWindow()->hide();
        d->reject();
        return int(QDialog::Rejected);
    });
    for (const MainWindowEntry& e : mainWindowEntries()) {
        ASSERT_TRUE(e.open) << e.key.toStdString();
        e.open();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
}

// Every link and picture of every page leads to a file that exists, and to an anchor that exists;
// every chapter of the window table too.
TEST_F(help, EveryLinkAndPictureResolves) {
    const QDir app = stagedApp();
    const QStringList pages = helpPages(app.absolutePath());
    ASSERT_GT(pages.size(), 10);
    QStringList broken;
    int pictures = 0;
    for (const QString& page : pages) {
        const QString html = readText(app.filePath(page));
        const QDir pageDir = QFileInfo(app.filePath(page)).absoluteDir();
        for (const QString& link : pageLinks(html)) {
            const QUrl url(link);
            if (!url.scheme().isEmpty()) continue;  // web addresses
            if (link.endsWith(QLatin1String(".png"))) ++pictures;
            const QString file = url.path().isEmpty() ? QFileInfo(page).fileName() : url.path();
            const QString problem = topicProblem(pageDir, url.hasFragment() ? file + QLatin1Char('#') + url.fragment() : file);
            if (!problem.isEmpty()) broken << page + QStringLiteral(": ") + problem;
        }
    }
    for (const auto& [cls, topic] : helpTopicTable()) {
        const QString problem = topicProblem(app, topic);
        if (!problem.isEmpty()) broken << cls + QStringLiteral(": ") + problem;
    }
    EXPECT_GT(pictures, 10);
    EXPECT_TRUE(broken.isEmpty()) << broken.join(QStringLiteral("\n")).toStdString();
}

// The messages the manual quotes (class="msg") are the program's own texts, word for word.
TEST_F(help, QuotedMessagesAreTheProgramsOwn) {
    QString source;
    for (QDirIterator it(sourceDir().absolutePath(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        source += readText(it.next());
    ASSERT_FALSE(source.isEmpty());
    static const QRegularExpression msg(QStringLiteral("<(?:code|span) class=\"msg\">(.*?)</(?:code|span)>"));
    QStringList unknown;
    int quoted = 0;
    for (const QString& page : helpPages(stagedApp().absolutePath())) {
        for (auto it = msg.globalMatch(readText(stagedApp().filePath(page))); it.hasNext();) {
            ++quoted;
            // "…" stands for the part the program fills in (a number, a name).
            const QString text = it.next().captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            for (const QString& piece : text.split(QStringLiteral("…"), Qt::SkipEmptyParts))
                if (!source.contains(piece)) unknown << page + QStringLiteral(": ") + piece;
        }
    }
    EXPECT_GT(quoted, 40);
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(QStringLiteral("\n")).toStdString();
}

// The search finds a page by a word of its text, not by its markup, and shows the page found.
TEST_F(help, SearchFindsAPageByAWordItHolds) {
    EXPECT_TRUE(searchHelpPages(home(), QStringLiteral("盈亏")).contains(QStringLiteral("help/stocktake.htm")));
    EXPECT_TRUE(searchHelpPages(home(), QStringLiteral("href")).isEmpty());
    HelpWindow* w = helpWindow();
    ASSERT_TRUE(w->openTopic(helpContentsTopic()));
    w->tSearch->setText(QStringLiteral("年终结算"));
    w->btnSearch->click();
    QStringList found;
    for (int i = 0; i < w->lstFound->count(); ++i) found << w->lstFound->item(i)->data(Qt::UserRole).toString();
    EXPECT_TRUE(found.contains(QStringLiteral("help/maintenance.htm"))) << found.join(' ').toStdString();
    EXPECT_EQ(w->currentTopic(), found.value(0));
    EXPECT_TRUE(w->browser->textCursor().hasSelection());
}

// With no browser on the desktop F1 still shows the chapter, in the program's own window; the
// window's "在浏览器中打开" then says it could not.
TEST_F(help, F1WithoutABrowserOpensTheHelpWindow) {
    QList<QUrl> asked;
    setDesktopOpener([&](const QUrl& u) {
        asked << u;
        return false;
    });
    auto* w = form<TF_Cgjh>();
    w->show();
    activateForm(w);
    auto* edit = w->findChild<QLineEdit*>("tnote");
    ASSERT_TRUE(edit);
    QTest::keyClick(edit, Qt::Key_F1);
    ASSERT_TRUE(helpWindow()->isVisible());
    EXPECT_EQ(helpWindow()->currentTopic(), QStringLiteral("help/purchase.htm#cgjh"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    helpWindow()->btnBrowser->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].toLocalFile(), QDir(home()).filePath(QStringLiteral("help/purchase.htm")));
    EXPECT_EQ(asked[0].fragment(), QStringLiteral("cgjh"));
    EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("无法打开帮助文件："))) << msgs.lastText().toStdString();
    w->hide();
}

}  // namespace
