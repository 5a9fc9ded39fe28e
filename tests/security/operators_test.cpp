/*
 * Drives the operator window (TF_Admin) through its add, modify, delete, copy/paste and search
 * buttons against the test database, checking both the messages shown and the jxc_admin rows left
 * behind. The fixture opens and activates the window for each test and installs a show-form hook.
 * Every dialog the window opens is recorded by class name and handed to the current onDialog
 * callback, which fills its fields and presses OK before the window goes on. Tests that create
 * rows after SetUp call activateForm again, so the list is read anew before selectOperator looks
 * for them.
 */
#include "support/fixtures.h"
#include "support/operators.h"

#include "core/datagrid.h"
#include "core/helpers.h"
#include "security/admin.h"
#include "security/admin_add.h"
#include "security/admin_modi.h"
#include "security/password.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class Operators : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        w = form<TF_Admin>();
        activateForm(w);
        // Dialogs opened from the operator window are filled in by the test and confirmed.
        setShowFormHook([this](QDialog* d) {
            // Records each dialog's class so a test can check which dialog opened, or that none
            // did when the window refuses an action first.
            opened << d->metaObject()->className();
            if (onDialog) onDialog(d);
            // The hook's return takes the place of the dialog's modal result, so the window sees
            // whatever result code the callback left on the dialog.
            return d->result();
        });
    }

    QString pwdOf(const QString& name) {
        // The name is bound as a parameter, so names holding quotes are looked up without changing
        // the SQL text.
        return getSqlValue("select a_pwd from jxc_admin where a_name=:n", {{"n", name}});
    }

    // Fills the add dialog and presses "确定".
    void add(const QString& name, const QString& p1, const QString& p2, int roleIndex = 0) {
        // Captures the arguments by reference. This holds because the hook runs the callback
        // inside btnAddClick, before add returns; the callback is cleared afterwards so a later
        // dialog does not reach the dead references.
        onDialog = [&](QDialog* d) {
            auto* a = qobject_cast<TF_Admin_Add*>(d);
            // A failed ASSERT here only returns from the callback, leaving the dialog unconfirmed.
            ASSERT_TRUE(a);
            a->tname->setText(name);
            a->comRole->setCurrentIndex(roleIndex);
            a->tpwd->setText(p1);
            a->tpwd1->setText(p2);
            a->btnOKClick();
        };
        w->btnAddClick();
        onDialog = {};
    }

    // The window under test, made and activated in SetUp.
    TF_Admin* w = nullptr;
    // Class names of the dialogs opened, in order.
    QStringList opened;
    // Set per step by a test. When empty, the hook shows the dialog without touching it.
    std::function<void(QDialog*)> onDialog;
};

TEST_F(Operators, ListShowsOperatorsWithRoleNamesAndCount) {
    EXPECT_EQ(w->windowTitle(), QString("操作员设置"));
    EXPECT_EQ(w->cxGrid1->visibleFields(), QStringList({"a_sn", "a_name", "r_name"}));
    EXPECT_EQ(w->cxGrid1->captionOf("a_name"), QString("用户名称"));
    EXPECT_EQ(w->cxGrid1->displayText(0, "r_name"), QString("系统管理员"));
    EXPECT_EQ(w->lblCount->text(), QString("数量：1"));
}

TEST_F(Operators, AddChecksNamePasswordsAndUniqueness) {
    // Each case must be refused with its message. None may add a row, because the table keeps only
    // its seeded operator.
    struct Case { const char* name; const char* p1; const char* p2; const char* msg; } cases[] = {
        {"  ", "", "", "用户名称必须填写！"},
        {"张三", "a1", "a2", "两次密码输入不一致！"},
        {"ADMIN", "", "", "用户名称不能重复！"},  // names compare without case
        {" admin ", "", "", "用户名称不能重复！"},
    };
    for (const auto& c : cases) {
        msgs.clear();
        add(QString::fromUtf8(c.name), c.p1, c.p2);
        EXPECT_EQ(msgs.lastText(), QString::fromUtf8(c.msg)) << c.name;
        EXPECT_EQ(count("jxc_admin"), 1);
    }
}

TEST_F(Operators, AddStoresHashedPasswordAndRoleByCode) {
    // Two roles with one name: the one chosen is the one saved.
    makeRole("录入员");
    const QString second = makeRole("录入员");
    // Name and first password carry surrounding spaces, yet no message is expected. The row is
    // then found as 王五 and the hash matches "s3cret", so both the name and the passwords are
    // trimmed before they are compared and stored. Index 2 must resolve to the second of the two
    // same-named roles.
    add(" 王五 ", " s3cret ", "s3cret", 2);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    // The new code follows the seeded operator's.
    EXPECT_EQ(value("select a_sn from jxc_admin where a_name='王五'"), QString("100002"));
    EXPECT_EQ(value("select r_sn from jxc_admin where a_name='王五'"), second);
    EXPECT_EQ(value("select a_zreoje from jxc_admin where a_name='王五'"), QString("0"));
    const QString stored = pwdOf("王五");
    // The password is kept as an argon2id hash and is checked only through passwordMatches.
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_TRUE(passwordMatches(stored, "s3cret"));
    // The list is read again and stands on the new operator.
    EXPECT_EQ(w->lblCount->text(), QString("数量：2"));
    // After the save, the current row of the list query is the new operator.
    EXPECT_EQ(F_DataModule->query("Q_Admin")->asString("a_name"), QString("王五"));

    add("赵六", "", "");
    EXPECT_EQ(pwdOf("赵六"), QString(""));  // no password stays empty
    // Quotes become their stored form.
    add("O'Neil", "", "");
    // The ASCII apostrophe is stored as a typographic left quote.
    EXPECT_EQ(count("jxc_admin", "a_name='O‘Neil'"), 1);
}

TEST_F(Operators, ModifyNeverShowsThePasswordAndEmptyEditsKeepIt) {
    const QString r1 = makeRole("仓管");
    const QString r2 = makeRole("仓管");
    makeOperator("张三", r2, "old");
    const QString before = pwdOf("张三");
    // Re-activating reloads the list so the operator just made can be selected.
    activateForm(w);
    ASSERT_TRUE(w->selectOperator("张三"));
    onDialog = [&](QDialog* d) {
        auto* m = qobject_cast<TF_Admin_Modi*>(d);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->windowTitle(), QString("修改操作员"));
        EXPECT_EQ(m->tname->text(), QString("张三"));
        EXPECT_TRUE(m->tpwd->text().isEmpty());
        EXPECT_TRUE(m->tpwd1->text().isEmpty());
        // The two roles share a name, so the combo must have been positioned by role code for r2
        // to come back.
        EXPECT_EQ(getComboKey(m->comRole, m->comRole->currentIndex()), r2);  // by code, not by name
        m->comRole->setCurrentIndex(m->comRole->findData(r1));
        m->btnOKClick();
    };
    w->btnModiClick();
    EXPECT_EQ(opened, QStringList{"TF_Admin_Modi"});
    EXPECT_EQ(value("select r_sn from jxc_admin where a_name='张三'"), r1);
    // Both password boxes were left empty, so the stored hash is untouched while the role changes.
    EXPECT_EQ(pwdOf("张三"), before);

    ASSERT_TRUE(w->selectOperator("张三"));
    onDialog = [&](QDialog* d) {
        auto* m = qobject_cast<TF_Admin_Modi*>(d);
        m->tname->setText("张三丰");
        m->tpwd->setText("new");
        m->tpwd1->setText("new");
        m->btnOKClick();
    };
    w->btnModiClick();
    EXPECT_TRUE(passwordMatches(pwdOf("张三丰"), "new"));
    // The rename replaces the old name rather than adding a row.
    EXPECT_EQ(count("jxc_admin", "a_name='张三'"), 0);

    // Its own name is not a clash; another operator's is.
    makeOperator("李四", r1);
    ASSERT_TRUE(w->selectOperator("张三丰"));
    onDialog = [&](QDialog* d) {
        auto* m = qobject_cast<TF_Admin_Modi*>(d);
        m->tname->setText("李四");
        m->btnOKClick();
    };
    msgs.clear();
    w->btnModiClick();
    // Renaming to another operator's existing name is refused.
    EXPECT_EQ(msgs.lastText(), QString("用户名称不能重复！"));
}

TEST_F(Operators, AdminAndTheSessionsOperatorAreProtected) {
    ASSERT_TRUE(w->selectOperator("admin"));
    w->btnModiClick();
    EXPECT_EQ(msgs.lastText(), QString("系统管理员不能修改！"));
    // The refusal comes before any dialog is opened.
    EXPECT_TRUE(opened.isEmpty());
    w->btnDelClick();
    EXPECT_EQ(msgs.lastText(), QString("系统管理员不能删除！"));

    // The logged-in operator can be given another role but not renamed or deleted.
    makeOperator("张三", "100001");
    // Makes this operator the logged-in one for the following checks.
    actAs("张三");
    activateForm(w);
    ASSERT_TRUE(w->selectOperator("张三"));
    onDialog = [&](QDialog* d) {
        auto* m = qobject_cast<TF_Admin_Modi*>(d);
        m->tname->setText("李四");
        m->btnOKClick();
    };
    w->btnModiClick();
    EXPECT_EQ(msgs.lastText(), QString("当前登录的操作员不能改名！"));
    // The rename was refused, so the old name is still there.
    EXPECT_EQ(count("jxc_admin", "a_name='张三'"), 1);
    msgs.clear();
    w->btnDelClick();
    EXPECT_EQ(msgs.lastText(), QString("当前登录的操作员不能删除！"));
    EXPECT_EQ(count("jxc_admin", "a_name='张三'"), 1);
}

TEST_F(Operators, DeleteIsRefusedForOperatorsWithPurchasesOrSales) {
    const QString role = makeRole("r");
    makeOperator("采购员", role);
    makeOperator("销售员", role);
    makeOperator("退货员", role);
    // One purchase, one sale and one purchase-return document, each naming a different operator.
    execSql("insert into jxc_jhd (gl_djh,a_name) values ('CJ26031510001123','采购员')");
    execSql("insert into jxc_lsxsd (gl_djh,a_name) values ('XS26031510001123','销售员')");
    execSql("insert into jxc_thd (gl_djh,a_name) values ('CT26031510001123','退货员')");
    activateForm(w);
    // Purchases and sales both block deletion.
    for (const char* name : {"采购员", "销售员"}) {
        msgs.clear();
        ASSERT_TRUE(w->selectOperator(QString::fromUtf8(name)));
        w->btnDelClick();
        EXPECT_EQ(msgs.lastText(), QString("该操作员已发生过业务，不能删除！")) << name;
    }
    // Seeded operator plus the three made here.
    EXPECT_EQ(count("jxc_admin"), 4);

    // Only purchase returns: he can go, after the confirmation.
    ASSERT_TRUE(w->selectOperator("退货员"));
    msgs.clear();
    // The first confirmation is answered no. The second click, with the queue empty, is expected
    // to go through.
    msgs.confirmAnswers.enqueue(false);
    w->btnDelClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].kind, QString("confirm"));
    EXPECT_EQ(msgs.shown[0].title, QString("信息提醒"));
    EXPECT_EQ(msgs.shown[0].text, QString("您确定要删除当前操作员吗！"));
    EXPECT_EQ(count("jxc_admin", "a_name='退货员'"), 1);
    w->btnDelClick();
    EXPECT_EQ(count("jxc_admin", "a_name='退货员'"), 0);
    // Four rows less the deleted one.
    EXPECT_EQ(w->lblCount->text(), QString("数量：3"));
}

TEST_F(Operators, CopyPasteTwiceGivesOperatorsNamedAfterTheirCodes) {
    const QString role = makeRole("收银");
    makeOperator("张三", role, "pw");
    // A nonzero value, so the copy can be seen to carry this column over.
    execSql("update jxc_admin set a_zreoje=5 where a_name='张三'");
    activateForm(w);
    EXPECT_FALSE(w->actPaste->isEnabled());
    // With nothing copied, paste adds no row.
    w->actPasteClick();  // nothing copied yet
    EXPECT_EQ(count("jxc_admin"), 2);

    ASSERT_TRUE(w->selectOperator("张三"));
    w->actCopyClick();
    EXPECT_TRUE(w->actPaste->isEnabled());
    // The operator made here has code 100002, so the two pastes get 100003 and 100004, and each
    // code is appended to the copied name.
    w->actPasteClick();
    w->actPasteClick();
    EXPECT_EQ(value("select a_sn from jxc_admin where a_name='复制 张三100003'"), QString("100003"));
    EXPECT_EQ(value("select a_sn from jxc_admin where a_name='复制 张三100004'"), QString("100004"));
    for (const char* n : {"复制 张三100003", "复制 张三100004"}) {
        const QString name = QString::fromUtf8(n);
        // The stored hash is copied as it stands, not hashed anew.
        EXPECT_EQ(pwdOf(name), pwdOf("张三")) << n;  // the hash is copied, so the password works
        EXPECT_TRUE(passwordMatches(pwdOf(name), "pw"));
        EXPECT_EQ(getSqlValue("select r_sn from jxc_admin where a_name=:n", {{"n", name}}), role);
        EXPECT_EQ(getSqlValue("select a_zreoje from jxc_admin where a_name=:n", {{"n", name}}), QString("5"));
    }
    // A new activation forgets the copy.
    activateForm(w);
    EXPECT_FALSE(w->actPaste->isEnabled());
    w->actPasteClick();
    // Re-activating forgets the copy, so this paste adds nothing and the count stays at the two
    // pastes plus two.
    EXPECT_EQ(count("jxc_admin"), 4);
}

TEST_F(Operators, SearchFiltersByNameOrCodeUntilTheNextSearch) {
    const QString role = makeRole("r");
    makeOperator("张三", role);
    makeOperator("张小明", role);
    makeOperator("李四", role);
    activateForm(w);
    // Trimmed to one character, which occurs in two of the three new names.
    w->tkey->setText(" 张 ");
    w->btnSearchClick();
    EXPECT_EQ(w->lblCount->text(), QString("数量：2"));
    // The operators here get 100002 to 100004 in order, so this code matches only the third one.
    w->tkey->setText("100004");
    w->btnSearchClick();
    EXPECT_EQ(w->lblCount->text(), QString("数量：1"));
    EXPECT_EQ(F_DataModule->query("Q_Admin")->asString("a_name"), QString("李四"));
    // Activation keeps the last search instead of reloading everything.
    activateForm(w);  // still filtered
    EXPECT_EQ(w->lblCount->text(), QString("数量：1"));
    // The underscore is matched literally, not as a LIKE single-character wildcard, so nothing
    // matches.
    w->tkey->setText("_");  // no wildcard
    w->btnSearchClick();
    EXPECT_EQ(w->lblCount->text(), QString("数量：0"));
    w->tkey->clear();
    // An empty key lists all four operators again.
    w->btnSearchClick();
    EXPECT_EQ(w->lblCount->text(), QString("数量：4"));
}

}  // namespace
