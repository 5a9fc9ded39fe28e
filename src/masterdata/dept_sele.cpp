/*
 * Department add-or-rename dialog: the mode taken from G.FormMode at activation decides whether
 * saveName edits the current Q_Dept row or appends a new one with a fresh code.
 */
#include "masterdata/dept_sele.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "security/rights.h"

#include <QLineEdit>

TF_Dept_Sele::TF_Dept_Sele(QWidget* parent)
    : DictAddDialog(QStringLiteral("部门信息"), QStringLiteral("部门名称："), 32, parent) {
    setObjectName(QStringLiteral("F_Dept_Sele"));
}

void TF_Dept_Sele::FormActivate() {
    // Read when the dialog activates; the list window restores FormMode only after the dialog
    // closes, so the value is still set here.
    m_mode = G.FormMode;
    DictAddDialog::FormActivate();
    if (m_mode == QLatin1String("modi")) {
        DataQuery* q = F_DataModule->query(QStringLiteral("Q_Dept"));
        if (q->isOpen() && !q->isEmpty()) tname->setText(q->asString(QStringLiteral("de_name")));
        tname->selectAll();
    }
}

bool TF_Dept_Sele::mayChange() const { return requireRight(QStringLiteral("qtcz"), 4); }

bool TF_Dept_Sele::saveName(const QString& name) {
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Dept"));
    if (!q->isOpen()) q->open();
    if (m_mode == QLatin1String("modi")) {
        // An empty list in modify mode stores nothing but still lets the dialog close.
        if (q->isEmpty()) return true;
        q->edit();
        q->setField(QStringLiteral("de_name"), name);
        q->post();
        return true;
    }
    const QString sn = getNewSn(QStringLiteral("jxc_dept"), QStringLiteral("de_sn"));
    q->append();
    q->setField(QStringLiteral("de_sn"), sn);
    q->setField(QStringLiteral("de_name"), name);
    q->post();
    return true;
}
