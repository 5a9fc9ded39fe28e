/*
 * Dialog that modifies the operator under the cursor of Q_Admin. FormActivate takes that row's id
 * and name, which btnOKClick later uses. On OK it validates through checkedName, refuses to rename
 * the logged-in operator, updates the row by id, and reopens Q_Admin on it.
 */
#include "security/admin_modi.h"
#include "security/rights.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "security/admin.h"
#include "security/password.h"

#include <QComboBox>
#include <QLineEdit>

TF_Admin_Modi::TF_Admin_Modi(QWidget* parent) : AdminEditor(parent) {
    setObjectName(QStringLiteral("F_Admin_Modi"));
    setWindowTitle(QStringLiteral("修改操作员"));
    tpwd->setPlaceholderText(QStringLiteral("不修改请留空"));
    tpwd1->setPlaceholderText(QStringLiteral("不修改请留空"));
}

void TF_Admin_Modi::FormActivate() {
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Admin"));
    fillRoles();
    // With an empty query m_id stays empty, and OK then does nothing.
    m_id = q->isEmpty() ? QString() : q->asString(QStringLiteral("id"));
    m_oldName = q->isEmpty() ? QString() : q->asString(QStringLiteral("a_name"));
    tname->setText(m_oldName);
    // The role is found by its code: two roles may share a name.
    comRole->setCurrentIndex(q->isEmpty() ? -1 : comRole->findData(q->asString(QStringLiteral("r_sn"))));
    // The hidden amount is loaded from the row, so saving writes back the same value.
    tzreoje->setText(q->isEmpty() ? QStringLiteral("0") : q->asString(QStringLiteral("a_zreoje")));
    tpwd->clear();
    tpwd1->clear();
    tname->setFocus();
}

void TF_Admin_Modi::btnOKClick() {
    if (!requireRight(QStringLiteral("qtcz"), 6)) return;
    guarded([this] {
        if (m_id.isEmpty()) return;
        const QString name = checkedName(m_id);
        if (name.isEmpty()) return;
        // The session's own operator keeps his name while he is logged in.
        if (m_oldName == G.CurrentAdmin && name != m_oldName) {
            msgInfo(QStringLiteral("当前登录的操作员不能改名！"));
            // The old name is put back in the field.
            tname->setText(m_oldName);
            return;
        }
        QVariantMap params{{QStringLiteral("n"), name},
                           {QStringLiteral("r"), selectedRole()},
                           {QStringLiteral("z"), zreoje()},
                           {QStringLiteral("id"), m_id}};
        QString sql = QStringLiteral("update jxc_admin set a_name=:n,r_sn=:r,a_zreoje=:z");
        // A password goes into the update only when the field is non-empty after trimming; it is
        // then hashed from the untrimmed text.
        if (!tpwd->text().trimmed().isEmpty()) {
            sql += QStringLiteral(",a_pwd=:p");
            params.insert(QStringLiteral("p"), hashPassword(tpwd->text()));
        }
        execSql(sql + QStringLiteral(" where id=:id"), params);
        // Reopens on the same id, so the grid stays on the modified operator.
        reopenAdminQuery(m_id);
        tpwd->clear();
        tpwd1->clear();
        accept();
    });
}
