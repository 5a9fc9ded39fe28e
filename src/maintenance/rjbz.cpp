/*
 * Builds the help window: a two-tab text browser area beside a column of buttons. FormActivate
 * resets the window on each activation to the readme tab and hides the second tab. btnRjbzClick
 * then reveals that tab and fills it with the product address as a link. Link clicks in either
 * browser go through one handler that passes only http(s) addresses to the desktop. The side
 * buttons open the product address or other windows through showForm.
 */
#include "maintenance/rjbz.h"

#include "core/appglobals.h"
#include "core/desktop.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "core/uikit.h"
#include "maintenance/about.h"
#include "maintenance/guide.h"
#include "maintenance/mryt.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

TF_Rjbz::TF_Rjbz(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Rjbz"));
    setWindowTitle(QStringLiteral("软件帮助"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    WebBrowser1 = new QTextBrowser(PageControl1);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setOpenExternalLinks(false);
    WebBrowser2 = new QTextBrowser(PageControl1);
    WebBrowser2->setObjectName(QStringLiteral("WebBrowser2"));
    // With its own link following off, a click in this browser only emits anchorClicked, so the
    // lambda below is its only reaction.
    WebBrowser2->setOpenLinks(false);
    PageControl1->addTab(WebBrowser1, QStringLiteral("在线帮助"));
    PageControl1->addTab(WebBrowser2, QStringLiteral("软件帮助"));
    // Links leave the help window for the desktop's browser.
    auto external = [](const QUrl& url) {
        // The prefix test admits both http and https; file and relative links are ignored here.
        if (url.scheme().startsWith(QLatin1String("http"))) openOnDesktop(url);
    };
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, external);
    connect(WebBrowser2, &QTextBrowser::anchorClicked, this, external);

    auto* side = new QVBoxLayout;
    // Buttons go into the side column in creation order, so the order of the calls below is the
    // order on screen.
    auto button = [this, side](const char* name, const char* text) {
        QPushButton* b = namedButton(this, QString::fromLatin1(name), QString::fromUtf8(text), 100);
        side->addWidget(b);
        return b;
    };
    btnJszc = button("btnJszc", "技术支持");
    btnKhfk = button("btnKhfk", "客户反馈");
    btnRjbz = button("btnRjbz", "软件帮助");
    btnGuide = button("btnGuide", "使用向导");
    btnMryt = button("btnMryt", "每日一贴");
    btnAbout = button("btnAbout", "关于软件");
    btnSjtx = button("btnSjtx", "事件提醒");
    // The stretch before btnExit pushes the exit button to the bottom of the column.
    side->addStretch();
    btnExit = button("btnExit", "退出");
    // Nothing stands behind these two yet; they are shown but cannot be pressed.
    btnKhfk->setEnabled(false);
    btnSjtx->setEnabled(false);

    auto* h = new QHBoxLayout(this);
    // Stretch factor 1 gives the tabs all extra width; the button column keeps its own size.
    h->addWidget(PageControl1, 1);
    h->addLayout(side);
    resize(900, 600);
    // btnKhfk and btnSjtx are given no handler, matching their disabled state.
    connect(btnJszc, &QPushButton::clicked, this, &TF_Rjbz::btnJszcClick);
    connect(btnRjbz, &QPushButton::clicked, this, &TF_Rjbz::btnRjbzClick);
    connect(btnGuide, &QPushButton::clicked, this, &TF_Rjbz::btnGuideClick);
    connect(btnMryt, &QPushButton::clicked, this, &TF_Rjbz::btnMrytClick);
    connect(btnAbout, &QPushButton::clicked, this, &TF_Rjbz::btnAboutClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Rjbz::FormActivate() {
    // Index 1 is WebBrowser2 by addTab order; hiding it on each activation means the product page
    // only appears after btnRjbzClick.
    PageControl1->setTabVisible(1, false);
    PageControl1->setCurrentIndex(0);
    const QString path = QDir(G.programDir).filePath(QStringLiteral("readme.htm"));
    if (QFileInfo::exists(path)) {
        // The program folder is added as a search path so resources that readme.htm names
        // relatively can be found there too.
        WebBrowser1->setSearchPaths({G.programDir});
        WebBrowser1->setSource(QUrl::fromLocalFile(path));
    } else {
        // A missing readme replaces any earlier content with a one-line notice rather than leaving
        // stale text.
        WebBrowser1->setHtml(QStringLiteral("<p>帮助文件“readme.htm”不存在。</p>"));
    }
}

void TF_Rjbz::btnJszcClick() {
    // On failure the message repeats the address so the operator can open it by hand.
    if (!openOnDesktop(QUrl(productWebAddress()))) msgInfo(QStringLiteral("无法打开网页：") + productWebAddress());
}

void TF_Rjbz::btnRjbzClick() {
    PageControl1->setTabVisible(1, true);
    PageControl1->setCurrentIndex(1);
    // QString::arg fills both %1 markers, so the link text and its target are the same address.
    WebBrowser2->setHtml(QStringLiteral("<h3>Velmar通用进销存管理系统</h3><p>产品主页：<a href=\"%1\">%1</a></p>"
                                        "<p>点击上面的地址，在浏览器中打开产品主页。</p>")
                             .arg(productWebAddress()));
}

void TF_Rjbz::btnGuideClick() { showForm<TF_Guide>(); }
void TF_Rjbz::btnMrytClick() { showForm<TF_Mryt>(); }
void TF_Rjbz::btnAboutClick() { showForm<TF_About>(); }
