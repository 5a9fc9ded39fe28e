/*
 * Department list built on DictListWindow, with an extra modify button and a right of its own
 * (qtcz 4). Add and modify both open TF_Dept_Sele, with G.FormMode set to "add" or "modi" only
 * while that dialog is shown; the dialog reads it on activation. A delete is refused while the
 * code appears in jxc_scrkd or jxc_bmlyd. For the caller "bmly", refill looks for a TF_Bmly or
 * TF_Bmth window and fills its comDept combo box, keyed by de_sn.
 */
#include "masterdata/dept.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "masterdata/dept_sele.h"
#include "security/rights.h"

#include <QBoxLayout>
#include <QVBoxLayout>
#include <QComboBox>
#include <QPushButton>
#include <QStyle>

TF_Dept::TF_Dept(QWidget* parent)
    : DictListWindow({QStringLiteral("jxc_dept"), QStringLiteral("de_sn"), QStringLiteral("de_name"),
                      QStringLiteral("Q_Dept"), QStringLiteral("部门管理"), QStringLiteral("部门编号"),
                      QStringLiteral("部门名称"), QStringLiteral("部门名称必须填写！"),
                      QStringLiteral("您确定要删除该部门信息吗！")},
                     parent) {
    setObjectName(QStringLiteral("F_Dept"));
    btn_Modi = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("修改"), this);
    btn_Modi->setObjectName(QStringLiteral("btn_Modi"));
    btn_Modi->setAutoDefault(false);
    btn_Modi->setMinimumWidth(84);
    // Index 1 of the button column, since the base class put "增加" at 0 and "删除" at 1.
    m_buttons->insertWidget(1, btn_Modi);  // between "增加" and "删除"
    connect(btn_Modi, &QPushButton::clicked, this, &TF_Dept::btn_ModiClick);
}

namespace {

// The department dialog reads FormMode; the window that opened this list keeps its own value.
struct FormModeScope {
    QString saved;
    // The destructor restores the previous value, also when the scope is left by an early return
    // or an exception.
    explicit FormModeScope(const QString& mode) : saved(G.FormMode) { G.FormMode = mode; }
    ~FormModeScope() { G.FormMode = saved; }
};

}  // namespace

// 部门管理 (qtcz 4), also when a document window opened the list to add a department.
bool TF_Dept::mayChange() const { return requireRight(QStringLiteral("qtcz"), 4); }

QDialog* TF_Dept::addDialog() { return form<TF_Dept_Sele>(); }

void TF_Dept::runAddDialog() {
    FormModeScope mode(QStringLiteral("add"));
    openChild(addDialog());
}

void TF_Dept::btn_ModiClick() {
    guarded([&] {
        DataQuery* q = listQuery();
        // Nothing to modify on a closed or empty list; the row is remembered so the grid returns
        // to it after the dialog.
        if (!q->isOpen() || q->isEmpty()) return;
        const int row = q->recNo();
        FormModeScope mode(QStringLiteral("modi"));
        openChild(form<TF_Dept_Sele>());
        if (row >= 0) cxGrid1->selectRow(row);
    });
}

bool TF_Dept::deleteCurrent() {
    const QString sn = currentSn();
    // Checked before the confirmation, so the operator is not asked about a delete that will be
    // refused; one matching row in either table is enough.
    const QString used = getSqlValue(QStringLiteral("select de_sn from jxc_scrkd where de_sn=:sn "
                                                    "union select de_sn from jxc_bmlyd where de_sn=:sn limit 1"),
                                     {{QStringLiteral("sn"), sn}});
    if (!used.isEmpty()) {
        msgInfo(QStringLiteral("该部门已经在使用，不能删除！"));
        return false;
    }
    if (!msgConfirm(m_member.deleteConfirm)) return false;
    listQuery()->deleteRecord();
    return true;
}

QList<DictCaller> TF_Dept::callers() const {
    return {{QStringLiteral("scrk"), QStringLiteral("TF_Scrk"), QStringLiteral("comDept")},
            {QStringLiteral("bmly"), QStringLiteral("TF_Bmly"), QStringLiteral("comDept")}};
}

void TF_Dept::refill() {
    if (G.GoodsAddCaller == QLatin1String("bmly")) {
        // The requisition and the department return window both call themselves "bmly": the list
        // refilled is that of the window that opened this one.
        QWidget* opener = nullptr;
        const QList<QDialog*> open = activeForms();
        // Searches the newest open form first, so with both kinds open the more recent one gets
        // the list; TF_Bmly is then looked for among all windows.
        for (int i = open.size() - 1; i >= 0 && !opener; --i) {
            const QLatin1String cls(open[i]->metaObject()->className());
            if (cls == QLatin1String("TF_Bmly") || cls == QLatin1String("TF_Bmth")) opener = open[i];
        }
        if (!opener) opener = findCallerWindow(QStringLiteral("TF_Bmly"));
        if (opener)
            if (auto* combo = opener->findChild<QComboBox*>(QStringLiteral("comDept"))) fillCallerCombo(combo);
        // Returns without the base refill, which would look only for a TF_Bmly window.
        return;
    }
    DictListWindow::refill();
}

void TF_Dept::fillCallerCombo(QComboBox* combo) {
    // Captured before refilling; the current row's code selects the matching entry, and the code
    // "-1" never does.
    const QString sn = currentSn();
    fillKeyComboWhere(combo, QStringLiteral("jxc_dept"), QStringLiteral("de_name"), QStringLiteral("添加新部门..."),
                      QStringLiteral("where 1=1"), QStringLiteral("id"), QStringLiteral("de_sn"));
    // Blocked so that setting the index emits no currentIndexChanged to the caller's combo box
    // handlers.
    QSignalBlocker block(combo);
    for (int i = 0; i < combo->count(); ++i)
        if (getComboKey(combo, i) == sn && sn != QLatin1String("-1")) {
            combo->setCurrentIndex(i);
            return;
        }
}
