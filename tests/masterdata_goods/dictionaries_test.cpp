/*
 * Tests the unit, colour, shelf and department list windows. Each test opens a window, answers its
 * add dialog through a show-form hook, and checks the dictionary tables. Where the goods add
 * dialog is also open, it checks that dialog's combo boxes too. The fixture loads the system
 * parameters before each test. New codes are expected to count up from the seeded rows, which
 * start at 100001.
 */
#include "core/datagrid.h"
#include "masterdata/color.h"
#include "masterdata/color_add.h"
#include "masterdata/dept.h"
#include "masterdata/dept_sele.h"
#include "masterdata/dwgl.h"
#include "masterdata/dwgl_add.h"
#include "masterdata/hjxx.h"
#include "masterdata/spxxgl_add.h"
#include "support/fixtures.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

class DictTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadSystemParams();
    }
    // Answers the add dialog of a list window with a name.
    void typeIntoAddDialog(const QString& name) {
        // The hook stays installed for every later dialog until it is replaced. Any dialog that is
        // not a DictAddDialog is rejected. The add dialog reports whatever result its own save
        // left, so a refused name closes it unaccepted.
        setShowFormHook([this, name](QDialog* d) {
            auto* add = qobject_cast<DictAddDialog*>(d);
            if (!add) return int(QDialog::Rejected);
            add->tname->setText(name);
            add->btnSaveClick();
            return add->result();
        });
    }
    static void selectSn(DictListWindow* w, const QString& sn) {
        DataQuery* q = w->listQuery();
        // ASSERT_TRUE here only returns from this helper, so when the code is missing the test
        // carries on with the previous selection.
        ASSERT_TRUE(q->locate(w->member().snColumn, sn)) << sn.toStdString();
        w->cxGrid1->selectRow(q->recNo());
    }
};

}  // namespace

TEST_F(DictTest, UnitAddedNewestFirstAndBackInTheGoodsDialog) {
    auto* goods = form<TF_Spxxgl_Add>();
    // Activating the goods dialog first makes it the caller that the unit window reports back to.
    goods->FormActivate();  // GoodsAddCaller "spxxgl_add"
    auto* w = form<TF_Dwgl>();
    w->FormActivate();
    typeIntoAddDialog(QStringLiteral("  "));
    w->btnAddClick();
    EXPECT_EQ(msgs.texts(), QStringList{"单位名称必须填写！"});
    // The two seeded units are still the only ones, so the blank name added nothing.
    EXPECT_EQ(count("jxc_dw"), 2);

    // With 100001 and 100002 seeded, the new unit gets 100003. Its ASCII apostrophe comes back as
    // a full-width quote.
    typeIntoAddDialog(QStringLiteral("O'箱"));
    w->btnAddClick();
    EXPECT_EQ(value("select dw_name from jxc_dw where dw_sn='100003'"), "O‘箱");  // stored escaped
    EXPECT_EQ(w->cxGrid1->displayText(0, "dw_name"), "O‘箱");                     // newest first
    EXPECT_EQ(w->currentName(), "O‘箱");
    w->btnOKClick();
    EXPECT_EQ(goods->ComDw->currentText(), "O‘箱");
    // The add-a-new-unit entry stays first, ahead of the units themselves.
    EXPECT_EQ(goods->ComDw->itemText(0), "增加新单位...");

    // Deleting the unit the dialog shows takes it out of the dialog's list.
    w->FormActivate();
    selectSn(w, "100003");
    w->btnDeleClick();
    EXPECT_EQ(count("jxc_dw", "dw_sn='100003'"), 0);
    EXPECT_EQ(goods->ComDw->findText("O‘箱"), -1);
}

TEST_F(DictTest, ColourGoesIntoTheGoodsDialogAtOnce) {
    auto* goods = form<TF_Spxxgl_Add>();
    goods->FormActivate();
    auto* w = form<TF_Color>();
    w->FormActivate();
    // Colours follow the same scheme: after the two seeded ones, the new colour gets 100003.
    typeIntoAddDialog(QStringLiteral("绿色"));
    w->btnAddClick();
    EXPECT_EQ(value("select color_sn from jxc_color where color_name='绿色'"), "100003");
    EXPECT_EQ(goods->comColor->currentText(), "绿色");  // before the colour window closes
}

TEST_F(DictTest, DefaultShelfCannotBeDeleted) {
    auto* w = form<TF_HJxx>();
    w->FormActivate();
    selectSn(w, "100001");
    w->btnDeleClick();
    EXPECT_EQ(msgs.texts(), QStringList{"默认货架不能删除！"});
    EXPECT_EQ(count("jxc_hjxx"), 1);

    typeIntoAddDialog(QStringLiteral("A区"));
    w->btnAddClick();
    EXPECT_EQ(value("select hj_sn from jxc_hjxx where hj_name='A区'"), "100002");
    EXPECT_EQ(w->currentSn(), "100002");
    msgs.clear();
    w->btnDeleClick();
    EXPECT_EQ(msgs.texts(), QStringList{"您确定要删除该货架信息吗！"});
    // Back at one shelf: with no answer queued, the confirmation is accepted and the new shelf is
    // deleted.
    EXPECT_EQ(count("jxc_hjxx"), 1);
}

TEST_F(DictTest, DepartmentInUseCannotBeDeleted) {
    // Department 100002 is referenced from jxc_scrkd and 100003 from jxc_bmlyd; either reference
    // alone blocks deletion.
    execSql("insert into jxc_scrkd (gl_djh,de_sn) values ('SC26031510001123','100002')");
    execSql("insert into jxc_bmlyd (gl_djh,de_sn) values ('LY26031510001123','100003')");
    auto* w = form<TF_Dept>();
    w->FormActivate();
    for (const char* sn : {"100002", "100003"}) {
        msgs.clear();
        selectSn(w, sn);
        w->btnDeleClick();
        EXPECT_EQ(msgs.texts(), QStringList{"该部门已经在使用，不能删除！"}) << sn;
    }
    // All four seeded departments remain after the two refusals.
    EXPECT_EQ(count("jxc_dept"), 4);
    msgs.clear();
    selectSn(w, "100004");
    w->btnDeleClick();
    EXPECT_EQ(msgs.texts(), QStringList{"您确定要删除该部门信息吗！"});
    EXPECT_EQ(count("jxc_dept", "de_sn='100004'"), 0);

    // Renaming keeps the code; the caller's FormMode survives the dialog.
    G.FormMode = QStringLiteral("scrk");
    selectSn(w, "100001");
    typeIntoAddDialog(QStringLiteral("一车间"));
    w->btn_ModiClick();
    EXPECT_EQ(value("select de_name from jxc_dept where de_sn='100001'"), "一车间");
    EXPECT_EQ(G.FormMode, "scrk");
    typeIntoAddDialog(QStringLiteral("二车间"));
    w->btnAddClick();
    // Once 100004 is deleted, the largest code is 100003, so the new department gets 100004 again.
    EXPECT_EQ(value("select de_sn from jxc_dept where de_name='二车间'"), "100004");  // the largest code + 1
}
