/*
 * Builds the form shared by the add and modify dialogs: name, role, two password fields and a
 * hidden amount. F5 and the OK button both call the pure virtual btnOKClick, which each subclass
 * implements. checkedName holds the checks both dialogs make before writing, and selectedRole and
 * zreoje read the remaining fields in the form they are stored in.
 */
#include "security/admin_edit.h"
#include "core/keytable.h"

#include "core/datamodule.h"
#include "core/dialect.h"
#include "core/helpers.h"
#include "core/prompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AdminEditor::AdminEditor(QWidget* parent) : KeyedDialog(parent) {
    // The call is virtual, so F5 runs the subclass's btnOKClick.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setFixedWidth(380);
    auto* lay = new QVBoxLayout(this);
    grpInfo = new QGroupBox(QStringLiteral("操作员信息"), this);
    grpInfo->setObjectName(QStringLiteral("grpInfo"));
    auto* form = new QFormLayout(grpInfo);
    form->setVerticalSpacing(10);
    tname = makeEdit(grpInfo, "tname", 16);
    comRole = new QComboBox(grpInfo);
    comRole->setObjectName(QStringLiteral("comRole"));
    tpwd = makeEdit(grpInfo, "tpwd", 16, true);
    tpwd1 = makeEdit(grpInfo, "tpwd1", 16, true);
    tzreoje = makeEdit(grpInfo, "tzreoje");
    // tzreoje is created but never added to the form; zreoje still reads its text.
    tzreoje->setVisible(false);
    form->addRow(QStringLiteral("用户名称："), tname);
    form->addRow(QStringLiteral("所属角色："), comRole);
    form->addRow(QStringLiteral("用户密码："), tpwd);
    form->addRow(QStringLiteral("验证密码："), tpwd1);
    lay->addWidget(grpInfo);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnOK = namedButton(this, "btnOK", QStringLiteral("确定(F5)"), 90);
    btnCancel = namedButton(this, "btnCancel", QStringLiteral("取消(Esc)"), 90);
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    lay->addLayout(row);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Cancel rejects straight away, without any check.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Roles are listed by name with r_sn as each item's key. selectedRole reads that key, and
// TF_Admin_Modi finds a role by it with findData.
void AdminEditor::fillRoles() {
    fillKeyCombo(comRole, QStringLiteral("jxc_role"), QStringLiteral("r_name"), QString(), QStringLiteral("id"),
                 QStringLiteral("r_sn"));
}

QString AdminEditor::selectedRole() const { return getComboKey(comRole, comRole->currentIndex()); }

// A value that is not a number reads as 0; for example " 1.5 " reads as 1.5 and "abc" as 0.
double AdminEditor::zreoje() const { return tzreoje->text().trimmed().toDouble(); }

// The first failing check shows its message, puts focus on its field, and returns an empty string.
// The passwords are compared trimmed, so two empty fields pass.
QString AdminEditor::checkedName(const QString& exceptId) {
    const QString name = safeSqlTextLite(tname->text().trimmed());
    if (name.isEmpty()) {
        msgInfo(QStringLiteral("用户名称必须填写！"));
        tname->setFocus();
        return {};
    }
    if (tpwd->text().trimmed() != tpwd1->text().trimmed()) {
        msgInfo(QStringLiteral("两次密码输入不一致！"));
        tpwd->setFocus();
        return {};
    }
    if (selectedRole().isEmpty()) {
        msgInfo(QStringLiteral("请选择所属角色！"));
        comRole->setFocus();
        return {};
    }
    // When modifying, the row's own id is excluded, so keeping an unchanged name is no clash. When
    // adding, any row with the name counts.
    const QString clash =
        exceptId.isEmpty()
            ? getSqlValue(QStringLiteral("select a_name from jxc_admin where %1").arg(equalNoCase(QStringLiteral("a_name"), QStringLiteral(":n"))),
                          {{QStringLiteral("n"), name}})
            : getSqlValue(QStringLiteral("select a_name from jxc_admin where %1 and id<>:id").arg(equalNoCase(QStringLiteral("a_name"), QStringLiteral(":n"))),
                          {{QStringLiteral("n"), name}, {QStringLiteral("id"), exceptId}});
    if (!clash.isEmpty()) {
        msgInfo(QStringLiteral("用户名称不能重复！"));
        tname->setFocus();
        return {};
    }
    return name;
}
