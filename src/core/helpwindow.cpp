/*
 * Finds the manual page for a window and shows manual pages in one shared, application-modal
 * dialog. helpTopicFor climbs from a widget through its parents and, for each, through its class
 * chain below QDialog, asking helpTopicForClass, which tries the class name and then shorter names
 * cut at the last underscore against the static table; the contents page is the fallback.
 * helpPages and searchHelpPages list and filter the manual's files for the dialog's result list.
 * In HelpWindow the browser's source is the current topic: openTopic and link clicks set it, and
 * each change renames the window, refits pictures and rescrolls to the anchor.
 */
#include "core/helpwindow.h"

#include "core/appglobals.h"
#include "core/desktop.h"
#include "core/prompts.h"
#include "core/uikit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

// The chapter of each window. A window's own dialogs ("TF_Cgjh_Add") fall back to its chapter; a dialog
// the manual gives a section of its own is listed with that section.
const QList<QPair<QString, QString>>& helpTopicTable() {
    // Built once and returned by reference. Many windows share one topic; the keys are exact class
    // names and the lookup that reads them is case sensitive, so TF_HJxx and TF_Hjxx each need
    // their own row.
    static const QList<QPair<QString, QString>> table{
        {QStringLiteral("TF_MainForm"), QStringLiteral("readme.htm")},
        {QStringLiteral("HelpWindow"), QStringLiteral("readme.htm#help")},
        {QStringLiteral("TF_Login"), QStringLiteral("help/start.htm#login")},
        {QStringLiteral("TF_Guide"), QStringLiteral("help/start.htm#guide")},
        {QStringLiteral("TF_Spxxgl"), QStringLiteral("help/goods.htm#goods")},
        {QStringLiteral("TF_Spxxgl_Add"), QStringLiteral("help/goods.htm#add")},
        {QStringLiteral("TF_Spxxgl_Modi"), QStringLiteral("help/goods.htm#add")},
        {QStringLiteral("TF_Spxxgl_Import"), QStringLiteral("help/imports.htm#goods")},
        {QStringLiteral("TF_Spxxgl_PlImport"), QStringLiteral("help/imports.htm#lines")},
        {QStringLiteral("TF_Dwgl"), QStringLiteral("help/goods.htm#dicts")},
        {QStringLiteral("TF_Color"), QStringLiteral("help/goods.htm#dicts")},
        {QStringLiteral("TF_HJxx"), QStringLiteral("help/goods.htm#dicts")},
        {QStringLiteral("TF_Hjxx"), QStringLiteral("help/goods.htm#dicts")},
        {QStringLiteral("TF_Dept"), QStringLiteral("help/goods.htm#dept")},
        {QStringLiteral("TF_Ghsgl"), QStringLiteral("help/partners.htm#suppliers")},
        {QStringLiteral("TF_Ghsgl_Import"), QStringLiteral("help/imports.htm#partners")},
        {QStringLiteral("TF_Khgl"), QStringLiteral("help/partners.htm#customers")},
        {QStringLiteral("TF_Khgl_Import"), QStringLiteral("help/imports.htm#partners")},
        {QStringLiteral("TF_Zone"), QStringLiteral("help/partners.htm#customers")},
        {QStringLiteral("TF_Khbj"), QStringLiteral("help/partners.htm#quotes")},
        {QStringLiteral("TF_Cgjh"), QStringLiteral("help/purchase.htm#cgjh")},
        {QStringLiteral("TF_Cgjh_Sele"), QStringLiteral("help/purchase.htm#lines")},
        {QStringLiteral("TF_Cgjh_Goods_Add"), QStringLiteral("help/goods.htm#add")},
        {QStringLiteral("TF_Cgjh_Check"), QStringLiteral("help/purchase.htm#audit")},
        {QStringLiteral("TF_Cgjh_Import"), QStringLiteral("help/imports.htm#lines")},
        {QStringLiteral("TF_Cgth"), QStringLiteral("help/purchase.htm#cgth")},
        {QStringLiteral("TF_Cgth_Sele"), QStringLiteral("help/purchase.htm#lines")},
        {QStringLiteral("TF_Spxs"), QStringLiteral("help/sales.htm#spxs")},
        {QStringLiteral("TF_Spxs_Sele"), QStringLiteral("help/sales.htm#lines")},
        {QStringLiteral("TF_Spxs_Sele2"), QStringLiteral("help/sales.htm#lines")},
        {QStringLiteral("TF_Spxs_Clsele"), QStringLiteral("help/sales.htm#kit")},
        {QStringLiteral("TF_Spxs_Check"), QStringLiteral("help/sales.htm#audit")},
        {QStringLiteral("TF_Spxs_Import"), QStringLiteral("help/imports.htm#lines")},
        {QStringLiteral("TF_Xsth"), QStringLiteral("help/xsth.htm#xsth")},
        {QStringLiteral("TF_Xsth_Sele"), QStringLiteral("help/sales.htm#lines")},
        {QStringLiteral("TF_Scrk"), QStringLiteral("help/production.htm#scrk")},
        {QStringLiteral("TF_Sctk"), QStringLiteral("help/production.htm#sctk")},
        {QStringLiteral("TF_Bmly"), QStringLiteral("help/production.htm#bmly")},
        {QStringLiteral("TF_Bmth"), QStringLiteral("help/production.htm#bmth")},
        {QStringLiteral("TF_Kcpd"), QStringLiteral("help/stocktake.htm#kcpd")},
        {QStringLiteral("TF_Kcpd_Import"), QStringLiteral("help/stocktake.htm#import")},
        {QStringLiteral("TF_Kccx"), QStringLiteral("help/stock.htm#kccx")},
        {QStringLiteral("TF_Kcbj"), QStringLiteral("help/stock.htm#kcbj")},
        {QStringLiteral("TF_Yskdj"), QStringLiteral("help/accounts.htm#yskdj")},
        {QStringLiteral("TF_Ysksk"), QStringLiteral("help/accounts.htm#ysksk")},
        {QStringLiteral("TF_Yskgl"), QStringLiteral("help/accounts.htm#yskgl")},
        {QStringLiteral("TF_Yfkdj"), QStringLiteral("help/accounts.htm#yfkdj")},
        {QStringLiteral("TF_Yfkfk"), QStringLiteral("help/accounts.htm#yfkfk")},
        {QStringLiteral("TF_Yfkgl"), QStringLiteral("help/accounts.htm#yfkgl")},
        {QStringLiteral("TF_Rktj"), QStringLiteral("help/statistics.htm#rktj")},
        {QStringLiteral("TF_Rkthtj"), QStringLiteral("help/statistics.htm#rkthtj")},
        {QStringLiteral("TF_Cktj"), QStringLiteral("help/statistics.htm#cktj")},
        {QStringLiteral("TF_Cktktj"), QStringLiteral("help/statistics.htm#cktktj")},
        {QStringLiteral("TF_Jxcmx"), QStringLiteral("help/statistics.htm#jxcmx")},
        {QStringLiteral("TF_Jxchz"), QStringLiteral("help/statistics.htm#jxchz")},
        {QStringLiteral("TF_Shdzd"), QStringLiteral("help/statistics.htm#shdzd")},
        {QStringLiteral("TF_Fhdzd"), QStringLiteral("help/statistics.htm#fhdzd")},
        {QStringLiteral("TF_Xsmltj"), QStringLiteral("help/statistics.htm#xsmltj")},
        {QStringLiteral("TF_Bbsj"), QStringLiteral("help/printing.htm#bbsj")},
        {QStringLiteral("TF_Backup"), QStringLiteral("help/maintenance.htm#backup")},
        {QStringLiteral("TF_Backup2"), QStringLiteral("help/maintenance.htm#restore")},
        {QStringLiteral("TF_Sjql"), QStringLiteral("help/maintenance.htm#sjql")},
        {QStringLiteral("TF_Nzjs"), QStringLiteral("help/maintenance.htm#nzjs")},
        {QStringLiteral("TF_Ztgl"), QStringLiteral("help/accountsets.htm#ztgl")},
        {QStringLiteral("TF_Ztgl_BackUp"), QStringLiteral("help/maintenance.htm#backup")},
        {QStringLiteral("TF_Ztgl_Restore"), QStringLiteral("help/maintenance.htm#restore")},
        {QStringLiteral("TF_Admin"), QStringLiteral("help/security.htm#admin")},
        {QStringLiteral("TF_Role"), QStringLiteral("help/security.htm#role")},
        {QStringLiteral("TF_PwdModi"), QStringLiteral("help/security.htm#password")},
        {QStringLiteral("TF_Xtsd"), QStringLiteral("help/security.htm#lock")},
        {QStringLiteral("TF_Xtcs"), QStringLiteral("help/tools.htm#xtcs")},
        {QStringLiteral("TF_Skin"), QStringLiteral("help/tools.htm#skin")},
        {QStringLiteral("TF_Bqjl"), QStringLiteral("help/tools.htm#notes")},
        {QStringLiteral("TF_Mryt"), QStringLiteral("help/tools.htm#tip")},
        {QStringLiteral("TF_Rjbz"), QStringLiteral("help/tools.htm#rjbz")},
        {QStringLiteral("TF_About"), QStringLiteral("help/tools.htm#rjbz")},
    };
    return table;
}

// The one name of the contents page: the Home button, the end of helpTopicFor's search and
// openTopic's fallback for a missing file all use it.
QString helpContentsTopic() { return QStringLiteral("readme.htm"); }

QString helpTopicForClass(const QString& className) {
    // Built from the table on first call; insert overwrites, so a class listed twice would resolve
    // to its later row.
    static const QHash<QString, QString> byClass = [] {
        QHash<QString, QString> h;
        for (const auto& [cls, topic] : helpTopicTable()) h.insert(cls, topic);
        return h;
    }();
    QString name = className;
    // Each pass drops the last underscore part. For TF_Cgjh_Goods_Del: no row, then TF_Cgjh_Goods,
    // no row, then TF_Cgjh, found, giving help/purchase.htm#cgjh.
    while (!name.isEmpty()) {
        const auto it = byClass.constFind(name);
        if (it != byClass.constEnd()) return *it;
        const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
        // A name without an underscore gives -1 and stops too. In TF_Spxs the last underscore is
        // at index 2, so the search ends there instead of trying TF.
        if (cut <= 2) break;  // "TF_" stays
        name.truncate(cut);
    }
    return {};
}

QString helpTopicFor(const QWidget* window) {
    // Own window before its parents, and within a window its own class before the classes it
    // derives from; the first hit wins. The inner loop stops before QDialog, and for a widget not
    // derived from QDialog it runs up to QObject, whose superClass is null.
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        for (const QMetaObject* m = w->metaObject(); m && m != &QDialog::staticMetaObject; m = m->superClass()) {
            const QString topic = helpTopicForClass(QString::fromLatin1(m->className()));
            if (!topic.isEmpty()) return topic;
        }
    }
    // Also reached for a null window, since the outer loop then never runs.
    return helpContentsTopic();
}

QStringList helpPages(const QString& programDir) {
    QStringList pages;
    const QDir dir(programDir);
    if (QFileInfo::exists(dir.filePath(helpContentsTopic()))) pages << helpContentsTopic();
    const QStringList files = QDir(dir.filePath(QStringLiteral("help"))).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    for (const QString& f : files) pages << QStringLiteral("help/") + f;
    return pages;
}

namespace {
// A file that will not open gives an empty string: its page then matches no search and its title
// falls back to its file name. Bytes are read as UTF-8.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The text a reader sees: the markup, scripts and styles left out.
QString pageText(const QString& path) {
    // Each search parses every page again; nothing is cached between searches.
    QTextDocument doc;
    doc.setHtml(readText(path));
    return doc.toPlainText();
}

QString pageTitle(const QString& path) {
    // Lazy and across lines, so only the first title counts even when it spans lines; the captured
    // text is raw markup, trimmed. With no title the result list shows the file name, such as
    // goods.htm.
    static const QRegularExpression re(QStringLiteral("<title>(.*?)</title>"), QRegularExpression::CaseInsensitiveOption |
                                                                                   QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(readText(path));
    return m.hasMatch() ? m.captured(1).trimmed() : QFileInfo(path).fileName();
}
}  // namespace

// A blank word returns nothing without reading any file. Matching is a case-insensitive substring
// test, and hits keep helpPages' order.
QStringList searchHelpPages(const QString& programDir, const QString& word) {
    const QString w = word.trimmed();
    if (w.isEmpty()) return {};
    QStringList found;
    for (const QString& page : helpPages(programDir))
        if (pageText(QDir(programDir).filePath(page)).contains(w, Qt::CaseInsensitive)) found << page;
    return found;
}

// ---------------------------------------------------------------------------

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Help"));
    setWindowTitle(QStringLiteral("帮助"));
    // Above whichever window asked for it, which stays where it was meanwhile.
    setWindowModality(Qt::ApplicationModal);

    auto* top = new QHBoxLayout;
    btnBack = namedButton(this, QStringLiteral("btnBack"), QStringLiteral("后退"), QStyle::SP_ArrowBack);
    btnForward = namedButton(this, QStringLiteral("btnForward"), QStringLiteral("前进"), QStyle::SP_ArrowForward);
    btnHome = namedButton(this, QStringLiteral("btnHome"), QStringLiteral("目录"), QStyle::SP_DirHomeIcon);
    tSearch = new QLineEdit(this);
    tSearch->setObjectName(QStringLiteral("tSearch"));
    tSearch->setPlaceholderText(QStringLiteral("在全部帮助中查找"));
    tSearch->setClearButtonEnabled(true);
    btnSearch = namedButton(this, QStringLiteral("btnSearch"), QStringLiteral("查找"));
    btnPrint = namedButton(this, QStringLiteral("btnPrint"), QStringLiteral("打印"));
    btnBrowser = namedButton(this, QStringLiteral("btnBrowser"), QStringLiteral("在浏览器中打开"));
    btnClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    for (QWidget* w : {static_cast<QWidget*>(btnBack), static_cast<QWidget*>(btnForward), static_cast<QWidget*>(btnHome)})
        top->addWidget(w);
    // Spacings of 12 set the three button groups apart; the search field's stretch of 1 takes the
    // remaining width.
    top->addSpacing(12);
    top->addWidget(tSearch, 1);
    top->addWidget(btnSearch);
    top->addSpacing(12);
    top->addWidget(btnPrint);
    top->addWidget(btnBrowser);
    top->addWidget(btnClose);

    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    browser->setOpenLinks(false);  // links are followed here, web addresses go to the desktop
    auto* side = new QWidget(this);
    auto* sideLay = new QVBoxLayout(side);
    sideLay->setContentsMargins(0, 0, 0, 0);
    lFound = new QLabel(QStringLiteral("查找结果"), side);
    lFound->setObjectName(QStringLiteral("lFound"));
    lstFound = new QListWidget(side);
    lstFound->setObjectName(QStringLiteral("lstFound"));
    sideLay->addWidget(lFound);
    sideLay->addWidget(lstFound, 1);
    // Hidden until a search with a non-empty word; btnSearchClick shows and hides it through
    // lstFound's parent, so lstFound must stay a direct child of this panel.
    side->hide();
    auto* split = new QSplitter(this);
    split->addWidget(side);
    split->addWidget(browser);
    split->setStretchFactor(1, 1);
    // Start widths for the result panel and the browser; the browser's stretch factor gives it any
    // extra width when the window grows.
    split->setSizes({220, 760});

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(split, 1);
    resize(1000, 680);

    // The browser only signals changes of its history, so both start off until there is something
    // to go back or forward to.
    btnBack->setEnabled(false);
    btnForward->setEnabled(false);
    connect(browser, &QTextBrowser::backwardAvailable, btnBack, &QWidget::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, btnForward, &QWidget::setEnabled);
    connect(btnBack, &QPushButton::clicked, browser, &QTextBrowser::backward);
    connect(btnForward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    // Home goes through openTopic, so with no contents file the click leaves the page as it is.
    connect(btnHome, &QPushButton::clicked, this, [this] { openTopic(helpContentsTopic()); });
    connect(browser, &QTextBrowser::anchorClicked, this, &HelpWindow::linkClicked);
    connect(tSearch, &QLineEdit::returnPressed, this, &HelpWindow::btnSearchClick);
    connect(btnSearch, &QPushButton::clicked, this, &HelpWindow::btnSearchClick);
    // A change of row opens the page, so arrow keys in the list work too; clicking the row already
    // current emits nothing and reopens nothing.
    connect(lstFound, &QListWidget::currentRowChanged, this, &HelpWindow::foundClicked);
    connect(btnPrint, &QPushButton::clicked, this, &HelpWindow::btnPrintClick);
    connect(btnBrowser, &QPushButton::clicked, this, &HelpWindow::btnBrowserClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after every source change, including back and forward. Fitting pictures changes the
    // height of the page above the anchor, so the anchor is scrolled to after fitting.
    connect(browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("帮助") : QStringLiteral("帮助 - ") + title);
        fitPictures();
        showAnchor();
    });
    // The viewport, not the browser, gets the resize when the window or the splitter changes size,
    // and each one refits the pictures.
    browser->viewport()->installEventFilter(this);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only watches: the result is whatever the base class's filter returns.
    if (watched == browser->viewport() && event->type() == QEvent::Resize) fitPictures();
    return QDialog::eventFilter(watched, event);
}

void HelpWindow::fitPictures() {
    QTextDocument* doc = browser->document();
    // Counted as if the scroll bar were shown, so that fitting never shows or hides it and fits again.
    const qreal room = browser->contentsRect().width() - browser->verticalScrollBar()->sizeHint().width() -
                       2 * doc->documentMargin() - 4;
    // Too narrow to fit into, as before the first layout; the pictures keep their sizes until the
    // next resize.
    if (room < 50) return;
    // One cursor, moved to each picture in turn, rewrites its format.
    QTextCursor cursor(doc);
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment part = it.fragment();
            if (!part.charFormat().isImageFormat()) continue;
            QTextImageFormat image = part.charFormat().toImageFormat();
            // Against the page's folder: source() may not name the new page yet while it is being shown.
            const QUrl file = doc->baseUrl().resolved(QUrl(image.name()));
            // QImageReader reads the size from the file's header without loading the picture; a
            // missing or non-local file gives an invalid size and the picture is left as written.
            const QSize natural = QImageReader(file.toLocalFile()).size();
            if (!natural.isValid() || natural.width() <= 0) continue;
            // Never wider than the file itself. With room 700: a 1200×600 picture becomes 700×350,
            // a 300×200 one stays 300×200.
            const qreal width = std::min<qreal>(natural.width(), room);
            // Already at that width within half a pixel: left untouched, so a resize that changes
            // nothing writes nothing into the document.
            if (qAbs(image.width() - width) < 0.5) continue;
            image.setWidth(width);
            image.setHeight(width * natural.height() / natural.width());
            // Selecting exactly the picture's fragment and setting the changed format replaces its
            // size in place.
            cursor.setPosition(part.position());
            cursor.setPosition(part.position() + part.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

void HelpWindow::showAnchor() {
    // Pages without an anchor keep whatever scroll position the browser gave them.
    const QString anchor = browser->source().fragment();
    if (!anchor.isEmpty()) browser->scrollToAnchor(anchor);
}

bool HelpWindow::openTopic(const QString& topic) {
    const QDir dir(G.programDir);
    // Split at the first '#': help/goods.htm#add gives file help/goods.htm and anchor add; with no
    // '#' the whole topic is the file.
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    QString file = hash < 0 ? topic : topic.left(hash);
    QString anchor = hash < 0 ? QString() : topic.mid(hash + 1);
    // An empty or missing file shows the contents page from its top, since the anchor belonged to
    // the missing page.
    if (file.isEmpty() || !QFileInfo::exists(dir.filePath(file))) {
        file = helpContentsTopic();
        anchor.clear();
    }
    // Not even the contents page exists: false, and the browser keeps what it showed.
    if (!QFileInfo::exists(dir.filePath(file))) return false;
    QUrl url = QUrl::fromLocalFile(dir.filePath(file));
    if (!anchor.isEmpty()) url.setFragment(anchor);
    browser->setSource(url);
    showAnchor();  // also when the page was already shown (F1 in another window of the chapter)
    return true;
}

QString HelpWindow::currentTopic() const {
    const QUrl src = browser->source();
    // relativeFilePath gives forward slashes, so the result can be handed back to openTopic
    // unchanged.
    QString rel = QDir(G.programDir).relativeFilePath(src.toLocalFile());
    if (src.hasFragment()) rel += QLatin1Char('#') + src.fragment();
    return rel;
}

void HelpWindow::linkClicked(const QUrl& link) {
    // Resolved against the shown page, so a link goods.htm#add from help/sales.htm leads to
    // help/goods.htm#add.
    const QUrl url = browser->source().resolved(link);
    // Web addresses and other non-file links go to the desktop; the help page stays.
    if (!url.isLocalFile()) {
        if (!openOnDesktop(url)) msgInfo(QStringLiteral("无法打开网页：") + url.toString());
        return;
    }
    // A dead link leaves the page and its history unchanged and names the missing file relative to
    // the program folder.
    if (!QFileInfo::exists(url.toLocalFile())) {
        msgInfo(QStringLiteral("帮助文件“%1”不存在！").arg(QDir(G.programDir).relativeFilePath(url.toLocalFile())));
        return;
    }
    browser->setSource(url);
}

void HelpWindow::btnSearchClick() {
    // Kept apart from the field, so opening results later still looks for the searched word even
    // after the field was edited.
    m_word = tSearch->text().trimmed();
    // Cleared with signals blocked, so emptying the list sends no row change to foundClicked.
    lstFound->blockSignals(true);
    lstFound->clear();
    lstFound->blockSignals(false);
    lstFound->parentWidget()->setVisible(!m_word.isEmpty());
    if (m_word.isEmpty()) return;
    const QStringList pages = searchHelpPages(G.programDir, m_word);
    lFound->setText(pages.isEmpty() ? QStringLiteral("没有找到“%1”").arg(m_word)
                                    : QStringLiteral("“%1”出现在 %2 页中").arg(m_word).arg(pages.size()));
    for (const QString& page : pages) {
        // The list shows each page's title; the topic itself rides along under Qt::UserRole for
        // foundClicked.
        auto* item = new QListWidgetItem(pageTitle(QDir(G.programDir).filePath(page)), lstFound);
        item->setData(Qt::UserRole, page);
    }
    // Selecting the first hit emits currentRowChanged, which opens that page at once.
    if (!pages.isEmpty()) lstFound->setCurrentRow(0);
}

void HelpWindow::foundClicked(int row) {
    QListWidgetItem* item = lstFound->item(row);
    if (!item) return;
    openTopic(item->data(Qt::UserRole).toString());
    // From the start of the page, since find searches forward from the cursor; with default flags
    // it ignores case, like the search itself, and scrolls to the selection.
    browser->moveCursor(QTextCursor::Start);
    browser->find(m_word);  // the first place it stands, selected
}

void HelpWindow::btnPrintClick() {
    // Prints the whole shown document, pictures at their fitted sizes; cancelling the dialog
    // prints nothing.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("打印帮助"));
    if (dlg.exec() == QDialog::Accepted) browser->document()->print(&printer);
}

void HelpWindow::btnBrowserClick() {
    const QUrl url = browser->source();
    // Nothing shown yet, so nothing to open. The source is passed on with its anchor.
    if (url.isEmpty()) return;
    if (!openOnDesktop(url)) msgInfo(QStringLiteral("无法打开帮助文件：") + QDir::toNativeSeparators(url.toLocalFile()));
}

HelpWindow* helpWindow() {
    // QPointer turns null when the window is deleted, so the next call builds a fresh one. With no
    // parent the window is not deleted along with any window that asked for it.
    static QPointer<HelpWindow> w;
    if (!w) w = new HelpWindow(nullptr);
    return w;
}
