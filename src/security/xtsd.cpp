/*
 * Shows the screen-lock dialog for the current operator and keeps it open until that operator's
 * password is typed. FormActivate resets the lock flag and clears the field. btnOKClick reads the
 * operator's stored passwords from jxc_admin, tests the typed text with passwordMatches, and only
 * on a match sets m_unlocked and accepts. The do-nothing Escape key, the empty reject and
 * closeEvent shut every other way out while m_unlocked is false.
 */
#include "security/xtsd.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "core/icons.h"
#include "security/password.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Xtsd::TF_Xtsd(QWidget* parent) : KeyedDialog(parent) {
    keyTable(this)
        ->on(Qt::Key_Return, QStringLiteral("解锁"), [this] { btnOKClick(); })
        .on(Qt::Key_Escape, QString(), [] {});  // the lock stays until the password is typed

    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(QStringLiteral("F_Xtsd"));
    setWindowTitle(QStringLiteral("系统锁定"));
    // No close box: the password is the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedWidth(400);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(20, 20, 20, 20);
    lay->setSpacing(20);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(pictPixmap(Pict::Lock, QColor(0x2f, 0x7d, 0xc1), 96));
    lay->addWidget(Image1, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    auto* note = new QLabel(QStringLiteral("系统已锁定，请输入密码解锁。"), this);
    note->setStyleSheet(QStringLiteral("font-weight: bold;"));
    right->addWidget(note);
    auto* form = new QFormLayout;
    lAdmin = new QLabel(this);
    lAdmin->setObjectName(QStringLiteral("lAdmin"));
    tpwd = makeEdit(this, "tpwd", 0, true);
    form->addRow(QStringLiteral("操作员："), lAdmin);
    form->addRow(QStringLiteral("密  码："), tpwd);
    right->addLayout(form);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnOK = namedButton(this, "btnOK", QStringLiteral("解    锁(F5)"), 90);
    row->addWidget(btnOK);
    right->addLayout(row);
    lay->addLayout(right, 1);
    connect(btnOK, &QPushButton::clicked, this, &TF_Xtsd::btnOKClick);
}

void TF_Xtsd::FormActivate() {
    // Reset on each activation, so a dialog reused for a later lock starts locked again.
    m_unlocked = false;
    lAdmin->setText(G.CurrentAdmin);
    tpwd->clear();
    tpwd->setFocus();
}

void TF_Xtsd::btnOKClick() {
    guarded([this] {
        openSelect(QStringLiteral("select a_pwd from jxc_admin where a_name=:n"),
                   {{QStringLiteral("n"), G.CurrentAdmin}});
        DataQuery* q = F_DataModule->QuerySelect;
        bool ok = false;
        // Each row for the name is tried, and the loop stops at the first match. When no row is
        // found, ok stays false and the password is refused.
        for (q->first(); !q->eof() && !ok; q->next())
            ok = passwordMatches(q->asString(QStringLiteral("a_pwd")), tpwd->text());
        // QuerySelect is closed on both outcomes, before the message box or accept.
        q->close();
        if (!ok) {
            msgInfo(QStringLiteral("用户密码错误，请重新输入！"));
            tpwd->clear();
            tpwd->setFocus();
            return;
        }
        // Set before accept(), so isUnlocked() reports the unlock and closeEvent no longer refuses
        // to close.
        m_unlocked = true;
        tpwd->clear();
        accept();
    });
}

void TF_Xtsd::closeEvent(QCloseEvent* e) {
    // While locked, a close request from the window system is ignored, so the dialog stays up.
    if (!m_unlocked) {
        e->ignore();
        return;
    }
    KeyedDialog::closeEvent(e);
}
