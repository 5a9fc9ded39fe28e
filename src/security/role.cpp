/*
 * Dialog that lists the roles in jxc_role through the data module's Q_Role query and lets the
 * operator add, modify or delete one. FormActivate reopens the query and reselects the role that
 * was current before. Modify and delete act on the grid's current row, falling back to the query's
 * record number, and both refuse role 100001. Closing the dialog by any route closes Q_Role.
 */
#include "security/role.h"
#include "security/rights.h"

#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "security/role_add.h"
#include "security/role_modi.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TF_Role::TF_Role(QWidget* parent) : KeyedDialog(parent) {
    setObjectName(QStringLiteral("F_Role"));
    setWindowTitle(QStringLiteral("角色管理"));
    resize(520, 420);
    auto* lay = new QVBoxLayout(this);
    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setQuickFilterVisible(false);
    // The grid's model is the data module's Q_Role source, the same name that roles() queries.
    cxGrid1->setModel(F_DataModule->source(QStringLiteral("Q_Role")));
    cxGrid1->setColumns({GridColumn(QStringLiteral("r_sn"), QStringLiteral("角色编号"), GridFormat::Text, 140),
                         GridColumn(QStringLiteral("r_name"), QStringLiteral("角色名称"), GridFormat::Text, 240)});
    lay->addWidget(cxGrid1, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnAdd = namedButton(this, "btnAdd", QStringLiteral("增加"), 90);
    btnModi = namedButton(this, "btnModi", QStringLiteral("修改"), 90);
    btnDel = namedButton(this, "btnDel", QStringLiteral("删除"), 90);
    btnExit = namedButton(this, "btnExit", QStringLiteral("退出"), 90);
    for (QPushButton* b : {btnAdd, btnModi, btnDel, btnExit}) row->addWidget(b);
    lay->addLayout(row);
    connect(btnAdd, &QPushButton::clicked, this, &TF_Role::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_Role::btnModiClick);
    connect(btnDel, &QPushButton::clicked, this, &TF_Role::btnDelClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Role::btnExitClick);
    // A double-click acts exactly like 修改, including its refusal of role 100001.
    connect(cxGrid1, &DataGrid::rowDoubleClicked, this, [this](int) { btnModiClick(); });
}

DataQuery* TF_Role::roles() const { return F_DataModule->query(QStringLiteral("Q_Role")); }

// Returns -1 when there are no roles. Otherwise it returns the grid's current row, or the query's
// record number when the grid reports a negative row.
int TF_Role::currentRow() const {
    DataQuery* q = roles();
    if (q->isEmpty()) return -1;
    const int row = cxGrid1->currentRow();
    return row >= 0 ? row : q->recNo();
}

// Scans every record for the r_sn and moves both the grid selection and the query to it. If there
// is no match, it returns false and moves neither.
bool TF_Role::selectRole(const QString& rSn) {
    DataQuery* q = roles();
    for (int r = 0; r < q->recordCount(); ++r) {
        if (q->valueAt(r, QStringLiteral("r_sn")).toString() == rSn) {
            cxGrid1->selectRow(r);
            q->setRecNo(r);
            return true;
        }
    }
    return false;
}

void TF_Role::FormActivate() {
    DataQuery* q = roles();
    const int row = currentRow();
    // The current role's id is saved before the reopen, so the same role can be located
    // afterwards. When no role is current, locate is skipped.
    const QString keep = row >= 0 ? q->valueAt(row, QStringLiteral("id")).toString() : QString();
    openQuery(q, QStringLiteral("select * from jxc_role order by id"));
    if (!keep.isEmpty()) q->locate(QStringLiteral("id"), keep);
    // std::max keeps a negative record number from reaching selectRow.
    if (!q->isEmpty()) cxGrid1->selectRow(std::max(0, q->recNo()));
}

void TF_Role::btnAddClick() { showForm<TF_Role_Add>(); }

void TF_Role::btnModiClick() {
    const int row = currentRow();
    if (row < 0) return;
    DataQuery* q = roles();
    // The query is moved to the chosen row before its r_sn is read.
    q->setRecNo(row);
    if (q->asString(QStringLiteral("r_sn")) == QLatin1String("100001")) {
        msgInfo(QStringLiteral("系统管理员不能修改！"));
        return;
    }
    showForm<TF_Role_Modi>();
}

void TF_Role::btnDelClick() {
    // Deleting needs right 7 of qtcz. This is checked first, outside guarded, and a failed check
    // shows its own refusal.
    if (!requireRight(QStringLiteral("qtcz"), 7)) return;
    guarded([this] {
        const int row = currentRow();
        if (row < 0) return;
        DataQuery* q = roles();
        const QString sn = q->valueAt(row, QStringLiteral("r_sn")).toString();
        // A role that any operator still holds cannot be deleted. Because this check runs before
        // the 100001 check, an in-use role 100001 gets the in-use message.
        if (!getSqlValue(QStringLiteral("select r_sn from jxc_admin where r_sn=:sn"), {{QStringLiteral("sn"), sn}})
                 .isEmpty()) {
            msgInfo(QStringLiteral("该角色已在使用，不能删除！"));
            return;
        }
        if (sn == QLatin1String("100001")) {
            msgInfo(QStringLiteral("系统管理员不能删除！"));
            return;
        }
        if (!msgConfirm(QStringLiteral("您确定要删除选中的角色吗？"))) return;
        // The query is moved to the chosen row again just before deleting, so deleteRecord removes
        // the row that was checked.
        q->setRecNo(row);
        q->deleteRecord();
    });
}

void TF_Role::btnExitClick() { close(); }

// Every way of closing the dialog passes through done, so Q_Role is closed whether the dialog is
// exited, accepted or rejected; FormActivate reopens it the next time.
void TF_Role::done(int r) {
    roles()->close();
    KeyedDialog::done(r);
}
