/*
 * Dialog in which the logged-in operator changes his own password. FormActivate shows the
 * operator's name and clears the three fields. btnOKClick checks that the two new entries agree,
 * then looks for a jxc_admin row of that name whose a_pwd matches the current password, and writes
 * a fresh hash of the new password into that row. F5 and the 修改 button run the same check, and the
 * 退出 button rejects the dialog.
 */
#include "security/pwdmodi.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "core/icons.h"
#include "security/password.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_PwdModi::TF_PwdModi(QWidget* parent) : KeyedDialog(parent) {
    // F5 runs the same handler as the 修改 button, as its caption says.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(QStringLiteral("F_PwdModi"));
    setWindowTitle(QStringLiteral("修改密码"));
    setFixedWidth(380);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* pict = new QLabel(this);
    pict->setPixmap(pictPixmap(Pict::Key, QColor(0x2f, 0x7d, 0xc1), 64));
    top->addWidget(pict, 0, Qt::AlignTop);
    auto* form = new QFormLayout;
    form->setVerticalSpacing(10);
    aname = new QLabel(this);
    aname->setObjectName(QStringLiteral("aname"));
    tOldPwd = makeEdit(this, "tOldPwd", 16, true);
    tnewpwd = makeEdit(this, "tnewpwd", 16, true);
    tnewpwd2 = makeEdit(this, "tnewpwd2", 16, true);
    // Only the two new-password fields get the refused-characters validator, so an old password
    // that contains such characters can still be typed into tOldPwd.
    tnewpwd->setValidator(refusedCharsValidator(tnewpwd));
    tnewpwd2->setValidator(refusedCharsValidator(tnewpwd2));
    form->addRow(QStringLiteral("操  作  员："), aname);
    form->addRow(QStringLiteral("当前密码："), tOldPwd);
    form->addRow(QStringLiteral("新 密  码："), tnewpwd);
    form->addRow(QStringLiteral("验证密码："), tnewpwd2);
    top->addLayout(form, 1);
    lay->addLayout(top);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnOK = namedButton(this, "btnOK", QStringLiteral("修改(F5)"), 90);
    btnExit = namedButton(this, "btnExit", QStringLiteral("退出(Esc)"), 90);
    row->addWidget(btnOK);
    row->addWidget(btnExit);
    lay->addLayout(row);
    connect(btnOK, &QPushButton::clicked, this, &TF_PwdModi::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_PwdModi::FormActivate() {
    aname->setText(G.CurrentAdmin);
    tOldPwd->clear();
    tnewpwd->clear();
    tnewpwd2->clear();
    tOldPwd->setFocus();
}

void TF_PwdModi::btnOKClick() {
    guarded([this] {
        // The comparison is on trimmed text, and hashPassword trims as well, so "abc " and "abc"
        // agree and are stored alike. If both fields are left empty, hashPassword stores "" and
        // the operator is left with no password.
        if (tnewpwd->text().trimmed() != tnewpwd2->text().trimmed()) {
            msgInfo(QStringLiteral("新密码和验证密码不一致，不能修改密码！"));
            return;
        }
        // Several rows may share an a_name. They are read in id order, and the first row whose
        // a_pwd matches the typed current password supplies the id.
        openSelect(QStringLiteral("select id,a_pwd from jxc_admin where a_name=:n order by id"),
                   {{QStringLiteral("n"), G.CurrentAdmin}});
        DataQuery* q = F_DataModule->QuerySelect;
        QString id;
        // The loop stops once id is set. If no row matches, id stays empty.
        for (q->first(); !q->eof() && id.isEmpty(); q->next())
            if (passwordMatches(q->asString(QStringLiteral("a_pwd")), tOldPwd->text()))
                id = q->asString(QStringLiteral("id"));
        q->close();
        if (id.isEmpty()) {
            msgInfo(QStringLiteral("当前密码错误，不能修改密码！"));
            return;
        }
        // The update is keyed by id rather than by name, so other rows with the same name keep
        // their passwords.
        execSql(QStringLiteral("update jxc_admin set a_pwd=:p where id=:id"),
                {{QStringLiteral("p"), hashPassword(tnewpwd->text())}, {QStringLiteral("id"), id}});
        msgInfo(QStringLiteral("密码修改成功！"));
        accept();
    });
}
