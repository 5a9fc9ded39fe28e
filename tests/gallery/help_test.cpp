#include "support/fixtures.h"

#include "gallery/gallery_windows.h"

#include "core/desktop.h"
#include "core/helpwindow.h"
#include "core/keytable.h"
#include "mainwindow/entries.h"
#include "mainwindow/startup.h"
#include "documents/docwindow.h"
#include "purchasing/cgjh.h"
#include "support/goods_samples.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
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

// The keys of one window as the manual lists them: for each key, what it does in the order the window
// tries its bindings, up to the first that always takes the key.
QList<QPair<QString, QString>> listedKeys(const KeyTable& table) {
    QList<int> order;
    for (const KeyBinding& b : table.bindings())
        if (!order.contains(b.key)) order << b.key;
    QList<QPair<QString, QString>> out;
    for (int key : order) {
        QStringList texts;
        const auto& all = table.bindings();
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (it->key != key) continue;
            if (!it->does.isEmpty()) texts << it->does;
            if (it->always) break;
        }
        if (!texts.isEmpty()) out.append({keyName(key), texts.join(QStringLiteral("；否则"))});
    }
    return out;
}

QString htmlEscaped(const QString& s) { return s.toHtmlEscaped(); }

// The key page of the manual, from the windows' own key tables.
QString keysPage(const QList<QPair<QString, QList<QPair<QString, QString>>>>& windows) {
    QString rows;
    for (const auto& [title, keys] : windows) {
        rows += QStringLiteral("<tr><td rowspan=\"%1\"><b>%2</b></td>").arg(keys.size()).arg(htmlEscaped(title));
        for (int i = 0; i < keys.size(); ++i) {
            if (i > 0) rows += QStringLiteral("<tr>");
            rows += QStringLiteral("<td>%1</td><td>%2</td></tr>\n").arg(htmlEscaped(keys[i].first), htmlEscaped(keys[i].second));
        }
    }
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\"><title>各窗口的按键</title>\n"
               "<style>body { font-family: 'Noto Sans CJK SC', sans-serif; font-size: 11pt; } h1 { font-size: 18pt; color: #1f4e79; } "
               "th { background-color: #dde7f0; text-align: left; }</style>\n</head>\n<body>\n"
               "<p><a href=\"../readme.htm\">帮助目录</a> · <a href=\"messages.htm\">提示信息一览</a></p>\n"
               "<h1>各窗口的按键</h1>\n"
               "<p>本页由程序按各窗口自己的按键表生成，与程序的实际按键一致。在所有窗口中，F1 打开该窗口的帮助；表中没有列出 Esc 的窗口，Esc 关闭窗口。</p>\n"
               "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\">\n"
               "<tr><th>窗口</th><th>按键</th><th>作用</th></tr>\n") +
           rows + QStringLiteral("</table>\n</body>\n</html>\n");
}

// The purchase and sale pictures show a document being typed rather than an empty grid; the lines go
// again before the window closes, so nothing asks to be saved.
struct SampleLines {
    const char* table;
    QStringList rows;  // values after (gl_djh, a_name)
    const char* columns;
};
const SampleLines* sampleLinesFor(const QString& className) {
    static const SampleLines cgjh{"jxc_jhsp",
                                  {"'30000001',8.5,50,425,''", "'30000002',22,20,440,''", "'20000002',680,5,3400,''"},
                                  "g_sn,jh_dj,jh_sl,jh_zje,t_ph"};
    static const SampleLines spxs{"jxc_lsxssp",
                                  {"'30000001',15,10,150,1,150,'',''", "'30000002',35,4,126,0.9,126,'',''",
                                   "'30000003',0,1,0,1,0,'','(赠品)'"},
                                  "g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,t_ph,t_zp"};
    if (className == QLatin1String("TF_Cgjh")) return &cgjh;
    if (className == QLatin1String("TF_Spxs")) return &spxs;
    return nullptr;
}

void setSampleLines(DocumentWindow* w, const SampleLines& lines, bool on) {
    const QVariantMap p{{QStringLiteral("n"), w->number()}, {QStringLiteral("a"), G.CurrentAdmin}};
    if (on) {
        for (const QString& row : lines.rows)
            execSql(QStringLiteral("insert into %1 (gl_djh,a_name,%2) values (:n,:a,%3)")
                        .arg(QString::fromLatin1(lines.table), QString::fromLatin1(lines.columns), row),
                    p);
    } else {
        execSql(QStringLiteral("delete from %1 where gl_djh=:n and a_name=:a").arg(QString::fromLatin1(lines.table)), p);
    }
    w->openGridViewData(w->number());
    w->updateBottomJe();
}

bool writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

// Named in lower case: the build runs this one alone to make what the manual shows of the windows.
class helppictures : public AppFixture {};

// Each picture a page of the manual shows (img/<window>.png) is the gallery's rendering of that window
// over the gallery's small account set, and the key page lists the key table of every window of the
// gallery; both are written into the staged program folder's help/.
TEST_F(helppictures, RendersThePicturesAndKeysTheManualShows) {
    const QDir app = stagedApp();
    ASSERT_TRUE(app.exists(QStringLiteral("help"))) << app.absolutePath().toStdString();
    QSet<QString> wanted;
    static const QRegularExpression pic(QStringLiteral("src=\"(?:help/)?img/([A-Za-z0-9_]+)\\.png\""));
    for (const QString& page : helpPages(app.absolutePath()))
        for (auto it = pic.globalMatch(readText(app.filePath(page))); it.hasNext();) wanted << it.next().captured(1);
    ASSERT_FALSE(wanted.isEmpty());
    ASSERT_TRUE(app.mkpath(QStringLiteral("help/img")));
    QList<QPair<QString, QList<QPair<QString, QString>>>> keys;
    QSet<QString> titled;
    for (const GalleryWindow& g : galleryWindows()) {
        SCOPED_TRACE(g.className.toStdString());
        QWidget* w = g.make();
        ASSERT_TRUE(w);
        if (const KeyTable* t = findKeyTable(w); t && !titled.contains(w->windowTitle())) {
            titled << w->windowTitle();
            const auto listed = listedKeys(*t);
            if (!listed.isEmpty()) keys.append({w->windowTitle(), listed});
        }
        auto* doc = qobject_cast<DocumentWindow*>(w);
        const SampleLines* lines = doc ? sampleLinesFor(g.className) : nullptr;
        if (lines) {
            sampleGoods();
            setSampleLines(doc, *lines, true);
        }
        if (wanted.remove(g.className)) {
            w->show();
            QCoreApplication::processEvents();
            // Written whole under a temporary name, so a reader never sees half a picture.
            QSaveFile out(app.filePath(QStringLiteral("help/img/") + g.className + QStringLiteral(".png")));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            EXPECT_TRUE(w->grab().save(&out, "PNG"));
            EXPECT_TRUE(out.commit());
        }
        if (lines) setSampleLines(doc, *lines, false);
        if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
        w->hide();
        if (g.owned) delete w;
    }
    EXPECT_TRUE(wanted.isEmpty()) << "no gallery window for: " << QStringList(wanted.values()).join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(keys.size(), 20);
    EXPECT_TRUE(writeWhole(app.filePath(QStringLiteral("help/keys.htm")), keysPage(keys).toUtf8()));
}

// A window's key table decides what its keys do, and the key page says what the table says.
TEST_F(helppictures, KeyTableRunsWhatItLists) {
    QWidget window;
    int saved = 0, panel = 0;
    bool panelShown = false;
    keyTable(&window)
        ->on(Qt::Key_Escape, QStringLiteral("关闭窗口"), [] {})
        .on(Qt::Key_F5, QStringLiteral("保存"), [&] { ++saved; })
        .onWhen(Qt::Key_F5, QStringLiteral("选定单位（面板打开时）"), [&] {
            if (!panelShown) return false;
            ++panel;
            return true;
        })
        .on(Qt::Key_Escape, QString(), [] {});  // Esc does nothing here
    KeyTable* t = keyTable(&window);
    EXPECT_TRUE(t->dispatch(Qt::Key_F5));
    panelShown = true;
    EXPECT_TRUE(t->dispatch(Qt::Key_F5));
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(panel, 1);
    EXPECT_FALSE(t->dispatch(Qt::Key_F9));
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_FALSE(t->dispatch(&shifted));
    const auto listed = listedKeys(*t);
    ASSERT_EQ(listed.size(), 1);  // Esc is taken silently and not listed
    EXPECT_EQ(listed[0].first, QStringLiteral("F5"));
    EXPECT_EQ(listed[0].second, QStringLiteral("选定单位（面板打开时）；否则保存"));
}

// A message as the manual writes it: "…" for what the program fills in (%1), <br> between lines.
QString messageShape(QString text) {
    text.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    static const QRegularExpression breaks(QStringLiteral("(?:\\\\r|\\\\n)+"));
    static const QRegularExpression arg(QStringLiteral("%\\d"));
    static const QRegularExpression ends(QStringLiteral("^(?:<br>|\\s)+|(?:<br>|\\s)+$"));
    return text.replace(breaks, QStringLiteral("<br>")).replace(arg, QStringLiteral("…")).remove(ends);
}

// The name of the call a literal at `pos` is an argument of, through the string wrappers.
QString callAround(const QString& s, qsizetype pos) {
    static const QSet<QString> wrappers{QStringLiteral("QStringLiteral"), QStringLiteral("fromUtf8"), QStringLiteral("QString"),
                                        QStringLiteral("QLatin1String"), QStringLiteral("tr")};
    static const QRegularExpression name(QStringLiteral("([A-Za-z_][A-Za-z_0-9]*)\\s*$"));
    int depth = 0;
    for (qsizetype i = pos - 1; i >= 0; --i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char(')')) ++depth;
        else if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}')) return {};
        else if (c == QLatin1Char('(') && depth-- == 0) {
            depth = 0;
            const QString called = name.match(s.left(i).right(80)).captured(1);
            if (!wrappers.contains(called)) return called;
        }
    }
    return {};
}

// Every text in src/ the operator may be shown as a message: each string literal (adjacent ones joined,
// comments skipped) that holds Chinese and is written as a message ("！", "？" or a closing "?"), or is
// handed straight to a message box, a thrown error or a refusal. Text and the file it is in.
QList<QPair<QString, QString>> programMessages(const QDir& src) {
    static const QSet<QString> shownBy{QStringLiteral("msgInfo"), QStringLiteral("msgWarning"), QStringLiteral("msgConfirm"),
                                       QStringLiteral("msgConfirmNo"),
                                       QStringLiteral("msgYesNoCancel"), QStringLiteral("DbError"), QStringLiteral("fail"),
                                       QStringLiteral("refused")};
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    static const QRegularExpression asked(QStringLiteral("[！？]|\\?$"));
    QList<QPair<QString, QString>> out;
    for (QDirIterator it(src.absolutePath(), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.inc")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (QFileInfo(path).baseName() == QLatin1String("prompts")) continue;  // the message boxes' own titles
        const QString s = readText(path);
        QString text;
        qsizetype start = -1, end = -1;
        const auto flush = [&] {
            if (start >= 0 && text.contains(chinese) && (text.contains(asked) || shownBy.contains(callAround(s, start))))
                out.append({messageShape(text), src.relativeFilePath(path)});
            text.clear();
            start = -1;
        };
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            if (s.mid(i, 2) == QLatin1String("//")) {
                i = s.indexOf(QLatin1Char('\n'), i);
                if (i < 0) break;
            } else if (s.mid(i, 2) == QLatin1String("/*")) {
                i = s.indexOf(QLatin1String("*/"), i + 2) + 1;
                if (i <= 0) break;
            } else if (c == QLatin1Char('\'') && !(i > 0 && s.at(i - 1).isLetterOrNumber())) {  // not 10'000
                while (++i < s.size() && s.at(i) != QLatin1Char('\''))
                    if (s.at(i) == QLatin1Char('\\')) ++i;
            } else if (c == QLatin1Char('"') && i > 0 && s.at(i - 1) == QLatin1Char('R')) {  // R"(…)": no message
                flush();
                const qsizetype open = s.indexOf(QLatin1Char('('), i);
                const QString close = QLatin1Char(')') + s.mid(i + 1, open - i - 1) + QLatin1Char('"');
                i = s.indexOf(close, open) + close.size() - 1;
            } else if (c == QLatin1Char('"')) {
                // A literal right after the last one (only blanks between) continues it.
                if (start >= 0 && !s.mid(end, i - end).trimmed().isEmpty()) flush();
                if (start < 0) start = i;
                qsizetype j = i + 1;
                for (; j < s.size() && s.at(j) != QLatin1Char('"'); ++j)
                    if (s.at(j) == QLatin1Char('\\')) ++j;
                text += s.mid(i + 1, j - i - 1);
                i = j;
                end = j + 1;
            } else if (start >= 0 && !c.isSpace()) {
                flush();
            }
        }
        flush();
    }
    return out;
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

// The top of the block that holds an anchor in the shown page; -1 without it.
qreal anchorTop(QTextBrowser* b, const QString& anchor) {
    QTextDocument* doc = b->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return doc->documentLayout()->blockBoundingRect(block).top();
    return -1;
}

// F1 in a dialog the manual gives a section of its own shows that section: the topic carries the
// section's anchor and the page is scrolled down to it, not left at the top of the chapter.
TEST_F(help, F1InADialogOpensItsOwnSection) {
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral("TF_Spxxgl_Add"), QStringLiteral("help/goods.htm#add")},
        {QStringLiteral("TF_Cgjh_Sele"), QStringLiteral("help/purchase.htm#lines")},
        {QStringLiteral("TF_Ztgl_Restore"), QStringLiteral("help/maintenance.htm#restore")},
    };
    for (const auto& [cls, topic] : cases) {
        SCOPED_TRACE(cls.toStdString());
        const auto g = std::find_if(galleryWindows().cbegin(), galleryWindows().cend(),
                                    [&](const GalleryWindow& x) { return x.className == cls; });
        ASSERT_NE(g, galleryWindows().cend());
        QWidget* w = g->make();
        ASSERT_TRUE(w);
        w->show();
        QTest::keyClick(w, Qt::Key_F1);
        HelpWindow* h = helpWindow();
        ASSERT_TRUE(h->isVisible());
        EXPECT_EQ(h->currentTopic(), topic);
        QScrollBar* bar = h->browser->verticalScrollBar();
        const qreal top = anchorTop(h->browser, topic.section(QLatin1Char('#'), 1));
        ASSERT_GT(top, 0) << "no such anchor in the page shown";
        EXPECT_GT(bar->value(), 0);
        EXPECT_NEAR(bar->value(), std::min<qreal>(top, bar->maximum()), 2);
        h->hide();
        if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
        w->hide();
        if (g->owned) delete w;
    }
}

// The pictures of a page fit the help window: one wider than the browser is drawn at the browser's width
// in its own shape, a narrower one at its own size; a wider window gives them their room back.
TEST_F(help, PicturesFitTheWindowWidth) {
    HelpWindow* h = helpWindow();
    h->resize(h->minimumSizeHint().width(), 600);
    h->show();
    ASSERT_TRUE(h->openTopic(QStringLiteral("help/purchase.htm#cgjh")));
    const auto pictures = [h] {
        QList<QPair<QSizeF, QSize>> out;  // as drawn, as the file has it
        QTextDocument* doc = h->browser->document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().isImageFormat()) continue;
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                out.append({QSizeF(f.width(), f.height()),
                            QImageReader(h->browser->document()->baseUrl().resolved(QUrl(f.name())).toLocalFile()).size()});
            }
        return out;
    };
    const auto check = [&](int& narrowed) {
        const int room = h->browser->viewport()->width();
        const auto shown = pictures();
        ASSERT_FALSE(shown.isEmpty());
        for (const auto& [drawn, natural] : shown) {
            ASSERT_TRUE(natural.isValid());
            EXPECT_LE(drawn.width(), room);
            EXPECT_NEAR(drawn.height() / drawn.width(), double(natural.height()) / natural.width(), 0.01);
            if (natural.width() > room) ++narrowed;
            else EXPECT_EQ(drawn.width(), natural.width());
        }
    };
    int narrowed = 0;
    check(narrowed);
    EXPECT_GT(narrowed, 0) << "no picture of the page is wider than the window: nothing was tried";
    h->resize(2400, 900);  // wider than any picture
    QCoreApplication::processEvents();
    int still = 0;
    check(still);
    EXPECT_EQ(still, 0);
    h->hide();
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
    // A backslash and a quote inside a literal, as the program shows them.
    source.replace(QStringLiteral("\\\\"), QStringLiteral("\\")).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    static const QRegularExpression msg(QStringLiteral("<(?:code|span) class=\"msg\">(.*?)</(?:code|span)>"));
    QStringList unknown;
    int quoted = 0;
    for (const QString& page : helpPages(stagedApp().absolutePath())) {
        for (auto it = msg.globalMatch(readText(stagedApp().filePath(page))); it.hasNext();) {
            ++quoted;
            const QString text = it.next().captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            // "…" stands for the part the program fills in, <br> for a line break.
            static const QRegularExpression gaps(QStringLiteral("…|<br>"));
            for (const QString& piece : text.split(gaps, Qt::SkipEmptyParts))
                if (!source.contains(piece)) unknown << page + QStringLiteral(": ") + piece;
        }
    }
    EXPECT_GT(quoted, 40);
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(QStringLiteral("\n")).toStdString();
}

// Every message the program can show has its entry in the message page, so the page cannot fall behind.
TEST_F(help, EveryMessageHasAnEntryInTheMessagePage) {
    const QList<QPair<QString, QString>> messages = programMessages(sourceDir());
    ASSERT_GT(messages.size(), 300);
    static const QRegularExpression msg(QStringLiteral("<span class=\"msg\">(.*?)</span>"));
    QStringList entries;
    for (auto it = msg.globalMatch(readText(stagedApp().filePath(QStringLiteral("help/messages.htm")))); it.hasNext();)
        entries << it.next().captured(1).replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                       .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QStringList missing;
    for (const auto& [text, file] : messages)
        if (std::none_of(entries.cbegin(), entries.cend(), [&](const QString& e) { return e.contains(text); }))
            missing << file + QStringLiteral(": ") + text;
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " messages without an entry:\n" << missing.join(QStringLiteral("\n")).toStdString();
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
