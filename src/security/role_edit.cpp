/*
 * Builds the dialog body that the add and modify role dialogs share: a name edit, a tree of
 * checkable rights grouped as rightGroups() lists them, a select-all box and OK/Cancel. The rights
 * of a group travel as one string of '0'/'1' characters kept in that group's column of Q_Role.
 * buildTree turns those strings into check states and roleStrings turns the check states back into
 * strings. Subclasses supply btnOKClick and must put Q_Role on a row (append or edit) before
 * calling writeRole, which fills that row and posts it.
 */
#include "security/role_edit.h"
#include "core/keytable.h"

#include "core/datamodule.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "security/rights.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const char* const kRoleSql = "select * from jxc_role order by id";
}

RoleEditor::RoleEditor(QWidget* parent) : KeyedDialog(parent) {
    // F5 calls the same virtual OK handler as the button, so each subclass's checks and save run
    // on either path.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    resize(440, 620);
    auto* lay = new QVBoxLayout(this);
    grpInfo = new QGroupBox(QStringLiteral("角色信息"), this);
    grpInfo->setObjectName(QStringLiteral("grpInfo"));
    auto* form = new QFormLayout(grpInfo);
    tname = makeEdit(grpInfo, "tname", 32);
    tname->setValidator(refusedCharsValidator(tname));
    form->addRow(QStringLiteral("角色名称："), tname);
    lay->addWidget(grpInfo);

    grpRights = new QGroupBox(QStringLiteral("操作权限"), this);
    grpRights->setObjectName(QStringLiteral("grpRights"));
    auto* rl = new QVBoxLayout(grpRights);
    chkTree = new QTreeWidget(grpRights);
    chkTree->setObjectName(QStringLiteral("chkTree"));
    chkTree->setHeaderHidden(true);
    chkTree->setColumnCount(1);
    rl->addWidget(chkTree, 1);
    chkAll = new QCheckBox(QStringLiteral("全选"), grpRights);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    rl->addWidget(chkAll);
    lay->addWidget(grpRights, 1);

    auto* row = new QHBoxLayout;
    row->addStretch();
    btnOK = namedButton(this, "btnOK", QStringLiteral("确定(F5)"), 90);
    btnCancel = namedButton(this, "btnCancel", QStringLiteral("取消(Esc)"), 90);
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    lay->addLayout(row);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkAll, &QCheckBox::toggled, this, &RoleEditor::chkAllClick);
}

void RoleEditor::buildTree(const QHash<QString, QString>& strings) {
    chkTree->clear();
    for (const RightGroup& g : rightGroups()) {
        auto* top = new QTreeWidgetItem(chkTree, QStringList(g.caption));
        // ItemIsAutoTristate lets a group item show checked, unchecked or partial from its leaves,
        // so only the leaves hold the stored state.
        top->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        top->setData(0, Qt::UserRole, g.column);
        // A group with no entry in strings gets an empty string, so all its leaves start
        // unchecked.
        const QString s = strings.value(g.column);
        for (const RightDef& r : g.rights) {
            auto* leaf = new QTreeWidgetItem(top, QStringList(r.label));
            leaf->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // position is 1-based: position 3 reads s.at(2). The size test runs first, so a string
            // shorter than the position leaves the leaf off; for example position 5 with s = "101"
            // is unchecked.
            const bool on = r.position <= s.size() && s.at(r.position - 1) == QLatin1Char('1');
            leaf->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        }
    }
    chkTree->expandAll();
    // Without the blocker, resetting a ticked chkAll would emit toggled(false), and chkAllClick
    // would uncheck every leaf just loaded.
    QSignalBlocker block(chkAll);
    chkAll->setChecked(false);
}

// Only leaves are set; the tristate group items follow them. Unticking the box clears every leaf,
// including leaves that were checked before it was ticked.
void RoleEditor::chkAllClick(bool checked) {
    for (int i = 0; i < chkTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = chkTree->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) top->child(j)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Gives one string per top-level group in tree order, one character per leaf in leaf order: a
// group of three leaves with the first and third checked gives "101".
QStringList RoleEditor::roleStrings() const {
    QStringList out;
    for (int i = 0; i < chkTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = chkTree->topLevelItem(i);
        QString s;
        for (int j = 0; j < top->childCount(); ++j)
            s += top->child(j)->checkState(0) == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
        out << s;
    }
    return out;
}

QString RoleEditor::checkedName() {
    const QString name = safeSqlTextLite(tname->text().trimmed());
    if (name.isEmpty()) {
        msgInfo(QStringLiteral("角色名称必须填写！"));
        tname->setFocus();
    }
    return name;
}

void RoleEditor::writeRole(const QString& name) {
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Role"));
    q->setField(QStringLiteral("r_name"), name);
    const QStringList strings = roleStrings();
    // Groups and strings are paired by index, and the loop stops at the shorter list.
    for (int i = 0; i < rightGroups().size() && i < strings.size(); ++i)
        q->setField(rightGroups().at(i).column, strings.at(i));
    // rcgl is written empty on every save, for new and modified roles alike.
    q->setField(QStringLiteral("rcgl"), QString());
    q->post();
}

DataQuery* RoleEditor::openRoles() {
    // The role window opens Q_Role; a dialog opened on its own opens it here.
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Role"));
    // The query runs only when Q_Role is closed, so an already open Q_Role keeps its rows and
    // cursor, which the modify dialog reads.
    if (!q->isOpen()) openQuery(q, QString::fromLatin1(kRoleSql));
    return q;
}
