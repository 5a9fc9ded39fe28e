/*
 * Adds a new role row to Q_Role. On activation the name is cleared and the rights tree is rebuilt
 * with every box unchecked. OK needs right 7 of qtcz; it then appends a row with a fresh r_sn,
 * lets the shared editor fill and post it, and closes.
 */
#include "security/role_add.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "security/rights.h"

#include <QLineEdit>

TF_Role_Add::TF_Role_Add(QWidget* parent) : RoleEditor(parent) {
    setObjectName(QStringLiteral("F_Role_Add"));
    setWindowTitle(QStringLiteral("增加角色"));
}

void TF_Role_Add::FormActivate() {
    tname->clear();
    buildTree();
    tname->setFocus();
}

void TF_Role_Add::btnOKClick() {
    if (!requireRight(QStringLiteral("qtcz"), 7)) return;
    guarded([this] {
        const QString name = checkedName();
        if (name.isEmpty()) return;
        DataQuery* q = openRoles();
        const QString sn = getNewSn(QStringLiteral("jxc_role"), QStringLiteral("r_sn"));
        q->append();
        q->setField(QStringLiteral("r_sn"), sn);
        writeRole(name);
        accept();
    });
}
