/*
 * Drives the role window (TF_Role) and its add and modify dialogs. The tests check how the checked
 * leaves of the rights tree become one string of '0'/'1' per group in jxc_role, which roles are
 * protected, and how checkRight and the refusal texts read those strings. As in the operator
 * tests, a show-form hook records each dialog's class and lets onDialog fill the dialog and press
 * OK before the window goes on. Leaves are addressed by group index and a 1-based position, the
 * same position a right's character has in its group's string.
 */
#include "support/fixtures.h"
#include "support/operators.h"

#include "core/datagrid.h"
#include "security/rights.h"
#include "security/role.h"
#include "security/role_add.h"
#include "security/role_modi.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

class Roles : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        w = form<TF_Role>();
        activateForm(w);
        setShowFormHook([this](QDialog* d) {
            opened << d->metaObject()->className();
            if (onDialog) onDialog(d);
            return d->result();
        });
    }

    // Position is 1-based, like a character position in a right string, hence the minus one.
    static QTreeWidgetItem* leaf(QTreeWidget* t, int group, int position) {
        return t->topLevelItem(group)->child(position - 1);
    }

    QString roleValue(const QString& column, const QString& name) {
        // The column name goes into the SQL text; only the role name is bound.
        return getSqlValue("select " + column + " from jxc_role where r_name=:n", {{"n", name}});
    }

    TF_Role* w = nullptr;
    QStringList opened;
    std::function<void(QDialog*)> onDialog;
};

TEST_F(Roles, TreeHasTheSixGroupsWithTheirLeaves) {
    auto* d = form<TF_Role_Add>();
    activateForm(d);
    ASSERT_EQ(d->chkTree->topLevelItemCount(), 6);
    const char* groups[] = {"入库管理", "出库管理", "库存管理", "统计报表", "往来帐款", "其它操作"};
    // These leaf counts are also the lengths of the six right strings, 53 characters in all.
    const int sizes[] = {11, 11, 4, 7, 7, 13};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(d->chkTree->topLevelItem(i)->text(0), QString::fromUtf8(groups[i]));
        EXPECT_EQ(d->chkTree->topLevelItem(i)->childCount(), sizes[i]);
    }
    EXPECT_EQ(leaf(d->chkTree, 0, 2)->text(0), QString("采购入库审核"));
    EXPECT_EQ(leaf(d->chkTree, 5, 13)->text(0), QString("显示商品成本价"));
    // A fresh dialog has every leaf unchecked, giving one all-zero string per group.
    EXPECT_EQ(d->roleStrings(), QStringList({"00000000000", "00000000000", "0000", "0000000", "0000000",
                                              "0000000000000"}));
}

// Each case checks leaves in a new add dialog and compares three of the stored strings. For
// example, the second leaf of group 0 gives a 1 only at position 2 of cggl, and the third leaf of
// group 2 gives kcgl "0010".
TEST_F(Roles, AddWritesTheStringsOfTheCheckedLeaves) {
    struct Case {
        const char* name;
        std::function<void(TF_Role_Add*)> check;
        const char* cggl;
        const char* kcgl;
        const char* qtcz;
    } cases[] = {
        {"只审核", [](TF_Role_Add* d) { leaf(d->chkTree, 0, 2)->setCheckState(0, Qt::Checked); },
         "01000000000", "0000", "0000000000000"},
        {"全部", [](TF_Role_Add* d) { d->chkAll->setChecked(true); }, "11111111111", "1111", "1111111111111"},
        {"成本", [](TF_Role_Add* d) {
             leaf(d->chkTree, 5, 13)->setCheckState(0, Qt::Checked);
             leaf(d->chkTree, 2, 3)->setCheckState(0, Qt::Checked);
         },
         "00000000000", "0010", "0000000000001"},
        {"整组", [](TF_Role_Add* d) { d->chkTree->topLevelItem(2)->setCheckState(0, Qt::Checked); },
         "00000000000", "1111", "0000000000000"},
    };
    for (const auto& c : cases) {
        onDialog = [&](QDialog* dlg) {
            auto* d = qobject_cast<TF_Role_Add*>(dlg);
            ASSERT_TRUE(d);
            d->tname->setText(QString::fromUtf8(c.name));
            c.check(d);
            d->btnOKClick();
        };
        w->btnAddClick();
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(roleValue("cggl", name), QString(c.cggl)) << c.name;
        EXPECT_EQ(roleValue("kcgl", name), QString(c.kcgl)) << c.name;
        EXPECT_EQ(roleValue("qtcz", name), QString(c.qtcz)) << c.name;
        // The strings not compared still have their group's full length: 11 for group 1, and 7
        // each for groups 3 and 4.
        EXPECT_EQ(roleValue("xsgl", name).size(), 11);
        EXPECT_EQ(roleValue("tjgl", name).size(), 7);
        EXPECT_EQ(roleValue("wlzk", name).size(), 7);
        EXPECT_EQ(roleValue("rcgl", name), QString(""));
    }
    // Codes follow the seeded role, so the first and fourth added roles get 100002 and 100005, and
    // the grid counts five rows.
    EXPECT_EQ(value("select r_sn from jxc_role where r_name='只审核'"), QString("100002"));
    EXPECT_EQ(value("select r_sn from jxc_role where r_name='整组'"), QString("100005"));
    EXPECT_EQ(w->cxGrid1->recordCountText(), QString("记录数：5"));
}

TEST_F(Roles, AddRefusesAnEmptyNameAndUnticksAll) {
    onDialog = [&](QDialog* dlg) {
        auto* d = qobject_cast<TF_Role_Add*>(dlg);
        d->tname->setText("   ");
        // Ticking and then unticking "all" must leave all 53 characters at 0.
        d->chkAll->setChecked(true);
        d->chkAll->setChecked(false);
        EXPECT_EQ(d->roleStrings().join(""), QString(53, '0'));
        d->btnOKClick();
    };
    w->btnAddClick();
    EXPECT_EQ(msgs.lastText(), QString("角色名称必须填写！"));
    // The blank name is refused, so only the seeded role remains.
    EXPECT_EQ(count("jxc_role"), 1);
}

TEST_F(Roles, ModifyShowsTheRoleAndKeepsItsCode) {
    // Seeds a role whose kcgl and qtcz strings are set directly, to see that the tree is checked
    // from them.
    const QString sn = makeRole("仓管", {{"kcgl", "0110"}, {"qtcz", "1000000000001"}});
    activateForm(w);
    ASSERT_TRUE(w->selectRole(sn));
    onDialog = [&](QDialog* dlg) {
        auto* d = qobject_cast<TF_Role_Modi*>(dlg);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->tname->text(), QString("仓管"));
        EXPECT_EQ(d->roleStrings().at(2), QString("0110"));
        EXPECT_EQ(d->roleStrings().at(5), QString("1000000000001"));
        // Unticking the second leaf of group 2 turns kcgl "0110" into "0010". Ticking the first
        // leaf of group 1 makes xsgl "10000000000".
        leaf(d->chkTree, 2, 2)->setCheckState(0, Qt::Unchecked);
        leaf(d->chkTree, 1, 1)->setCheckState(0, Qt::Checked);
        d->tname->setText(" 库管 ");
        d->btnOKClick();
    };
    w->btnModiClick();
    EXPECT_EQ(opened, QStringList{"TF_Role_Modi"});
    // The row is found by its unchanged code. The name is stored trimmed, and the count shows no
    // row was added.
    EXPECT_EQ(value("select r_name from jxc_role where r_sn='" + sn + "'"), QString("库管"));
    EXPECT_EQ(value("select kcgl from jxc_role where r_sn='" + sn + "'"), QString("0010"));
    EXPECT_EQ(value("select xsgl from jxc_role where r_sn='" + sn + "'"), QString("10000000000"));
    EXPECT_EQ(count("jxc_role"), 2);
}

TEST_F(Roles, AdministratorRoleAndRolesInUseAreProtected) {
    // 100001 is the administrator role.
    ASSERT_TRUE(w->selectRole("100001"));
    w->btnModiClick();
    EXPECT_EQ(msgs.lastText(), QString("系统管理员不能修改！"));
    EXPECT_TRUE(opened.isEmpty());
    w->btnDelClick();  // admin uses it: the first check answers
    EXPECT_EQ(msgs.lastText(), QString("该角色已在使用，不能删除！"));

    const QString used = makeRole("在用");
    const QString spare = makeRole("空闲");
    makeOperator("张三", used);
    activateForm(w);
    ASSERT_TRUE(w->selectRole(used));
    w->btnDelClick();
    EXPECT_EQ(msgs.lastText(), QString("该角色已在使用，不能删除！"));

    ASSERT_TRUE(w->selectRole(spare));
    msgs.clear();
    // The first confirmation is declined, so both made roles stay. The second delete goes through
    // and removes only the spare role.
    msgs.confirmAnswers.enqueue(false);
    w->btnDelClick();
    EXPECT_EQ(msgs.lastText(), QString("您确定要删除选中的角色吗？"));
    EXPECT_EQ(count("jxc_role"), 3);
    w->btnDelClick();
    EXPECT_EQ(count("jxc_role"), 2);
    EXPECT_EQ(count("jxc_role", "r_sn='" + spare + "'"), 0);
}

TEST_F(Roles, CheckRightReadsOneCharacterOfTheCurrentRole) {
    // Positions count from 1 in the current role's string; the session starts with the
    // administrator role.
    EXPECT_TRUE(checkRight("cggl", 1));
    EXPECT_TRUE(checkRight("qtcz", 32));
    EXPECT_FALSE(checkRight("cggl", 33));  // the administrator's strings have 32 characters
    EXPECT_FALSE(checkRight("cggl", 0));
    EXPECT_FALSE(checkRight("a_pwd from jxc_admin --", 1));  // only the right strings are read

    const QString sn = makeRole("r", {{"cggl", "0100"}, {"qtcz", "1x"}});
    // Switches the role checkRight reads, without logging anyone in.
    G.CurrentRoleSn = sn;
    EXPECT_FALSE(checkRight("cggl", 1));
    // cggl is "0100", so only position 2 holds a 1.
    EXPECT_TRUE(checkRight("cggl", 2));
    EXPECT_FALSE(checkRight("cggl", 11));  // shorter string
    EXPECT_TRUE(checkRight("qtcz", 1));
    EXPECT_FALSE(checkRight("qtcz", 2));  // anything but "1" denies
    G.CurrentRoleSn = "999999";
    EXPECT_FALSE(checkRight("cggl", 2));  // no such role
}

TEST_F(Roles, RefusalTextsOfTheRightsTable) {
    // rightRefusalText gives the text for one right by column and position, and refusalMessage
    // wraps it in the full refusal sentence.
    EXPECT_EQ(refusalMessage(rightRefusalText("cggl", 3)), QString("您没有权限进行采购退货！"));
    EXPECT_EQ(rightRefusalText("kcgl", 1), QString("库存盘点录入！"));
    EXPECT_EQ(rightRefusalText("qtcz", 2), QString("供货商管理！"));
    EXPECT_EQ(rightRefusalText("qtcz", 10), QString("备份/恢复数据库！"));
    EXPECT_EQ(rightRefusalText("tjgl", 5), QString("发货成本统计！"));
    EXPECT_EQ(rightRefusalText("wlzk", 7), QString("商品库存查询！"));
    // The last other-operations right has no refusal text.
    EXPECT_EQ(rightRefusalText("qtcz", 13), QString(""));
}

}  // namespace
