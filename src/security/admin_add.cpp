/*
 * Dialog that adds an operator. FormActivate resets the fields each time the dialog is shown.
 * btnOKClick checks the right, validates through AdminEditor::checkedName, stores the hashed
 * password under a new code, and reopens Q_Admin on the new row so an open operator window shows
 * it.
 */
#include "security/admin_add.h"
#include "security/rights.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "security/admin.h"
#include "security/password.h"

#include <QComboBox>
#include <QLineEdit>

TF_Admin_Add::TF_Admin_Add(QWidget* parent) : AdminEditor(parent) {
    setObjectName(QStringLiteral("F_Admin_Add"));
    setWindowTitle(QStringLiteral("增加操作员"));
}

void TF_Admin_Add::FormActivate() {
    tname->clear();
    fillRoles();
    // With no roles the index is -1, and checkedName then refuses for want of a role.
    comRole->setCurrentIndex(comRole->count() > 0 ? 0 : -1);
    tpwd->clear();
    tpwd1->clear();
    // The field is hidden, so new operators get 0.
    tzreoje->setText(QStringLiteral("0"));
    tname->setFocus();
}

void TF_Admin_Add::btnOKClick() {
    if (!requireRight(QStringLiteral("qtcz"), 6)) return;
    guarded([this] {
        const QString name = checkedName(QString());
        // An empty name means checkedName already showed its refusal, so nothing more is said.
        if (name.isEmpty()) return;
        // The password is hashed from the text as typed; only the match check in checkedName trims
        // it.
        const QString pwd = hashPassword(tpwd->text());
        const QString sn = getNewSn(QStringLiteral("jxc_admin"), QStringLiteral("a_sn"));
        execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_zreoje,a_pwd) values (:sn,:n,:r,:z,:p)"),
                {{QStringLiteral("sn"), sn},
                 {QStringLiteral("n"), name},
                 {QStringLiteral("r"), selectedRole()},
                 {QStringLiteral("z"), zreoje()},
                 {QStringLiteral("p"), pwd}});
        // The new row's id is read back by its code, and the operator window's search stays in
        // force.
        reopenAdminQuery(getSqlValue(QStringLiteral("select id from jxc_admin where a_sn=:sn"), {{QStringLiteral("sn"), sn}}));
        tpwd->clear();
        tpwd1->clear();
        accept();
    });
}
