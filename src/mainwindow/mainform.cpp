/*
 * Builds and runs the main window: a top bar, a left column with one button per panel, a stack of
 * panels built from the static mainPanels table, and a status bar. Each panel and shortcut button
 * keeps its control name. A click looks that name up with findControl, checks its rights with
 * requireRights, and opens the window by key through openMainWindowEntry. startSession shows the
 * login before the window appears. The hook installed in the constructor then fills the status
 * panes, starts the startup and session timers, and queues the background books check. Closing
 * goes through confirmExit unless it is already confirmed, then saves the geometry and ends the
 * session.
 */
#include "mainwindow/mainform.h"

#include "maintenance/bookswatch.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/desktop.h"
#include "core/helpwindow.h"
#include "core/prompts.h"
#include "core/skins.h"
#include "core/workstations.h"
#include "mainwindow/entries.h"
#include "core/icons.h"
#include "maintenance/maintops.h"
#include "security/login.h"
#include "security/xtsd.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QSettings>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that window.
TF_MainForm* F_MainForm = nullptr;

namespace {

// A right is a column name plus the positions checked within it; the third field is left empty.
RightCheck right(const char* column, std::initializer_list<int> positions) {
    return RightCheck{QString::fromLatin1(column), QList<int>(positions), QString()};
}

// Captions and glyphs are decoded as UTF-8 because the literals hold Chinese. Control names and
// window keys are plain Latin-1.
MainControl entry(const char* control, const char* text, const char* key, QList<RightCheck> rights,
                  const char* glyph) {
    return MainControl{QString::fromLatin1(control), QString::fromUtf8(text), QString::fromLatin1(key),
                       std::move(rights), QString::fromUtf8(glyph)};
}

// The shortcut column repeats entries of panel 6 (with their rights) and the skin window.
MainControl shortcut(const QString& stem, const char* what) {
    // Stem "Menu1" with "Goods" gives "btn_Menu1_Goods", which opens spxxgl under the same qtcz
    // right 1 as panel 6's button. Any other name, "Skin" included, gives the skin entry with no
    // rights and no glyph.
    const QString name = QStringLiteral("btn_") + stem + QLatin1Char('_') + QString::fromLatin1(what);
    const QString w = QString::fromLatin1(what);
    if (w == QLatin1String("Goods"))
        return {name, QStringLiteral("商品信息管理"), QStringLiteral("spxxgl"), {right("qtcz", {1})}, QStringLiteral("商")};
    if (w == QLatin1String("Ghs"))
        return {name, QStringLiteral("供货商信息"), QStringLiteral("ghsgl"), {right("qtcz", {2})}, QStringLiteral("供")};
    if (w == QLatin1String("Kh"))
        return {name, QStringLiteral("客户信息"), QStringLiteral("khgl"), {right("qtcz", {3})}, QStringLiteral("客")};
    return {name, QStringLiteral("更换皮肤"), QStringLiteral("skin"), {}, QString()};
}

QList<MainControl> shortcuts(const char* stem, std::initializer_list<const char*> which) {
    QList<MainControl> out;
    for (const char* w : which) out << shortcut(QString::fromLatin1(stem), w);
    return out;
}

// One colour per panel, indexed by the panel's position in mainPanels. Both buildLeftColumn and
// buildPanel index it that way, so it needs at least as many colours as there are panels. The
// sixth colour also paints the shortcut tiles.
const QColor kPanelColors[] = {QColor(0x2f, 0x7d, 0xc1), QColor(0x2e, 0x9d, 0x6a), QColor(0xc9, 0x7a, 0x1e),
                               QColor(0x7b, 0x4f, 0xb5), QColor(0xc0, 0x45, 0x45), QColor(0x4a, 0x6a, 0x8a)};

// Tab focus only, so clicking a picture does not pull keyboard focus away from the window.
QToolButton* pictureButton(QWidget* parent, const QString& name, const QString& text, const QIcon& icon,
                           int iconSize, QSize size) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(icon);
    b->setIconSize(QSize(iconSize, iconSize));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFixedSize(size);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// The centre: the "bg" tile painted over the whole area from the top-left corner.
class TiledBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        // Loaded on the first paint and shared by every panel afterwards.
        static const QPixmap tile = backgroundTile();
        QPainter p(this);
        p.drawTiledPixmap(rect(), tile);
    }
};

}  // namespace

// A panel's position is its number: left button i opens panel i, so Menu8 comes before Menu6 here.
// Each stock-query picture carries its panel's own right plus kcgl position 3.
const QList<MainPanel>& mainPanels() {
    static const QList<MainPanel> panels{
        {QStringLiteral("入库管理"), QStringLiteral("Menu1"),
         {entry("btn_Menu1_Btn1", "采购入库", "cgjh", {right("cggl", {1, 2})}, "购"),
          entry("btn_Menu1_Btn2", "采购退货", "cgth", {right("cggl", {3, 4})}, "退"),
          entry("btn_Menu1_Btn5", "生产入库", "scrk", {right("cggl", {5, 6})}, "产"),
          entry("btn_Menu1_Btn4", "次品返工", "sctk", {right("cggl", {7, 8})}, "返"),
          entry("btn_Menu1_Btn3", "入库统计表", "rktj", {right("cggl", {9})}, "统"),
          entry("btn_Menu1_Btn6", "退货统计表", "rkthtj", {right("cggl", {10})}, "计"),
          entry("img_Menu1_Cangku", "库存查询", "kccx", {right("cggl", {11}), right("kcgl", {3})}, "")},
         shortcuts("Menu1", {"Goods", "Ghs", "Skin"})},
        {QStringLiteral("出库管理"), QStringLiteral("Menu2"),
         {entry("btn_Menu2_Btn1", "商品销售", "spxs", {right("xsgl", {1, 2})}, "销"),
          entry("btn_Menu2_Btn4", "顾客退货", "xsth", {right("xsgl", {3, 4})}, "退"),
          entry("btn_Menu2_Btn5", "部门领用", "bmly", {right("xsgl", {5, 6})}, "领"),
          entry("btn_Menu2_Btn2", "部门退回", "bmth", {right("xsgl", {7, 8})}, "回"),
          entry("btn_Menu2_Btn6", "出库统计表", "cktj", {right("xsgl", {9})}, "统"),
          entry("btn_Menu2_Btn7", "退库统计表", "cktktj", {right("xsgl", {10})}, "计"),
          entry("img_Menu2_Cangku", "库存查询", "kccx", {right("xsgl", {11}), right("kcgl", {3})}, "")},
         shortcuts("Menu2", {"Goods", "Kh", "Skin"})},
        {QStringLiteral("库存管理"), QStringLiteral("Menu3"),
         {entry("btn_Menu3_Btn4", "库存盘点", "kcpd", {right("kcgl", {1, 2})}, "盘"),
          entry("btn_Menu3_Btn6", "库存报警", "kcbj", {right("kcgl", {4})}, "警"),
          entry("img_Menu3_Cangku", "库存查询", "kccx", {right("kcgl", {3})}, "")},
         shortcuts("Menu3", {"Goods", "Skin"})},
        {QStringLiteral("统计报表"), QStringLiteral("Menu4"),
         {entry("btn_Menu4_Btn1", "进销存明细表", "jxcmx", {right("tjgl", {1})}, "明"),
          entry("btn_Menu4_Btn2", "进销存汇总表", "jxchz", {right("tjgl", {2})}, "汇"),
          entry("btn_Menu4_Btn3", "收货对帐单", "shdzd", {right("tjgl", {3})}, "收"),
          entry("btn_Menu4_Btn4", "发货对帐单", "fhdzd", {right("tjgl", {4})}, "发"),
          entry("btn_Menu4_Btn5", "发货成本统计", "fhcbtj", {right("tjgl", {5})}, "本"),
          entry("btn_Menu4_Btn6", "销售毛利统计表", "xsmltj", {right("tjgl", {6})}, "利"),
          entry("img_Menu4_Cangku", "库存查询", "kccx", {right("tjgl", {7}), right("kcgl", {3})}, "")},
         shortcuts("Menu4", {"Goods", "Ghs", "Kh", "Skin"})},
        {QStringLiteral("往来帐款"), QStringLiteral("Menu8"),
         {entry("btn_Menu8_Btn1", "应收款登记", "yskdj", {right("wlzk", {1})}, "应"),
          entry("btn_Menu8_Btn2", "收款登记", "ysksk", {right("wlzk", {2})}, "收"),
          entry("btn_Menu8_Btn3", "应收款管理", "yskgl", {right("wlzk", {3})}, "帐"),
          entry("btn_Menu8_Btn4", "应付款登记", "yfkdj", {right("wlzk", {4})}, "应"),
          entry("btn_Menu8_Btn5", "付款登记", "yfkfk", {right("wlzk", {5})}, "付"),
          entry("btn_Menu8_Btn6", "应付款管理", "yfkgl", {right("wlzk", {6})}, "帐"),
          entry("img_Menu8_Cangku", "库存查询", "kccx", {right("wlzk", {7}), right("kcgl", {3})}, "")},
         shortcuts("Menu8", {"Skin"})},
        {QStringLiteral("其它操作"), QStringLiteral("Menu6"),
         {entry("btn_Menu6_Btn1", "商品信息管理", "spxxgl", {right("qtcz", {1})}, "商"),
          entry("btn_Menu6_Btn2", "供货商信息", "ghsgl", {right("qtcz", {2})}, "供"),
          entry("btn_Menu6_Btn3", "客户信息", "khgl", {right("qtcz", {3})}, "客"),
          entry("btn_Menu6_Btn4", "部门管理", "dept", {right("qtcz", {4})}, "部"),
          entry("btn_Menu6_Btn5", "系统设置", "xtcs", {right("qtcz", {5})}, "设"),
          entry("btn_Menu6_Btn6", "操作员设置", "admin", {right("qtcz", {6})}, "员"),
          entry("btn_Menu6_Btn7", "角色管理", "role", {right("qtcz", {7})}, "角"),
          entry("btn_Menu6_Btn8", "帐套管理", "ztgl", {right("qtcz", {8})}, "套"),
          entry("btn_Menu6_Btn9", "报表设计", "bbsj", {right("qtcz", {9})}, "表"),
          entry("btn_Menu6_BtnA", "备份/恢复数据库", "backup", {right("qtcz", {10})}, "备"),
          entry("btn_Menu6_BtnB", "数据清理", "sjql", {right("qtcz", {11})}, "清"),
          entry("btn_Menu6_BtnC", "年终结算", "nzjs", {right("qtcz", {12})}, "年")},
         shortcuts("Menu6", {"Skin"})},
    };
    return panels;
}

// Searches a panel's entries, then its shortcuts, panel by panel; the first control with that name
// wins. A name in no panel gives nullptr.
static const MainControl* findControl(const QString& name) {
    for (const MainPanel& p : mainPanels()) {
        for (const MainControl& c : p.entries)
            if (c.control == name) return &c;
        for (const MainControl& c : p.shortcuts)
            if (c.control == name) return &c;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------

TF_MainForm::TF_MainForm(QWidget* parent) : QMainWindow(parent) {
    // Escape goes through close(), so it reaches the same confirmation in closeEvent as the exit
    // button.
    keyTable(this)
        ->on(Qt::Key_F1, QStringLiteral("打开帮助"), [this] { showHelpFile(); })
        .on(Qt::Key_F2, QStringLiteral("锁定屏幕"), [this] { lockScreen(); })
        .on(Qt::Key_Escape, QStringLiteral("退出系统（先确认）"), [this] { close(); });

    F_MainForm = this;
    // Runs after each login, including a change of operator. Timer1 is single-shot, so restarting
    // it queues one more startup pass. Calling SessionTimerTimer at once shows the workstation
    // count without waiting a full refresh interval.
    TF_Login::loggedInHook = [this] {
        showLoginPanes();
        Timer1->setInterval(200);
        Timer1->start();
        SessionTimer->start();
        SessionTimerTimer();
        // Once the login is through (the set upgraded), the full check runs beside the operator.
        QTimer::singleShot(0, this, [] {
            if (G.LoggedIn == QLatin1String("1")) guarded([] { BooksWatch::instance().start(); });
        });
    };
    setObjectName(QStringLiteral("F_MainForm"));
    setWindowTitle(QStringLiteral("Velmar通用进销存管理系统"));
    setWindowIcon(pictIcon(Pict::Warehouse, kPanelColors[0]));
    resize(1280, 720);
    setMinimumSize(1000, 640);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlMain"));
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildTopBar());
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(buildLeftColumn());
    pnlPanels = new QStackedWidget(central);
    pnlPanels->setObjectName(QStringLiteral("pnlPanels"));
    // Pages are added in table order, so stack index = panel number - 1, which showPanel and
    // currentPanel rely on.
    for (int i = 0; i < mainPanels().size(); ++i) pnlPanels->addWidget(buildPanel(mainPanels().at(i), i));
    middle->addWidget(pnlPanels, 1);
    outer->addLayout(middle, 1);
    setCentralWidget(central);

    // Status bar: account set, operator, clock, the two key hints.
    auto pane = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setStyleSheet(QStringLiteral("QLabel { padding: 0 8px; border-right: 1px solid #b8c4d0; }"));
        return l;
    };
    RzStatusPane_Rj = pane("RzStatusPane_Rj", QStringLiteral("当前帐套:"));
    RzStatusPane_Admin = pane("RzStatusPane_Admin", QStringLiteral("操作员："));
    RzClockStatus = pane("RzClockStatus", QString());
    RzStatusPane_Lock = pane("RzStatusPane_Lock", QStringLiteral("按F2键锁定屏幕"));
    RzStatusPane_Ws = pane("RzStatusPane_Ws", QStringLiteral("工作站：1"));
    RzStatusPane_Help = pane("RzStatusPane_Help", QString());
    RzStatusPane_Help->setCursor(Qt::PointingHandCursor);
    // Clicks on the help pane reach eventFilter, which opens the web address.
    RzStatusPane_Help->installEventFilter(this);
    RzStatusPane_Help->setStyleSheet(QStringLiteral("QLabel { padding: 0 8px; color: #1d4e80; }"));
    RzStatusPane_Rj->setMinimumWidth(180);
    RzStatusPane_Admin->setMinimumWidth(140);
    RzClockStatus->setMinimumWidth(150);
    statusBar()->addWidget(RzStatusPane_Rj);
    statusBar()->addWidget(RzStatusPane_Admin);
    statusBar()->addWidget(RzClockStatus);
    statusBar()->addWidget(RzStatusPane_Lock);
    statusBar()->addWidget(RzStatusPane_Ws);
    // Stretch 1 lets the help pane take all the width left over.
    statusBar()->addWidget(RzStatusPane_Help, 1);
    auto* clock = new QTimer(this);
    clock->setObjectName(QStringLiteral("ClockTimer"));
    connect(clock, &QTimer::timeout, this, &TF_MainForm::updateClock);
    clock->start(1000);
    // Filled at once, so the clock pane is not blank for the first second.
    updateClock();

    // Single-shot, started only by the login hook; Timer1Timer stops it again.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, &TF_MainForm::Timer1Timer);
    // No interval is set here; FormActivate arms it through armBackupTimer.
    TimerBackUp = new QTimer(this);
    TimerBackUp->setObjectName(QStringLiteral("TimerBackUp"));
    connect(TimerBackUp, &QTimer::timeout, this, &TF_MainForm::TimerBackUpTimer);
    // Started by the login hook and stopped in closeEvent before endSession.
    SessionTimer = new QTimer(this);
    SessionTimer->setObjectName(QStringLiteral("SessionTimer"));
    SessionTimer->setInterval(kSessionRefreshMs);
    connect(SessionTimer, &QTimer::timeout, this, &TF_MainForm::SessionTimerTimer);

    // Needs menuButtons filled by buildLeftColumn above, since showPanel checks the panel's
    // button.
    showPanel(1);
}

// The global and the login hook are reset only when they still belong to this window, so another
// window's registration is left alone.
TF_MainForm::~TF_MainForm() {
    if (F_MainForm == this) {
        F_MainForm = nullptr;
        TF_Login::loggedInHook = {};
    }
}

QString TF_MainForm::webAddress() { return productWebAddress(); }

QWidget* TF_MainForm::buildTopBar() {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlTop"));
    // 84 pixels fits the 72-pixel top buttons plus the 4-pixel top and bottom margins.
    bar->setFixedHeight(84);
    bar->setStyleSheet(QStringLiteral(
        "#pnlTop { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2d6aa6, stop:1 #1d4e80); }"
        "#pnlTop QToolButton { color: white; border: none; border-radius: 6px; padding: 2px; }"
        "#pnlTop QToolButton:hover { background: rgba(255,255,255,40); }"
        "#pnlTop QLabel { color: white; }"));
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(16, 4, 12, 4);
    auto* titleBox = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Velmar通用进销存管理系统"), bar);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    auto* slogan = new QLabel(QStringLiteral("管理软件  Velmar是专家"), bar);
    slogan->setObjectName(QStringLiteral("RzURLLabel1"));
    slogan->setStyleSheet(QStringLiteral("font-size: 13px; color: #d6e6f5;"));
    titleBox->addStretch();
    titleBox->addWidget(title);
    titleBox->addWidget(slogan);
    titleBox->addStretch();
    lay->addLayout(titleBox);
    lay->addStretch(1);

    const QColor c(0xe8, 0xf1, 0xfa);
    auto top = [&](const char* name, const char* text, Pict pict) {
        auto* b = pictureButton(bar, QString::fromLatin1(name), QString::fromUtf8(text), pictIcon(pict, c), 36,
                                QSize(84, 72));
        lay->addWidget(b);
        return b;
    };
    btn_Bqjl = top("btn_Bqjl", "便签记录", Pict::Notes);
    btn_Login = top("btn_Login", "切换操作员", Pict::Login);
    btn_ModiPwd = top("btn_ModiPwd", "修改密码", Pict::Key);
    btn_Rjbz = top("btn_Rjbz", "软件帮助", Pict::Help);
    btn_Tcxt = top("btn_Tcxt", "退出系统", Pict::Exit);
    connect(btn_Bqjl, &QToolButton::clicked, this, &TF_MainForm::btn_BqjlClick);
    connect(btn_Login, &QToolButton::clicked, this, &TF_MainForm::btn_LoginClick);
    connect(btn_ModiPwd, &QToolButton::clicked, this, &TF_MainForm::btn_ModiPwdClick);
    connect(btn_Rjbz, &QToolButton::clicked, this, &TF_MainForm::btn_RjbzClick);
    connect(btn_Tcxt, &QToolButton::clicked, this, &TF_MainForm::btn_TcxtClick);
    return bar;
}

QWidget* TF_MainForm::buildLeftColumn() {
    auto* col = new QFrame(this);
    col->setObjectName(QStringLiteral("pnlLeft"));
    col->setFixedWidth(128);
    col->setStyleSheet(QStringLiteral(
        "#pnlLeft { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #dfe9f4, stop:1 #c9d9ea);"
        " border-right: 1px solid #a9bfd6; }"
        "#pnlLeft QToolButton { border: 1px solid transparent; border-radius: 8px; font-size: 14px; color: #1d3f63; }"
        "#pnlLeft QToolButton:hover { background: rgba(255,255,255,120); }"
        "#pnlLeft QToolButton:checked { background: white; border: 1px solid #8fb0d3; font-weight: bold; }"));
    auto* lay = new QVBoxLayout(col);
    lay->setContentsMargins(8, 12, 8, 8);
    lay->setSpacing(6);
    auto* group = new QButtonGroup(col);
    // Exclusive, so checking one panel button, by a click or by showPanel, unchecks the others.
    group->setExclusive(true);
    // One glyph per panel, read by the same index as kPanelColors, so it needs at least as many
    // glyphs as there are panels.
    const char* glyphs[] = {"入", "出", "存", "表", "帐", "设"};
    for (int i = 0; i < mainPanels().size(); ++i) {
        // Buttons are named menu1_btn onward, and button i+1 shows panel i+1.
        auto* b = pictureButton(col, QStringLiteral("menu%1_btn").arg(i + 1), mainPanels().at(i).caption,
                                glyphTileIcon(QString::fromUtf8(glyphs[i]), kPanelColors[i]), 44, QSize(108, 80));
        b->setCheckable(true);
        group->addButton(b);
        lay->addWidget(b, 0, Qt::AlignHCenter);
        menuButtons << b;
        connect(b, &QToolButton::clicked, this, [this, i] { showPanel(i + 1); });
    }
    lay->addStretch();
    auto* slogan = new QLabel(QStringLiteral("管理软件\nVelmar是专家"), col);
    slogan->setObjectName(QStringLiteral("RzURLLabel2"));
    slogan->setAlignment(Qt::AlignCenter);
    slogan->setStyleSheet(QStringLiteral("color: #4a6a8a; font-size: 12px;"));
    lay->addWidget(slogan);
    return col;
}

QWidget* TF_MainForm::buildPanel(const MainPanel& panel, int index) {
    auto* page = new TiledBackground(this);
    page->setObjectName(QStringLiteral("pnl_") + panel.stem);
    // index is 0-based here, while panel numbers elsewhere start at 1.
    const QColor color = kPanelColors[index];
    auto* lay = new QHBoxLayout(page);
    lay->setContentsMargins(28, 20, 20, 20);
    lay->setSpacing(24);

    // Entries: a heading, then the pictures in rows of four; the stock query stands apart.
    auto* body = new QVBoxLayout;
    auto* heading = new QLabel(panel.caption, page);
    heading->setObjectName(QStringLiteral("lbl_") + panel.stem);
    heading->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: %1;").arg(color.darker(130).name()));
    body->addWidget(heading);
    auto* rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    body->addWidget(rule);
    body->addSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(14);
    const QString buttonStyle = QStringLiteral(
        "QToolButton { border: 1px solid transparent; border-radius: 10px; font-size: 14px; color: #213547; }"
        "QToolButton:hover { background: rgba(255,255,255,200); border: 1px solid %1; }")
                                    .arg(color.lighter(140).name());
    int n = 0;
    QToolButton* stock = nullptr;
    for (const MainControl& c : panel.entries) {
        // An "img_" control becomes the large stock-query picture in a column of its own, kept out
        // of the grid count. Panel 6 has none, so `stock` stays null and no column is added.
        const bool picture = c.control.startsWith(QLatin1String("img_"));
        QToolButton* b;
        if (picture) {
            b = pictureButton(page, c.control, c.text, pictIcon(Pict::Warehouse, color), 96, QSize(150, 140));
            stock = b;
        } else {
            // Report tiles are darker: keys ending in "tj" (rktj, cktj, fhcbtj, xsmltj and others)
            // or starting with "jxc" (jxcmx, jxchz). shdzd and fhdzd keep the plain colour.
            const QColor tile = c.windowKey.endsWith(QLatin1String("tj")) || c.windowKey.startsWith(QLatin1String("jxc"))
                                    ? color.darker(120)
                                    : color;
            b = pictureButton(page, c.control, c.text, glyphTileIcon(c.glyph, tile), 56, QSize(128, 100));
            // Rows of four: the sixth grid tile, n = 5, goes to row 1, column 1.
            grid->addWidget(b, n / 4, n % 4);
            ++n;
        }
        b->setStyleSheet(buttonStyle);
        const QString name = c.control;
        // The name is captured by value and looked up at click time, so rights are checked on each
        // click, not when the button is built.
        connect(b, &QToolButton::clicked, this, [this, name] { openControl(name); });
    }
    body->addLayout(grid);
    body->addStretch();
    auto* bodyRow = new QHBoxLayout;
    bodyRow->addLayout(body);
    if (stock) {
        auto* stockBox = new QVBoxLayout;
        stockBox->addSpacing(60);
        stockBox->addWidget(stock);
        stockBox->addStretch();
        bodyRow->addSpacing(24);
        bodyRow->addLayout(stockBox);
    }
    bodyRow->addStretch();
    lay->addLayout(bodyRow, 1);

    // The shortcut column on the right.
    auto* side = new QFrame(page);
    side->setObjectName(QStringLiteral("pnlShortcut_") + panel.stem);
    side->setFixedWidth(150);
    // The rule is scoped to the frame's own object name, so the rounded background does not spread
    // to the buttons inside it.
    side->setStyleSheet(QStringLiteral("#%1 { background: rgba(255,255,255,170); border: 1px solid #c3d3e4;"
                                       " border-radius: 10px; }")
                            .arg(side->objectName()));
    auto* sideLay = new QVBoxLayout(side);
    sideLay->setContentsMargins(10, 10, 10, 10);
    auto* sideTitle = new QLabel(QStringLiteral("常用功能"), side);
    sideTitle->setAlignment(Qt::AlignCenter);
    sideTitle->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold; color: #1d3f63;"));
    sideLay->addWidget(sideTitle);
    for (const MainControl& c : panel.shortcuts) {
        // The skin shortcut gets the skin picture in the panel's colour. The others copy panel 6's
        // entries and use its colour.
        const QIcon icon = c.windowKey == QLatin1String("skin") ? pictIcon(Pict::Skin, color)
                                                                : glyphTileIcon(c.glyph, kPanelColors[5]);
        auto* b = pictureButton(side, c.control, c.text, icon, 40, QSize(128, 76));
        b->setStyleSheet(buttonStyle);
        sideLay->addWidget(b, 0, Qt::AlignHCenter);
        const QString name = c.control;
        connect(b, &QToolButton::clicked, this, [this, name] { openControl(name); });
    }
    sideLay->addStretch();
    lay->addWidget(side);
    return page;
}

void TF_MainForm::updateClock() { RzClockStatus->setText(dateTimeText(AppClock::now())); }

// 1-based, matching showPanel.
int TF_MainForm::currentPanel() const { return pnlPanels->currentIndex() + 1; }

void TF_MainForm::showPanel(int panel) {
    // Numbers outside 1..count are ignored and the current panel stays.
    if (panel < 1 || panel > pnlPanels->count()) return;
    pnlPanels->setCurrentIndex(panel - 1);
    menuButtons.at(panel - 1)->setChecked(true);
}

// An unknown control does nothing. The rights check and the opening run inside guarded together.
void TF_MainForm::openControl(const QString& control) {
    const MainControl* c = findControl(control);
    if (!c) return;
    guarded([&] {
        // Failed rights open nothing.
        if (!requireRights(c->rights)) return;
        openMainWindowEntry(c->windowKey);
    });
}

void TF_MainForm::startSession() {
    // Before any login: the first skin of the default database.
    guarded([] { applySkin(getSqlValue(QStringLiteral("select skin_name from jxc_skin order by id limit 1"))); });
    showForm<TF_Login>();
    // Read right after showForm returns, so this relies on the login window having finished by
    // then. Anything but "1" ends the program without the exit question.
    if (G.LoginAccepted != QLatin1String("1")) {
        terminateWithoutConfirm();
        return;
    }
    showWithSavedGeometry();
    activateForm(this);
}

void TF_MainForm::showLoginPanes() {
    RzStatusPane_Admin->setText(QStringLiteral("操作员：") + G.CurrentAdmin);
    RzStatusPane_Rj->setText(QStringLiteral("当前帐套:") + G.CurrentZtName);
}

void TF_MainForm::FormActivate() {
    // Loading the parameters can itself change activation and call this again; the flag blocks
    // that re-entry. The Reset guard clears the flag on every exit, thrown errors included.
    if (m_activating || G.LoggedIn != QLatin1String("1")) return;
    m_activating = true;
    struct Reset {
        bool& f;
        ~Reset() { f = false; }
    } reset{m_activating};
    // Dates are always written as yyyy-MM-dd by the program itself; the user's locale is left alone.
    loadSystemParams();
    RzStatusPane_Help->setText(QStringLiteral("按F1键查看帮助文档  ") + webAddress() +
                               QStringLiteral("        专注完美 近乎苛求"));
    // The short name from the c_jc setting appears in brackets in the title.
    setWindowTitle(QStringLiteral("Velmar通用进销存管理系统 [") + G.setting(QStringLiteral("c_jc")) +
                   QStringLiteral("] 2014V2"));
    showLoginPanes();
    // Automatic backup uses back_sj only when back_auto is "1"; otherwise it passes 0.
    armBackupTimer(TimerBackUp, G.setting(QStringLiteral("back_auto")) == QLatin1String("1") ? G.back_sj : 0);
}

void TF_MainForm::Timer1Timer() {
    // Stopped again, so one timeout runs the startup pass only once.
    Timer1->stop();
    guarded([] {
        // The daily tip opens only with cs_mryt on, the stock alarm only with cs_tx on, and each
        // only when its window is built.
        if (G.isOn(QStringLiteral("cs_mryt")) && isMainWindowBuilt(QStringLiteral("mryt")))
            openMainWindowEntry(QStringLiteral("mryt"));
        if (G.isOn(QStringLiteral("cs_tx")) && isMainWindowBuilt(QStringLiteral("kcbj")))
            openMainWindowEntry(QStringLiteral("kcbj"));
    });
}

void TF_MainForm::TimerBackUpTimer() { runAutomaticBackup(); }

void TF_MainForm::SessionTimerTimer() {
    // Before login, or after a login was refused, the timer does nothing.
    if (G.LoggedIn != QLatin1String("1")) return;
    // From the event loop, never inside the operator's transaction; a server that does not answer is
    // said by the next real operation, not by the timer.
    try {
        touchSession();
        // A count of 0 leaves the pane with its last text, "工作站：1" at the start.
        if (const int n = liveWorkstationCount(); n > 0) RzStatusPane_Ws->setText(QStringLiteral("工作站：%1").arg(n));
    } catch (const DbError&) {
    }
}

void TF_MainForm::btn_BqjlClick() { guarded([] { openMainWindowEntry(QStringLiteral("bqjl")); }); }

void TF_MainForm::btn_LoginClick() {
    // "hb" lasts only while the login window is up; it is cleared afterwards, so other opens of
    // TF_Login see an empty mode.
    G.FormMode = QStringLiteral("hb");
    showForm<TF_Login>();
    G.FormMode.clear();
}

void TF_MainForm::btn_ModiPwdClick() { guarded([] { openMainWindowEntry(QStringLiteral("pwd")); }); }

void TF_MainForm::btn_RjbzClick() { guarded([] { openMainWindowEntry(QStringLiteral("rjbz")); }); }

// Goes through closeEvent, so the exit question and the backup on exit still apply.
void TF_MainForm::btn_TcxtClick() { close(); }

void TF_MainForm::showHelpFile() { showHelp(helpTopicFor(this)); }

namespace {
// The main window's size and place as the operator left it; a state of this machine, not a setting
// of the books, so it lives beside the data files rather than in an account set.
QString windowStatePath() { return QDir(G.programDir).filePath(QStringLiteral("data/window.ini")); }
}  // namespace

void TF_MainForm::showWithSavedGeometry() {
    QSettings st(windowStatePath(), QSettings::IniFormat);
    const QByteArray geometry = st.value(QStringLiteral("mainwindow/geometry")).toByteArray();
    // No saved geometry, or geometry that restoreGeometry rejects, opens maximized.
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        showMaximized();  // first start
        return;
    }
    // The maximized flag is applied after the geometry, so the normal size is kept for when the
    // window is restored down.
    if (st.value(QStringLiteral("mainwindow/maximized")).toBool()) showMaximized();
    else show();
}

void TF_MainForm::saveWindowGeometry() {
    // A window never shown, as when the login was refused, leaves the earlier saved state as it
    // was.
    if (!isVisible()) return;
    QSettings st(windowStatePath(), QSettings::IniFormat);
    st.setValue(QStringLiteral("mainwindow/geometry"), saveGeometry());
    st.setValue(QStringLiteral("mainwindow/maximized"), isMaximized());
}

// The central area stays hidden until the lock window returns from showForm.
void TF_MainForm::lockScreen() {
    // Nothing of the work shows while the lock is up.
    centralWidget()->setVisible(false);
    showForm<TF_Xtsd>();
    centralWidget()->setVisible(true);
}

void TF_MainForm::terminateWithoutConfirm() {
    // Set before close(), so closeEvent skips confirmExit.
    m_closeConfirmed = true;
    close();
    // Queued, so it also ends the program when the event loop has not started yet.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// False only when the operator declines. After a yes it always returns true: a failed log write is
// left to guarded, and a failed backup on exit is shown once but does not stop the exit.
bool confirmExit() {
    if (!msgConfirm(QStringLiteral("是否要退出系统？"))) return false;
    guarded([] { writeLog(QStringLiteral("退出系统")); });
    if (G.setting(QStringLiteral("back_exit")) == QLatin1String("1")) {
        // The program ends either way; a failed copy is said once.
        try {
            backupDatabase();
        } catch (const std::exception& e) {
            msgInfo(QStringLiteral("备份失败：") + QString::fromUtf8(e.what()));
        }
    }
    return true;
}

void TF_MainForm::closeEvent(QCloseEvent* e) {
    if (!m_closeConfirmed && !confirmExit()) {
        e->ignore();
        return;
    }
    // Set here too, so a second close while quitting does not ask again.
    m_closeConfirmed = true;
    saveWindowGeometry();
    SessionTimer->stop();
    // The session timer is stopped first, so no refresh can touch the session once it has ended.
    endSession();
    e->accept();
    QApplication::quit();
}

void TF_MainForm::keyPressEvent(QKeyEvent* e) {
    // Keys not in the key table go on to QMainWindow's own handling.
    if (keyTable(this)->dispatch(e)) return;
    QMainWindow::keyPressEvent(e);
}

bool TF_MainForm::eventFilter(QObject* watched, QEvent* event) {
    // Only a mouse release on the help pane is consumed. Everything else goes to the base filter.
    if (watched == RzStatusPane_Help && event->type() == QEvent::MouseButtonRelease) {
        openOnDesktop(QUrl(webAddress()));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TF_MainForm::changeEvent(QEvent* e) {
    // The base handler runs first. FormActivate then runs each time the window becomes active with
    // no modal dialog open and an operator logged in, for example after a child dialog closes.
    // That re-reads the system parameters, the title and the backup timer.
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && QApplication::activeModalWidget() == nullptr &&
        G.LoggedIn == QLatin1String("1"))
        guarded([this] { FormActivate(); });
}
