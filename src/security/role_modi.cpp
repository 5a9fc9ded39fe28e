/*
 * Edits the role under Q_Role's cursor. On activation the dialog copies that row's id, name and
 * rights strings into itself. OK needs right 7 of qtcz; it then finds the row again by the saved
 * id, edits it and posts through the shared editor.
 */
#include "security/role_modi.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "security/rights.h"

#include <QLineEdit>

TF_Role_Modi::TF_Role_Modi(QWidget* parent) : RoleEditor(parent) {
    setObjectName(QStringLiteral("F_Role_Modi"));
    setWindowTitle(QStringLiteral("修改角色"));
}

void TF_Role_Modi::FormActivate() {
    DataQuery* q = openRoles();
    m_id = q->isEmpty() ? QString() : q->asString(QStringLiteral("id"));
    tname->setText(q->isEmpty() ? QString() : q->asString(QStringLiteral("r_name")));
    QHash<QString, QString> strings;
    if (!q->isEmpty())
        for (const RightGroup& g : rightGroups()) strings.insert(g.column, q->asString(g.column));
    buildTree(strings);
    tname->setFocus();
}

void TF_Role_Modi::btnOKClick() {
    if (!requireRight(QStringLiteral("qtcz"), 7)) return;
    guarded([this] {
        if (m_id.isEmpty()) return;
        const QString name = checkedName();
        if (name.isEmpty()) return;
        DataQuery* q = openRoles();
        // If no row has the saved id, nothing is written and the dialog stays open.
        if (!q->locate(QStringLiteral("id"), m_id)) return;
        q->edit();
        writeRole(name);
        accept();
    });
}
