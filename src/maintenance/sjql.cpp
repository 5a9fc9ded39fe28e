/*
 * Clears the account set's data in two steps inside one dialog. The first panel chooses between
 * working by hand and following the guide. btnOK1Click either swaps to the second panel or hands
 * over to the guide window. The second panel picks between keeping basic data and deleting
 * everything. btnOK2Click offers a backup, asks for confirmation and then calls clearAccountSet.
 * F5 and F6 act only while their own panel is visible, and FormActivate restores the first panel
 * and the default choices each time.
 */
#include "maintenance/sjql.h"
#include "core/keytable.h"
#include "security/rights.h"

#include "core/dberror.h"
#include "core/dbmessages.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "maintenance/guide.h"
#include "maintenance/maintops.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Wrapped label helper; a style sheet is applied only when one is given.
QLabel* textLabel(QWidget* parent, const QString& text, const QString& style = {}) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!style.isEmpty()) l->setStyleSheet(style);
    return l;
}
}  // namespace

TF_Sjql::TF_Sjql(QWidget* parent) : KeyedDialog(parent) {
    keyTable(this)->on(Qt::Key_F6, QStringLiteral("确定所选的清理内容"), [this] {
        // F6 is ignored while the first panel is showing, so it cannot skip the choice of method.
        if (pnlSele2->isVisible()) btnOK2Click();
    });

    // F5 goes through f5Pressed, which acts only while the first panel is visible.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定所选的清理方式"), [this] { f5Pressed(); });
    setObjectName(QStringLiteral("F_Sjql"));
    setWindowTitle(QStringLiteral("软件数据清理(系统初始化)"));

    pnlSele1 = new QGroupBox(QStringLiteral("操作方式选择"), this);
    pnlSele1->setObjectName(QStringLiteral("pnlSele1"));
    auto* v1 = new QVBoxLayout(pnlSele1);
    rSele11 = new QRadioButton(QStringLiteral("我对软件很熟悉，直接进入数据清理界面，手动处理。"), pnlSele1);
    rSele11->setObjectName(QStringLiteral("rSele11"));
    rSele12 = new QRadioButton(QStringLiteral("我对软件不是特别了解，打开使用向导按步骤进行。"), pnlSele1);
    rSele12->setObjectName(QStringLiteral("rSele12"));
    v1->addWidget(rSele11);
    v1->addWidget(rSele12);
    v1->addSpacing(8);
    v1->addWidget(textLabel(pnlSele1, QStringLiteral("说明："), QStringLiteral("font-weight: bold;")));
    v1->addWidget(textLabel(pnlSele1, QStringLiteral("该功能用于对软件现有数据库进行清理维护。用户可以根据自己的实际情况，选择上面不同的操作方式。")));
    v1->addStretch();
    auto* b1 = new QHBoxLayout;
    b1->addStretch();
    btnOK1 = namedButton(pnlSele1, QStringLiteral("btnOK1"), QStringLiteral("确定(F5)"), 90);
    btnExit1 = namedButton(pnlSele1, QStringLiteral("btnExit1"), QStringLiteral("退出(Esc)"), 90);
    b1->addWidget(btnOK1);
    b1->addWidget(btnExit1);
    v1->addLayout(b1);

    pnlSele2 = new QGroupBox(QStringLiteral("操作方式选择"), this);
    pnlSele2->setObjectName(QStringLiteral("pnlSele2"));
    auto* v2 = new QVBoxLayout(pnlSele2);
    const QString red = QStringLiteral("color: #b03030;");
    v2->addWidget(textLabel(pnlSele2, QStringLiteral("提示："), QStringLiteral("font-weight: bold;")));
    v2->addWidget(textLabel(pnlSele2, QStringLiteral("1：系统初始化将删除所有营业数据；"), red));
    v2->addWidget(textLabel(pnlSele2, QStringLiteral("2：数据删除后将不可恢复；"), red));
    v2->addSpacing(8);
    rSele21 = new QRadioButton(QStringLiteral("保留基本信息"), pnlSele2);
    rSele21->setObjectName(QStringLiteral("rSele21"));
    rSele23 = new QRadioButton(QStringLiteral("删除所有数据(admin密码为空)"), pnlSele2);
    rSele23->setObjectName(QStringLiteral("rSele23"));
    v2->addWidget(rSele21);
    v2->addWidget(rSele23);
    v2->addStretch();
    auto* b2 = new QHBoxLayout;
    b2->addStretch();
    btnOK2 = namedButton(pnlSele2, QStringLiteral("btnOK2"), QStringLiteral("确定(F6)"), 90);
    btnExit2 = namedButton(pnlSele2, QStringLiteral("btnExit2"), QStringLiteral("退出(Esc)"), 90);
    b2->addWidget(btnOK2);
    b2->addWidget(btnExit2);
    v2->addLayout(b2);

    auto* v = new QVBoxLayout(this);
    v->addWidget(pnlSele1);
    v->addWidget(pnlSele2);
    resize(480, 280);
    connect(btnOK1, &QPushButton::clicked, this, &TF_Sjql::btnOK1Click);
    connect(btnOK2, &QPushButton::clicked, this, &TF_Sjql::btnOK2Click);
    connect(btnExit1, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnExit2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Sjql::FormActivate() {
    // Every activation starts again at the first panel, with the guide and the keep-basic-data
    // options preselected.
    pnlSele1->show();
    pnlSele2->hide();
    rSele12->setChecked(true);
    rSele21->setChecked(true);
}

void TF_Sjql::f5Pressed() {
    if (pnlSele1->isVisible()) btnOK1Click();
}

void TF_Sjql::btnOK1Click() {
    // Both confirm handlers check the "qtcz" right with 11 first; when it is refused nothing
    // changes on screen.
    if (!requireRight(QStringLiteral("qtcz"), 11)) return;
    if (rSele11->isChecked()) {
        pnlSele1->hide();
        pnlSele2->show();
        return;
    }
    // The dialog is hidden while the guide window is open and is then rejected, so this path never
    // ends with the dialog accepted.
    hide();
    showForm<TF_Guide>();
    reject();
}

void TF_Sjql::btnOK2Click() {
    if (!requireRight(QStringLiteral("qtcz"), 11)) return;
    guarded([this] {
        if (msgConfirm(QStringLiteral("系统初始化之前建议先备份数据库，现在是否备份数据库？"))) {
            QString path;
            try {
                // A failed backup shows its message and returns from the lambda, so nothing is
                // deleted and the dialog stays open.
                path = systemDatabaseCopy();
            } catch (const DbError& e) {
                msgInfo(QStringLiteral("备份失败：") + operatorText(e));
                return;
            }
            msgInfo(QStringLiteral("备份成功！备份文件保存在") + QDir::toNativeSeparators(path));
        }
        if (!msgConfirm(QStringLiteral("是否要删除所有营业数据？"))) {
            // Declining the delete confirmation closes the dialog rejected with no data touched.
            reject();
            return;
        }
        // Only rSele21 maps to Documents; any other state, which means rSele23, clears everything.
        clearAccountSet(rSele21->isChecked() ? ClearKind::Documents : ClearKind::Everything);
        msgInfo(QStringLiteral("删除完成！"));
        // The dialog is accepted only after clearing has finished and the result has been shown.
        accept();
    });
}
