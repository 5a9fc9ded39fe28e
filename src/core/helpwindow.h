#pragma once
// The manual inside the program: the pages of the program folder's help/ (and readme.htm, its contents
// page) in a text browser with back/forward, a search over every page, print, and the same page in the
// desktop's browser. It works without any browser installed.
#include <QDialog>
#include <QStringList>
#include <QUrl>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QWidget;

// A topic is a file relative to the program folder with an optional anchor: "help/cgjh.htm#save".
// The chapter of a window: looked up by its class, then the class without its last "_Xxx" part (a
// window's dialogs share its chapter), then the classes it derives from; the contents page otherwise.
QString helpTopicForClass(const QString& className);
QString helpTopicFor(const QWidget* window);
// Every class of the table with its topic (tests check each anchor exists).
const QList<QPair<QString, QString>>& helpTopicTable();
// The contents page of the manual.
QString helpContentsTopic();

// The files of the manual under the program folder (readme.htm and help/*.htm), relative paths.
QStringList helpPages(const QString& programDir);
// The pages that hold `word` in their text (not in their markup), in contents order.
QStringList searchHelpPages(const QString& programDir, const QString& word);

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Shows the topic (file and anchor); a missing file falls back to the contents page.
    bool openTopic(const QString& topic);
    // The page shown, relative to the program folder, with its anchor ("help/cgjh.htm#save").
    QString currentTopic() const;

    QTextBrowser* browser;
    QPushButton* btnBack;
    QPushButton* btnForward;
    QPushButton* btnHome;
    QLineEdit* tSearch;
    QPushButton* btnSearch;
    QListWidget* lstFound;
    QPushButton* btnPrint;
    QPushButton* btnBrowser;
    QPushButton* btnClose;
    QLabel* lFound;

public Q_SLOTS:
    void btnSearchClick();
    void btnPrintClick();
    void btnBrowserClick();  // "在浏览器中打开"

private:
    void linkClicked(const QUrl& url);
    void foundClicked(int row);
    // The page's pictures at their own size, or narrowed to the browser's width (keeping their shape).
    void fitPictures();
    // Shows the anchor of the page at the top of the browser, after the pictures above it were fitted.
    void showAnchor();
    bool eventFilter(QObject* watched, QEvent* event) override;
    QString m_word;
};

// The one help window of the program (made on first use).
HelpWindow* helpWindow();
