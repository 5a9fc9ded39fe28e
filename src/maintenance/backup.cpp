/*
 * Builds the backup windows and runs their actions. The constructor always lays out the backup
 * tab; with full it adds the restore, compaction and cost tabs, in that order. FormActivate resets
 * every control and then loads the stored settings from jxc_backup. btnOKClick runs the action of
 * the visible tab, so the tab indices and its switch must stay in step. A backup first saves the
 * settings; in the full window it also updates G and re-arms the main backup timer, then copies
 * with a progress bar.
 */
#include "maintenance/backup.h"

#include "core/workstations.h"
#include "core/keytable.h"
#include "security/rights.h"

#include "core/appglobals.h"
#include "core/dbmessages.h"
#include "core/datamodule.h"
#include "core/dialect.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "maintenance/maintops.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every bar of this window works in percent, from 0 to 100, and starts empty.
QProgressBar* progressBar(QWidget* parent, const char* name) {
    auto* p = new QProgressBar(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setRange(0, 100);
    p->setValue(0);
    return p;
}

// The narrow "..." button beside a path field.
QPushButton* browseButton(QWidget* parent, const char* name) {
    QPushButton* b = namedButton(parent, QString::fromLatin1(name), QStringLiteral("..."));
    b->setFixedWidth(32);
    return b;
}

// A copy's progress on a bar, painted as it goes.
CopyProgress showOn(QProgressBar* bar) {
    // repaint() paints at once rather than scheduling a paint, so the bar moves while the copy
    // call is still running.
    return [bar](int percent) {
        bar->setValue(percent);
        bar->repaint();
    };
}

// The text of the floating explanation panel; it is read as UTF-8 at the panel's label.
const char* const kNote =
    "自动进行备份的“时间间隔”是指软件持续运行的时间(即，每次打开到第一次关闭)。比如设置为“每隔1小时备份一次”，"
    "那么软件打开后开始计时，计够一个小时，就会自动备份一次数据。如果中间重新打开软件，将会重新从零开始计时。";

}  // namespace

// The full flag decides which tabs and controls exist. In the short window every full-only pointer
// stays null, and the slots test those pointers before using them.
BackupWindowBase::BackupWindowBase(QWidget* parent, bool full) : KeyedDialog(parent), m_full(full) {
    // Returning false while the panel is hidden lets Esc go on to its usual handling. While the
    // panel is shown, Esc only hides it.
    keyTable(this)->onWhen(Qt::Key_Escape, QStringLiteral("关闭说明"), [this] {
        if (!pnlNote->isVisible()) return false;
        pnlNote->hide();
        return true;
    });

    // F5 does the same as the OK button, including its right check.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // "备份数据"
    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto* g = new QGridLayout(page1);
    g->addWidget(new QLabel(QStringLiteral("备份路径："), page1), 0, 0);
    tPath = new QLineEdit(page1);
    tPath->setObjectName(QStringLiteral("tPath"));
    g->addWidget(tPath, 0, 1, 1, 3);
    btnPath = browseButton(page1, "btnPath");
    g->addWidget(btnPath, 0, 4);
    // Grid row counter: in the full window the automatic row takes row 1, which pushes chkExit to
    // row 2, the progress bar to 3 and the note button to 4. In the short window each of these
    // moves up one row.
    int row = 1;
    if (full) {
        chkAuto = new QCheckBox(QStringLiteral("自动备份"), page1);
        chkAuto->setObjectName(QStringLiteral("chkAuto"));
        g->addWidget(chkAuto, row, 1);
        auto* every = new QHBoxLayout;
        every->addWidget(new QLabel(QStringLiteral("每隔"), page1));
        tsj = new QSpinBox(page1);
        tsj->setObjectName(QStringLiteral("tsj"));
        // Hours between automatic backups; 1 is the floor, and FormActivate clamps stored values
        // into the same range.
        tsj->setRange(1, kMaxBackupHours);
        tsj->setValue(1);
        every->addWidget(tsj);
        every->addWidget(new QLabel(QStringLiteral("小时备份一次"), page1));
        every->addStretch();
        g->addLayout(every, row, 2, 1, 3);
        ++row;
        // clicked is emitted only for user clicks, not for setChecked, so FormActivate sets the
        // spin box's enabled state itself.
        connect(chkAuto, &QCheckBox::clicked, this, &BackupWindowBase::chkAutoClick);
    }
    chkExit = new QCheckBox(QStringLiteral("系统退出时自动备份"), page1);
    chkExit->setObjectName(QStringLiteral("chkExit"));
    g->addWidget(chkExit, row++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("备份进度："), page1), row, 0);
    ProgressBar1 = progressBar(page1, "ProgressBar1");
    g->addWidget(ProgressBar1, row++, 1, 1, 4);
    Image1 = new QToolButton(page1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setText(QStringLiteral("说明"));
    Image1->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    Image1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Image1->setAutoRaise(true);
    g->addWidget(Image1, row++, 1);
    g->setColumnStretch(3, 1);
    // The empty row below the note button takes the spare height, keeping the controls at the top.
    g->setRowStretch(row, 1);
    PageControl1->addTab(page1, QStringLiteral("备份数据"));
    connect(btnPath, &QPushButton::clicked, this, &BackupWindowBase::btnPathClick);
    connect(Image1, &QToolButton::clicked, this, &BackupWindowBase::Image1Click);

    // Tab indices 1, 2 and 3 exist only here. btnOKClick maps them to restore, compaction and
    // recost.
    if (full) {
        auto* page2 = new QWidget(PageControl1);
        page2->setObjectName(QStringLiteral("TabSheet2"));
        auto* g2 = new QGridLayout(page2);
        g2->addWidget(new QLabel(QStringLiteral("恢复文件："), page2), 0, 0);
        tPath1 = new QLineEdit(page2);
        tPath1->setObjectName(QStringLiteral("tPath1"));
        g2->addWidget(tPath1, 0, 1);
        btnPath1 = browseButton(page2, "btnPath1");
        g2->addWidget(btnPath1, 0, 2);
        g2->addWidget(new QLabel(QStringLiteral("恢复进度："), page2), 1, 0);
        ProgressBar2 = progressBar(page2, "ProgressBar2");
        g2->addWidget(ProgressBar2, 1, 1, 1, 2);
        // Left empty here. FormActivate finds it by the object name lblRestoreHint and fills in
        // the text for a server or a file account set.
        auto* hint2 = new QLabel(page2);
        hint2->setObjectName(QStringLiteral("lblRestoreHint"));
        hint2->setWordWrap(true);
        hint2->setStyleSheet(QStringLiteral("color: #4a6a8a;"));
        g2->addWidget(hint2, 2, 1, 1, 2);
        g2->setRowStretch(3, 1);
        PageControl1->addTab(page2, QStringLiteral("恢复数据"));
        connect(btnPath1, &QPushButton::clicked, this, &BackupWindowBase::btnPath1Click);

        auto* page3 = new QWidget(PageControl1);
        page3->setObjectName(QStringLiteral("TabSheet3"));
        auto* v3 = new QVBoxLayout(page3);
        auto* hint3 = new QLabel(QStringLiteral("压缩修复会整理当前帐套的数据文件，释放删除数据后留下的空间，并检查数据文件的完整性。"
                                                "操作前自动另存一份副本（data 目录中带“_压缩前_”的 .bak 文件）。"),
                                 page3);
        hint3->setWordWrap(true);
        v3->addWidget(hint3);
        auto* r3 = new QHBoxLayout;
        btnCompact = namedButton(page3, QStringLiteral("btnCompact"), QStringLiteral("压缩修复"));
        r3->addWidget(btnCompact);
        ProgressBar3 = progressBar(page3, "ProgressBar3");
        r3->addWidget(ProgressBar3, 1);
        v3->addLayout(r3);
        v3->addStretch();
        PageControl1->addTab(page3, QStringLiteral("压缩修复数据库"));
        connect(btnCompact, &QPushButton::clicked, this, &BackupWindowBase::btnCompactClick);

        auto* page4 = new QWidget(PageControl1);
        page4->setObjectName(QStringLiteral("TabSheet4"));
        auto* v4 = new QVBoxLayout(page4);
        auto* hint4 = new QLabel(QStringLiteral("重算成本按移动平均，从每种商品的第一行库存台帐起重新计算台帐的成本价和库存金额，"
                                                "并使商品信息的库存数量、成本价和库存金额与最后一行台帐一致。"
                                                "只在帐目检查发现成本不一致时使用：已经出过报表的销售成本会随之改变。"
                                                "操作前自动另存一份副本（data 目录中带“_重算前_”的 .bak 文件）。"),
                                 page4);
        hint4->setWordWrap(true);
        v4->addWidget(hint4);
        auto* r4 = new QHBoxLayout;
        btnRecost = namedButton(page4, QStringLiteral("btnRecost"), QStringLiteral("重算成本"));
        r4->addWidget(btnRecost);
        r4->addStretch();
        v4->addLayout(r4);
        v4->addStretch();
        PageControl1->addTab(page4, QStringLiteral("重算成本"));
        connect(btnRecost, &QPushButton::clicked, this, &BackupWindowBase::btnRecostClick);
        // Only the full window reacts to tab changes, because only it has the restore tab.
        connect(PageControl1, &QTabWidget::currentChanged, this, &BackupWindowBase::PageControl1Change);
    }

    // The explanation panel floats over the tabs.
    pnlNote = new QFrame(this);
    pnlNote->setObjectName(QStringLiteral("pnlNote"));
    pnlNote->setStyleSheet(QStringLiteral("#pnlNote { background: #fffbe6; border: 1px solid #c9b458; }"));
    // The panel is a child of the dialog but sits outside its layout. Its geometry is set by hand
    // after the resize, and Image1Click raises it above the tabs.
    auto* nv = new QVBoxLayout(pnlNote);
    auto* nt = new QLabel(QStringLiteral("说明："), pnlNote);
    nt->setStyleSheet(QStringLiteral("font-weight: bold;"));
    nv->addWidget(nt);
    auto* nx = new QLabel(QString::fromUtf8(kNote), pnlNote);
    nx->setObjectName(QStringLiteral("lblNote"));
    nx->setWordWrap(true);
    nv->addWidget(nx, 1);
    auto* nr = new QHBoxLayout;
    nr->addStretch();
    btnNoteClose = namedButton(pnlNote, QStringLiteral("btnNoteClose"), QStringLiteral("关闭(Esc)"));
    nr->addWidget(btnNoteClose);
    nv->addLayout(nr);
    pnlNote->hide();
    connect(btnNoteClose, &QPushButton::clicked, this, &BackupWindowBase::btnNoteCloseClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = namedButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"), 90);
    btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"), 90);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    connect(btnOK, &QPushButton::clicked, this, &BackupWindowBase::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1, 1);
    v->addLayout(buttons);
    resize(520, 300);
    // 40 + 440 = 480 and 40 + 170 = 210, so the panel lies inside the 520×300 window as resized
    // just above.
    pnlNote->setGeometry(40, 40, 440, 170);
}

// Every control is first reset to its default, so an empty jxc_backup shows a blank path, both
// boxes off and one hour. Only then are the stored values laid over it.
void BackupWindowBase::FormActivate() {
    PageControl1->setCurrentIndex(0);
    pnlNote->hide();
    tPath->clear();
    chkExit->setChecked(false);
    ProgressBar1->setValue(0);
    if (m_full) {
        chkAuto->setChecked(false);
        tsj->setValue(1);
        tsj->setEnabled(false);
        tPath1->clear();
        ProgressBar2->setValue(0);
        ProgressBar3->setValue(0);
        // The restore hint depends on whether the current account set is on a server, so it is
        // refreshed at each activation.
        findChild<QLabel*>(QStringLiteral("lblRestoreHint"))
            ->setText(onServer() ? QStringLiteral("恢复时在数据库服务器上建立一个新数据库，检查无误后帐套改用新数据库；原数据库保留不变。"
                                                  "恢复文件是本帐套用本程序备份的 .dump 文件。")
                                 : QStringLiteral("恢复前，当前帐套的数据文件会另存一份副本（data 目录中带“_恢复前_”的 .bak 文件）。"));
    }
    openSelect(QStringLiteral("select * from jxc_backup"));
    DataQuery* q = F_DataModule->QuerySelect;
    // Only the current row of the query is read; the window keeps a single group of settings.
    if (!q->isEmpty()) {
        tPath->setText(q->asString(QStringLiteral("back_path")));
        // The exit backup is on only if back_exit is non-empty and settingTextOn accepts the text.
        chkExit->setChecked(settingTextOn(q->asString(QStringLiteral("back_exit"))) &&
                            !q->asString(QStringLiteral("back_exit")).isEmpty());
        if (m_full) {
            const QString a = q->asString(QStringLiteral("back_auto"));
            chkAuto->setChecked(!a.isEmpty() && settingTextOn(a));
            const int h = q->asInt(QStringLiteral("back_sj"));
            // Values below 1 keep the default of 1, and larger values are capped: a stored 0 shows
            // 1, and anything above kMaxBackupHours shows kMaxBackupHours.
            if (h >= 1) tsj->setValue(qMin(h, kMaxBackupHours));
            tsj->setEnabled(chkAuto->isChecked());
        }
    }
    // The query is the shared QuerySelect of the data module, so it is closed before returning.
    q->close();
}

void BackupWindowBase::chkAutoClick() {
    // tsj is null in the short window, so the box there has nothing to enable.
    if (tsj) tsj->setEnabled(chkAuto->isChecked());
}

void BackupWindowBase::PageControl1Change() {
    // Entering the restore tab clears any earlier file and progress, so OK can't restore a file
    // chosen on an earlier visit without it being chosen again.
    if (PageControl1->currentIndex() == 1 && tPath1) {
        tPath1->clear();
        ProgressBar2->setValue(0);
    }
}

void BackupWindowBase::btnPathClick() {
    // The dialog starts from the current path. Cancelling returns an empty string, which leaves
    // the field unchanged.
    const QString dir = chooseDirectory(QStringLiteral("选择备份目录"), tPath->text().trimmed());
    if (!dir.isEmpty()) tPath->setText(dir);
}

void BackupWindowBase::btnPath1Click() {
    // The backups are where this window writes them.
    const QString f = chooseOpenFile(QStringLiteral("选择恢复文件"), tPath->text().trimmed(),
                                     QStringLiteral("备份文件 (*.DAT *.dat *.bak *.dump);;所有文件 (*)"));
    if (!f.isEmpty()) tPath1->setText(f);
}

void BackupWindowBase::Image1Click() {
    pnlNote->show();
    pnlNote->raise();
}

void BackupWindowBase::btnNoteCloseClick() { pnlNote->hide(); }

void BackupWindowBase::btnOKClick() {
    // Every tab's action needs right 10 of qtcz. guarded runs the action so that exceptions other
    // than the DbError caught below are handled there.
    if (!requireRight(QStringLiteral("qtcz"), 10)) return;
    guarded([this] {
        // The short window has only tab 0, so there OK always makes a backup.
        switch (PageControl1->currentIndex()) {
        case 0:
            backupNow();
            break;
        case 1:
            restoreNow();
            break;
        case 2:
            btnCompactClick();
            break;
        default:
            btnRecostClick();
            break;
        }
    });
}

void BackupWindowBase::backupNow() {
    const QString path = tPath->text().trimmed();
    // An empty path stops before anything is saved, so the stored settings stay as they were.
    if (path.isEmpty()) {
        msgInfo(QStringLiteral("备份路径必须填写！"));
        return;
    }
    ProgressBar1->setValue(0);
    // The settings are saved before the copy, so they are kept even when the copy fails. In the
    // full window G.settings and G.back_sj get the same values ("1"/"0" and the hours), and the
    // timer is re-armed with the interval, or 0 when automatic backup is off.
    if (m_full) {
        saveBackupSettings(true, chkAuto->isChecked(), tsj->value(), path, chkExit->isChecked());
        G.settings.insert(QStringLiteral("back_auto"), chkAuto->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        G.settings.insert(QStringLiteral("back_exit"), chkExit->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        G.back_sj = tsj->value();
        armBackupTimer(mainBackupTimer(), chkAuto->isChecked() ? tsj->value() : 0);
    } else {
        // The short window passes only the path and the exit choice; G and the timer are not
        // touched.
        saveBackupSettings(false, false, 0, path, chkExit->isChecked());
    }
    try {
        backupCurrentToFolder(path, showOn(ProgressBar1));
    } catch (const DbError& e) {
        // On a database error the bar drops back to 0 and the message ends with operatorText of
        // the error; no success message follows.
        ProgressBar1->setValue(0);
        msgInfo(QStringLiteral("备份失败：") + operatorText(e));
        return;
    }
    msgInfo(QStringLiteral("备份完成！"));
}

void BackupWindowBase::restoreNow() {
    const QString file = tPath1->text().trimmed();
    if (file.isEmpty()) {
        msgInfo(QStringLiteral("恢复路径必须填写！"));
        return;
    }
    ProgressBar2->setValue(0);
    try {
        // confirmRestoreWithFaults is passed as the callback that lets the operator decide when
        // the file to restore shows faults.
        restoreCurrentAccountSet(file, showOn(ProgressBar2), confirmRestoreWithFaults);
    } catch (const DbError& e) {
        ProgressBar2->setValue(0);
        // A BooksInUse error is shown with its own message; any other DbError gets the "恢复失败："
        // prefix.
        msgInfo(dynamic_cast<const BooksInUse*>(&e) ? e.message() : QStringLiteral("恢复失败：") + operatorText(e));
        return;
    }
    msgInfo(QStringLiteral("恢复完成！"));
}

void BackupWindowBase::btnCompactClick() {
    // btnCompact is null in the short window, which makes this slot do nothing there. The right is
    // checked again because the button also calls the slot directly, not only through OK.
    if (!btnCompact || !requireRight(QStringLiteral("qtcz"), 10)) return;
    // The call gives no progress, so the bar only shows 10 while compaction runs and 100 once it
    // succeeds.
    ProgressBar3->setValue(10);
    try {
        compactCurrentAccountSet();
    } catch (const DbError& e) {
        ProgressBar3->setValue(0);
        msgInfo(dynamic_cast<const BooksInUse*>(&e) ? e.message() : QStringLiteral("压缩修复失败：") + operatorText(e));
        return;
    }
    ProgressBar3->setValue(100);
    msgInfo(QStringLiteral("压缩修复完成！"));
}

void BackupWindowBase::btnRecostClick() {
    // The button's own path checks the same right as OK, and then asks for confirmation because
    // already reported sales costs change.
    if (!btnRecost || !requireRight(QStringLiteral("qtcz"), 10)) return;
    if (!msgConfirm(QStringLiteral("重算成本会改变库存台帐和商品的成本价、库存金额，已经出过报表的销售成本也会随之改变。\r\n\r\n"
                                   "您确定要重算成本吗？")))
        return;
    RecostResult r;
    try {
        r = recostAllGoods();
    } catch (const DbError& e) {
        msgInfo(dynamic_cast<const BooksInUse*>(&e) ? e.message() : QStringLiteral("重算成本失败：") + operatorText(e));
        return;
    }
    // recostReport turns the result into lines, shown in a single message with CRLF line breaks.
    msgInfo(recostReport(r).join(QStringLiteral("\r\n")));
}

// The full window: all four tabs, and the automatic backup settings.
TF_Backup::TF_Backup(QWidget* parent) : BackupWindowBase(parent, true) {
    setObjectName(QStringLiteral("F_Backup"));
    setWindowTitle(QStringLiteral("备份/恢复数据库"));
}

// The short window: the backup tab only.
TF_Backup2::TF_Backup2(QWidget* parent) : BackupWindowBase(parent, false) {
    setObjectName(QStringLiteral("F_Backup2"));
    setWindowTitle(QStringLiteral("备份当前数据库"));
}
