/*
 * Tests the goods catalogue, the goods add and modify dialogs, the class tree, pictures and
 * printing against the fixture's database. Dialogs opened by the catalogue are driven through
 * show-form hooks. Confirmations and file choices are answered from the queues in msgs, and
 * printed reports are captured as HTML through a report output hook. Results are checked by
 * querying jxc_goods, its opening-stock rows in jxc_goodslist and the tables that refer to a goods
 * code.
 */
#include "core/datagrid.h"
#include "core/helpers.h"
#include "core/report.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsops.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_modi.h"
#include "masterdata/spxxgl_pic.h"
#include "masterdata/spxxgl_sele.h"
#include "schema/ledgerrows.h"
#include "support/fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTest>

namespace {

class GoodsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadSystemParams();
    }

    TF_Spxxgl_Add* openAdd() {
        auto* w = form<TF_Spxxgl_Add>();
        w->FormActivate();
        return w;
    }
    // Class 2 is the seeded default class, code 1000. The class is only taken over once the class
    // OK button is pressed, which also fills in the next goods code.
    static void chooseClass(GoodsDialogBase* w, int cid) {
        ASSERT_TRUE(w->DBTreeView->selectCid(cid));
        w->btnClassOKClick();
    }
    // Adds a goods item of the default class through the add dialog; returns its code.
    QString addGoods(const QString& name, double kc = 0, double average = 0, double jj = 0) {
        auto* w = openAdd();
        chooseClass(w, 2);
        w->g_name->setText(name);
        w->g_jj->setValue(jj);
        w->g_kc->setValue(kc);
        w->g_pjjj->setValue(average);
        // Arguments left at 0 are saved as 0.
        const QString code = w->g_sn->text();
        w->btnSaveClick();
        return code;
    }
    TF_Spxxgl* openCatalogue() {
        auto* w = form<TF_Spxxgl>();
        w->FormActivate();
        return w;
    }
    static void selectGoods(TF_Spxxgl* w, const QString& code) {
        DataQuery* q = F_DataModule->query(QStringLiteral("Q_Goods"));
        ASSERT_TRUE(q->locate(QStringLiteral("g_sn"), code)) << code.toStdString();
        w->cxGridView->selectRow(q->recNo());
    }
    // An empty or NULL result converts to 0.
    double num(const QString& sql) { return value(sql).toDouble(); }
};

}  // namespace

// ---- adding goods -------------------------------------------------------------------------------

TEST_F(GoodsTest, AddWithOpeningStockWritesGoodsAndItsOpeningRow) {
    auto* w = openAdd();
    chooseClass(w, 2);
    // The catalogue holds only the seed row "00000000", so class 2 starts its numbering at
    // 20000001.
    EXPECT_EQ(w->g_sn->text(), "20000001");  // class 2, the first code of an empty catalogue
    // The surrounding spaces are trimmed on save.
    w->g_name->setText(QStringLiteral(" 红色苹果 "));
    w->g_kc->setValue(5);
    w->g_pjjj->setValue(2);
    EXPECT_DOUBLE_EQ(w->tcbze->value(), 10);  // 商品均价 × 期初库存
    w->btnSaveClick();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    const QString g = QStringLiteral("from jxc_goods where g_sn='20000001'");
    EXPECT_EQ(value("select g_name " + g), "红色苹果");
    // The initials are derived from the name: 红色苹果 gives HSPG.
    EXPECT_EQ(value("select g_jm " + g), "HSPG");
    EXPECT_EQ(num("select g_jj " + g), 2);  // the purchase price defaults to the average cost
    EXPECT_EQ(num("select g_scjj " + g), 2);
    EXPECT_EQ(num("select g_cbj " + g), 2);
    EXPECT_EQ(num("select g_pjjj " + g), 2);
    // g_hyj is the stock value: 5 × 2 = 10.
    EXPECT_EQ(num("select g_hyj " + g), 10);
    EXPECT_EQ(num("select g_kc " + g), 5);
    EXPECT_EQ(value("select gc_cid " + g), "2");
    EXPECT_EQ(value("select gc_sn " + g), "1000");
    EXPECT_EQ(value("select ghs_sn " + g), "100001");
    // Only dw_name is left empty, since no unit was chosen.
    EXPECT_EQ(value("select hj_name " + g), "默认货架");  // the first shelf is preselected
    EXPECT_EQ(value("select dw_name " + g), "");
    // The four flags concatenate to "0000", so each one is stored as 0.
    EXPECT_EQ(value("select cast(g_jy as text)||cast(g_cgpl as text)||cast(g_xspl as text)||cast(g_tjsp as text) " + g), "0000");
    EXPECT_EQ(num("select g_dzll " + g), 1);
    EXPECT_TRUE(value("select g_sptm is null " + g) == "1");

    const QString qc = QStringLiteral("from jxc_goodslist where g_sn='20000001' and gl_flag='qc'");
    EXPECT_EQ(count("jxc_goodslist"), 1);
    // The opening row has an empty document number and date, the current user, and the default
    // supplier's name.
    EXPECT_EQ(value("select gl_djh||'|'||gl_kdrq||'|'||gl_note||'|'||a_name||'|'||ghs_name " + qc),
              "||期初数|admin|普通供货商");
    EXPECT_EQ(num("select gl_sl " + qc), 5);
    EXPECT_EQ(num("select gl_dj " + qc), 2);
    EXPECT_EQ(num("select gl_zje " + qc), 10);  // 2 × 5
    EXPECT_EQ(num("select gl_kc " + qc), 5);
    // Stock, remaining quantity and average cost on the opening row all mirror the goods row.
    EXPECT_EQ(num("select gl_sysl " + qc), 5);
    EXPECT_EQ(num("select gl_pjjj " + qc), 2);
    EXPECT_EQ(num("select gl_kczje " + qc), 10);

    // Ready for the next item of the same class.
    EXPECT_EQ(w->gc_name->text(), "默认类别");
    // The class stays chosen and the code advances by one, so several items can be entered in a
    // row.
    EXPECT_EQ(w->g_sn->text(), "20000002");
    EXPECT_TRUE(w->g_name->text().isEmpty());
    EXPECT_EQ(w->g_kc->value(), 0);
}

TEST_F(GoodsTest, OpeningRowIsWrittenWithoutAnyUsableSupplier) {
    // No supplier row at all: the goods keeps an empty supplier and still gets its opening row.
    execSql("delete from jxc_ghsxx");
    // Three at an average of 1.5 gives the 4.5 checked below.
    addGoods(QStringLiteral("铁钉"), 3, 1.5);
    EXPECT_EQ(count("jxc_goods", "g_sn='20000001'"), 1);
    EXPECT_EQ(count("jxc_goodslist", "g_sn='20000001' and gl_flag='qc'"), 1);
    EXPECT_EQ(num("select gl_kczje from jxc_goodslist where g_sn='20000001'"), 4.5);
    EXPECT_EQ(value("select ghs_name from jxc_goodslist where g_sn='20000001'"), "");

    // A supplier that was forbidden after it became the goods' supplier.
    execSql("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_default,ghs_forbid) values ('100002','甲',1,0)");
    addGoods(QStringLiteral("螺丝"), 0);
    // The opening row is written even when the opening quantity is 0.
    EXPECT_EQ(count("jxc_goodslist", "g_sn='20000002' and gl_flag='qc' and gl_sl=0"), 1);
    EXPECT_EQ(value("select ghs_name from jxc_goodslist where g_sn='20000002'"), "甲");
}

TEST_F(GoodsTest, AddRefusals) {
    addGoods(QStringLiteral("苹果"));
    auto* w = openAdd();
    w->g_name->setText(QStringLiteral("梨"));
    // No class has been chosen yet, so that refusal comes before any check on the code.
    w->g_sn->setText(QStringLiteral("X1"));
    w->btnSaveClick();
    EXPECT_EQ(msgs.lastText(), "类别名称必须填写！");

    chooseClass(w, 2);
    struct Case {
        QString code;
        QString message;
    } cases[] = {
        {QStringLiteral("20000001"), QStringLiteral("商品编号已经存在，请重新输入！")},
        {QStringLiteral("  "), QStringLiteral("商品编号必须填写！")},
        {QStringLiteral("../x"), goodsCodeProblem(QStringLiteral("../x"))},
        {QStringLiteral("a\\b"), goodsCodeProblem(QStringLiteral("a\\b"))},
        {QStringLiteral(".."), goodsCodeProblem(QStringLiteral(".."))},
        {QString::fromUtf16(u"a\u0000b", 3), goodsCodeProblem(QStringLiteral("/"))},
    };
    for (const Case& c : cases) {
        msgs.clear();
        w->g_sn->setText(c.code);
        w->btnSaveClick();
        EXPECT_EQ(msgs.lastText(), c.message) << c.code.toStdString();
    }
    EXPECT_FALSE(goodsCodeProblem(QStringLiteral("../x")).isEmpty());
    EXPECT_FALSE(goodsCodeProblem(QString::fromUtf16(u"a\u0000b", 3)).isEmpty());
    EXPECT_TRUE(goodsCodeProblem(QStringLiteral("AB-12.3")).isEmpty());
    // None of the refused codes added a row.
    EXPECT_EQ(count("jxc_goods"), 2);  // the seed row and the apple

    // Codes differ by case only: still the same code.
    w->g_sn->setText(QStringLiteral("ab"));
    // "ab" is still a free code, so this save succeeds and clears the name. The name is therefore
    // typed again before the next attempt.
    w->btnSaveClick();
    w->g_sn->setText(QStringLiteral("AB"));
    w->g_name->setText(QStringLiteral("梨"));
    msgs.clear();
    w->btnSaveClick();
    // The dialog compares codes ignoring case, so "AB" collides with "ab".
    EXPECT_EQ(msgs.lastText(), "商品编号已经存在，请重新输入！");
}

TEST_F(GoodsTest, IngredientLinesFollowTheNewGoods) {
    const QString part = addGoods(QStringLiteral("螺丝"));
    auto* w = openAdd();
    chooseClass(w, 2);
    w->g_name->setText(QStringLiteral("套件"));
    // Checking the box marks the new goods as one made of ingredients, which enables adding
    // ingredient lines.
    w->chkTssp->setChecked(true);
    w->chkTsspClick();
    w->btnAddOldClick();
    ASSERT_TRUE(w->RzPanel_Goods->isVisibleTo(w));
    // The picker panel lists goods through the Q_Goods1 query, and its grid rows follow that
    // query's record order.
    DataQuery* picker = F_DataModule->query(QStringLiteral("Q_Goods1"));
    ASSERT_TRUE(picker->locate("g_sn", part));
    w->cxGridGoods->selectRow(picker->recNo());
    setShowFormHook([&](QDialog* d) {
        auto* sele = qobject_cast<TF_Spxxgl_Sele*>(d);
        if (!sele) return int(QDialog::Rejected);
        EXPECT_EQ(sele->windowTitle(), "添加配料");
        // The quantity starts at 1. A quantity of 0 is refused and the dialog stays open until 2
        // is confirmed.
        EXPECT_EQ(sele->tsl->value(), 1);
        sele->tsl->setValue(0);
        sele->btnOKClick();
        EXPECT_EQ(msgs.lastText(), "配料数量必须大于0，重新输入！");
        sele->tsl->setValue(2);
        sele->btnOKClick();
        return int(QDialog::Accepted);
    });
    w->btnOK2Click();
    // Before the kit is saved, its lines are held under the code '-1' for the current user.
    EXPECT_EQ(count("jxc_plxx", "g_sn='-1' and a_name='admin' and pl_gsn='" + part + "' and pl_sl=2"), 1);
    const QString kit = w->g_sn->text();
    w->btnSaveClick();
    // Saving moves those lines onto the kit's code and sets its g_tssp flag.
    EXPECT_EQ(count("jxc_plxx", "g_sn='-1'"), 0);
    EXPECT_EQ(count("jxc_plxx", "g_sn='" + kit + "' and pl_gsn='" + part + "'"), 1);
    EXPECT_EQ(value("select g_tssp from jxc_goods where g_sn='" + kit + "'"), "1");
}

// ---- classes ------------------------------------------------------------------------------------

TEST_F(GoodsTest, ClassCodesUnderTheRootAndUnderAClass) {
    auto* w = openCatalogue();
    // The first node is the root. A class added under it takes the next four-digit code after the
    // default class's 1000, and the root's id as its parent.
    w->DBTreeView->selectNth(0);  // 所有类别
    w->btnAddClick();
    EXPECT_EQ(value("select gc_sn||'|'||gc_name||'|'||gc_jm||'|'||gc_pid from jxc_goodsclass where gc_cid=3"),
              "1001|新类别|XLB|1");
    // The new class becomes the selected node. Later adds in this test therefore reselect class 2
    // first.
    EXPECT_EQ(w->DBTreeView->selectedCid(), 3);

    // A child takes its parent's code followed by a three-digit number that starts at 100 and then
    // counts up: 1000 gives 1000100, then 1000101.
    for (const char* want : {"1000100", "1000101"}) {
        w->DBTreeView->selectCid(2);  // 默认类别, code 1000
        w->btnAddClick();
        EXPECT_EQ(w->DBTreeView->selectedSn(), want);
        EXPECT_EQ(value(QStringLiteral("select gc_pid from jxc_goodsclass where gc_sn='%1'").arg(want)), "2");
    }
    // The second child is cid 5, and the tree shows it below the default class.
    EXPECT_EQ(w->DBTreeView->itemByCid(5)->parent(), w->DBTreeView->itemByCid(2));

    // Renaming changes the name and its initials only.
    w->DBTreeView->selectCid(4);
    ASSERT_TRUE(w->DBTreeView->renameSelected(QStringLiteral("五金")));
    EXPECT_EQ(value("select gc_name||'|'||gc_jm||'|'||gc_sn from jxc_goodsclass where gc_cid=4"), "五金|WJ|1000100");
}

// 创建类别 opens the new class's name for typing: what is typed and confirmed is its name.
TEST_F(GoodsTest, ANewClassIsNamedAtOnce) {
    auto* w = openCatalogue();
    // The form must be shown so that the inline editor can become visible. processEvents then lets
    // the edit actually start.
    w->show();
    w->DBTreeView->selectCid(2);
    w->btnAddClick();
    QCoreApplication::processEvents();
    auto* editor = w->DBTreeView->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("新类别"));
    editor->setText(QStringLiteral("五金"));
    // Return commits the edit. The stored name and its initials are updated from the typed text.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(value("select gc_name||'|'||gc_jm from jxc_goodsclass where gc_cid=3"), "五金|WJ");
    w->hide();
}

// 增加 in the catalogue takes the class selected in its tree (none for the root).
TEST_F(GoodsTest, AddTakesTheCatalogueClass) {
    // The parameter is changed in the table and then reloaded, because the form reads it from the
    // loaded parameters.
    execSql("update jxc_xtcs set cs_spbh='1'");
    loadSystemParams();
    auto* w = openCatalogue();
    QStringList seen;
    setShowFormHook([&](QDialog* d) {
        auto* add = qobject_cast<TF_Spxxgl_Add*>(d);
        // The hook runs after showForm has activated the dialog, so it sees the class and code the
        // dialog opened with.
        if (add) seen << add->gc_name->text() + "|" + add->g_sn->text();  // as activated by showForm
        return int(QDialog::Rejected);
    });
    // The default class prefills its name and first code. The root gives an empty class and an
    // empty code.
    const std::pair<int, const char*> cases[] = {{2, "默认类别|20000001"}, {1, "|"}};
    for (const auto& [cid, want] : cases) {
        seen.clear();
        ASSERT_TRUE(w->DBTreeView->selectCid(cid));
        w->btnAdd2Click();
        EXPECT_EQ(seen, QStringList{QString::fromUtf8(want)}) << cid;
    }
    // The hook is removed so no later dialog is answered by this lambda.
    setShowFormHook({});
}

TEST_F(GoodsTest, ClassWithGoodsCannotBeDeleted) {
    auto* w = openCatalogue();
    w->DBTreeView->selectNth(0);
    // The new class is selected afterwards, so the second add goes under it.
    w->btnAddClick();  // 1001, cid 3
    w->btnAddClick();  // 1001100 under it, cid 4
    ASSERT_EQ(value("select gc_sn from jxc_goodsclass where gc_cid=4"), "1001100");
    auto* add = openAdd();
    chooseClass(add, 4);
    add->g_name->setText(QStringLiteral("扳手"));
    add->btnSaveClick();
    // The save wrote a row, so the goods really sits in the child class.
    const QString code = value("select g_sn from jxc_goods where gc_cid=4");
    ASSERT_FALSE(code.isEmpty());

    w->FormActivate();
    w->DBTreeView->selectCid(3);
    msgs.clear();
    w->btnDelClick();
    // The goods sits in cid 4, yet deleting its parent cid 3 is refused: goods anywhere below a
    // class block it.
    EXPECT_EQ(msgs.texts(), QStringList{"该类别下有商品信息，不能删除！"});
    // The root, the default class, 3 and 4.
    EXPECT_EQ(count("jxc_goodsclass"), 4);

    // The default class is kept even when empty; the root too.
    w->DBTreeView->selectCid(2);
    // prepareClassMenu sets which actions are enabled for the selected node, so it must run before
    // the buttons are checked.
    w->prepareClassMenu();
    EXPECT_FALSE(w->btnDel->isEnabled());
    w->DBTreeView->selectNth(0);
    w->prepareClassMenu();
    EXPECT_FALSE(w->btnDel->isEnabled());
    EXPECT_FALSE(w->btnRename->isEnabled());

    // Without its goods the class goes, with the class below it.
    execSql("delete from jxc_goods where g_sn=:sn", {{"sn", code}});
    w->DBTreeView->selectCid(3);
    msgs.clear();
    w->btnDelClick();
    EXPECT_EQ(msgs.texts(), QStringList{"您确定要删除当前类别吗?"});
    // With the confirmation accepted, the parent and its child class are both deleted.
    EXPECT_EQ(count("jxc_goodsclass", "gc_cid in (3,4)"), 0);
    EXPECT_EQ(count("jxc_goodsclass"), 2);
}

// ---- the catalogue list -------------------------------------------------------------------------

TEST_F(GoodsTest, GoodsWithBusinessCannotBeDeleted) {
    const QString a = addGoods(QStringLiteral("苹果"), 2, 1);
    const QString b = addGoods(QStringLiteral("香蕉"), 2, 1);
    // A 'cj' ledger row counts as business for goods a, while b has only its opening row.
    insertLedgerRows({"jxc_goodslist", "gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl", "'cj','CJ26031510001123','2026-03-15',:sn,1"},
            {{"sn", a}});
    auto* w = openCatalogue();
    // The seed row is counted in jxc_goods but is never shown in the list.
    EXPECT_EQ(w->cxGridView->shownRecordCount(), 2);  // "00000000" is never listed
    selectGoods(w, a);
    w->btnDele2Click();
    EXPECT_EQ(msgs.texts(), QStringList{"该商品已发生过业务，不能删除！"});
    EXPECT_EQ(count("jxc_goods", "g_sn='" + a + "'"), 1);

    // No document rows: asked, then the goods and its opening row go.
    msgs.clear();
    // The first confirmation is answered no, and nothing is deleted. The second finds an empty
    // queue and is accepted.
    msgs.confirmAnswers.enqueue(false);
    selectGoods(w, b);
    w->btnDele2Click();
    EXPECT_EQ(count("jxc_goods", "g_sn='" + b + "'"), 1);
    // A picture stored under b's code must be removed together with the goods.
    QDir(home()).mkpath("picture");
    QFile pic(home() + "/picture/" + b + ".jpg");
    ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
    pic.close();
    selectGoods(w, b);
    w->btnDele2Click();
    EXPECT_EQ(msgs.texts(), (QStringList{"您确定要删除该商品信息吗！", "您确定要删除该商品信息吗！"}));
    EXPECT_EQ(count("jxc_goods", "g_sn='" + b + "'"), 0);
    EXPECT_FALSE(pic.exists());  // it would show up on a later goods item given the same code
    // The opening row goes with the goods.
    EXPECT_EQ(count("jxc_goodslist", "g_sn='" + b + "'"), 0);
    EXPECT_EQ(w->cxGridView->shownRecordCount(), 1);
}

TEST_F(GoodsTest, FilterAndForbid) {
    const QString a = addGoods(QStringLiteral("红色苹果"));
    addGoods(QStringLiteral("香蕉"));
    auto* w = openCatalogue();
    // The key is matched against the initials ignoring case, so "hspg" finds 红色苹果 (HSPG).
    w->tkey->setText(QStringLiteral("hspg"));  // short code, any case
    EXPECT_EQ(w->cxGridView->shownRecordCount(), 1);
    w->tkey->setText(QStringLiteral("%"));  // a wildcard typed is a character, not "everything"
    EXPECT_EQ(w->cxGridView->shownRecordCount(), 0);
    w->tkey->clear();
    EXPECT_EQ(w->cxGridView->shownRecordCount(), 2);

    // prepareGoodsMenu sets the forbid action's checked state from the selected goods, so it runs
    // before the action is read.
    selectGoods(w, a);
    w->prepareGoodsMenu();
    EXPECT_FALSE(w->btnRForbid->isChecked());
    w->btnRForbid->trigger();  // checks it
    EXPECT_EQ(value("select g_jy from jxc_goods where g_sn='" + a + "'"), "1");
    EXPECT_TRUE(w->chkDisp->isChecked());  // the list switched to the forbidden goods
    // After the switch, only the one forbidden goods is listed, and it stays current.
    EXPECT_EQ(w->cxGridView->shownRecordCount(), 1);
    EXPECT_EQ(w->cxGridView->currentValue("g_sn").toString(), a);
    w->chkDisp->setChecked(false);
    // Unchecking shows the goods that are not forbidden, which leaves only the banana.
    EXPECT_EQ(w->cxGridView->shownRecordCount(), 1);
}

// 赠品 and 禁用 read as the other yes/no columns do: "√" for yes, empty for no, never 0/1.
TEST_F(GoodsTest, GiftAndForbiddenShowAsYesNoColumns) {
    const QString gift = addGoods(QStringLiteral("赠品杯"));
    const QString plain = addGoods(QStringLiteral("水杯"));
    execSql("update jxc_goods set g_iszp=1,g_jy=1 where g_sn='" + gift + "'");
    auto* w = openCatalogue();
    // The forbidden goods must be listed for the gift row to be found at all.
    w->chkDisp->setChecked(true);  // the forbidden goods are listed
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Goods"));
    ASSERT_TRUE(q->locate(QStringLiteral("g_sn"), gift));
    EXPECT_EQ(w->cxGridView->displayText(q->recNo(), "g_iszp"), "√");
    EXPECT_EQ(w->cxGridView->displayText(q->recNo(), "g_jy"), "√");
    execSql("update jxc_goods set g_jy=0 where g_sn='" + gift + "'");
    // Unchecking requeries, so the change to g_jy is reread before the plain goods is located.
    w->chkDisp->setChecked(false);
    ASSERT_TRUE(q->locate(QStringLiteral("g_sn"), plain));
    EXPECT_EQ(w->cxGridView->displayText(q->recNo(), "g_iszp"), "");
    EXPECT_EQ(w->cxGridView->displayText(q->recNo(), "g_jy"), "");
}

// Goods text is stored as typed, so the search key is compared as typed.
TEST_F(GoodsTest, SearchKeysMatchTheStoredText) {
    const QString screw = addGoods(QStringLiteral("螺丝3.5mm"));
    addGoods(QStringLiteral("香蕉"));
    // The spec column is searched as well as the name.
    execSql(QStringLiteral("update jxc_goods set gg_name='M8-20' where g_sn=:s"), {{QStringLiteral("s"), screw}});
    auto* w = openCatalogue();
    // "3.5" hits the name, "M8-20" hits the spec, and the lowercase partial "m8-2" hits the spec
    // too. Matching therefore accepts part of the text in either case.
    for (const QString& key : {QStringLiteral("3.5"), QStringLiteral("M8-20"), QStringLiteral("m8-2")}) {
        w->tkey->setText(key);
        ASSERT_EQ(w->cxGridView->shownRecordCount(), 1) << key.toStdString();
        EXPECT_EQ(w->cxGridView->currentValue("g_sn").toString(), screw);
    }
}

// ---- modifying goods ----------------------------------------------------------------------------

TEST_F(GoodsTest, CodeRenameReachesEveryTableAndThePicture) {
    const QString old = addGoods(QStringLiteral("苹果"), 2, 0, 3);
    const QString other = addGoods(QStringLiteral("果篮"));
    // Each extra row refers to the old code, and jxc_plxx refers to it as another goods'
    // ingredient, through pl_gsn.
    const QVariantMap p{{"sn", old}, {"other", other}};
    execSql("insert into jxc_tempspxf (g_sn,ts_sl,a_name) values (:sn,1,'admin')", p);
    execSql("insert into jxc_jhsp (gl_djh,g_sn,jh_sl) values ('CJ26031510001123',:sn,1)", p);
    execSql("insert into jxc_khbj (g_sn,kh_sn,kb_dj) values (:sn,'100001',5)", p);
    execSql("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values (:other,:sn,1,'admin')", p);
    execSql("insert into jxc_lsxssptemp (g_sn,ls_sl,a_name) values (:sn,1,'admin')", p);
    QDir(home()).mkpath("picture");
    const QString oldPic = home() + "/picture/" + old + ".jpg";
    {
        QFile f(oldPic);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture");
    }

    auto* w = openCatalogue();
    selectGoods(w, old);
    setShowFormHook([&](QDialog* d) {
        auto* m = qobject_cast<TF_Spxxgl_Modi*>(d);
        if (!m) return int(QDialog::Rejected);
        EXPECT_EQ(m->g_sn->text(), old);
        // The stock field can still be edited only because the goods has no documents.
        EXPECT_TRUE(m->g_kc->isEnabled());  // no documents yet
        m->g_sn->setText(other);
        m->btnSaveClick();
        // Renaming to an existing code is refused and the dialog stays open for another try.
        EXPECT_EQ(msgs.lastText(), "商品编号已存在！");
        m->g_sn->setText(QStringLiteral("AP-01"));
        m->g_kc->setValue(4);
        m->btnSaveClick();
        return int(QDialog::Accepted);
    });
    w->btnModi2Click();

    // Each of these tables must keep exactly one row, now under the new code.
    for (const char* table : {"jxc_goods", "jxc_goodslist", "jxc_tempspxf", "jxc_jhsp", "jxc_khbj", "jxc_lsxssptemp"}) {
        EXPECT_EQ(count(table, "g_sn='" + old + "'"), 0) << table;
        EXPECT_EQ(count(table, "g_sn='AP-01'"), 1) << table;
    }
    EXPECT_EQ(count("jxc_plxx", "pl_gsn='AP-01' and g_sn='" + other + "'"), 1);
    EXPECT_EQ(num("select gl_sl from jxc_goodslist where gl_flag='qc' and g_sn='AP-01'"), 4);
    // 12 is the new opening quantity 4 × 3, the price given when the apple was added.
    EXPECT_EQ(num("select gl_zje from jxc_goodslist where gl_flag='qc' and g_sn='AP-01'"), 12);
    EXPECT_EQ(num("select g_kc from jxc_goods where g_sn='AP-01'"), 4);
    EXPECT_FALSE(QFile::exists(oldPic));
    // The picture file is renamed to follow the code.
    EXPECT_TRUE(QFile::exists(home() + "/picture/AP-01.jpg"));
    // The list is requeried and keeps the renamed goods current.
    EXPECT_EQ(w->cxGridView->currentValue("g_sn").toString(), "AP-01");
}

TEST_F(GoodsTest, GoodsInBusinessKeepsStockAndCost) {
    const QString code = addGoods(QStringLiteral("苹果"), 5, 2);
    // What audits did meanwhile.
    insertLedgerRows({"jxc_goodslist", "gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl", "'cj','CJ26031510001123','2026-03-15',:sn,2"},
            {{"sn", code}});
    execSql("update jxc_goods set g_kc=7,g_pjjj=2.5,g_hyj=17.5 where g_sn=:sn", {{"sn", code}});

    auto* w = openCatalogue();
    selectGoods(w, code);
    setShowFormHook([&](QDialog* d) {
        auto* m = qobject_cast<TF_Spxxgl_Modi*>(d);
        if (!m) return int(QDialog::Rejected);
        // With business on record, the stock field is disabled.
        EXPECT_FALSE(m->g_kc->isEnabled());
        m->g_name->setText(QStringLiteral("青苹果"));
        m->g_kc->setValue(100);
        m->g_pjjj->setValue(9);
        m->g_sj->setValue(4.5);
        m->btnSaveClick();
        return int(QDialog::Accepted);
    });
    w->btnModi2Click();
    const QString g = "from jxc_goods where g_sn='" + code + "'";
    EXPECT_EQ(value("select g_name " + g), "青苹果");
    EXPECT_EQ(num("select g_sj " + g), 4.5);
    // The stock, average cost and stock value typed or kept in the dialog are ignored. The audited
    // 7, 2.5 and 17.5 stay.
    EXPECT_EQ(num("select g_kc " + g), 7);
    EXPECT_EQ(num("select g_pjjj " + g), 2.5);
    EXPECT_EQ(num("select g_hyj " + g), 17.5);
    // The opening row keeps its original 5.
    EXPECT_EQ(num("select gl_sl from jxc_goodslist where gl_flag='qc' and g_sn='" + code + "'"), 5);
}

// ---- pictures -----------------------------------------------------------------------------------

TEST_F(GoodsTest, PictureIsStoredAsJpegUnderTheGoodsCode) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString bmp = home() + "/photo.bmp";
    ASSERT_TRUE(img.save(bmp, "BMP"));
    // The picture form takes the goods code from G.PassCaller, so it is set before the form is
    // activated.
    G.PassCaller = QStringLiteral("20000001");
    auto* pic = form<TF_Spxxgl_Pic>();
    pic->FormActivate();
    EXPECT_FALSE(pic->hasPicture());
    // The queued answer stands in for the file chosen in the open dialog.
    msgs.fileAnswers.enqueue(bmp);
    pic->btnSelectClick();
    EXPECT_TRUE(pic->btnSaveClick());
    QFile jpg(home() + "/picture/20000001.jpg");
    ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
    // Every JPEG file begins with the bytes FF D8, so this shows the BMP was re-encoded rather
    // than copied.
    EXPECT_TRUE(jpg.read(2) == QByteArray("\xFF\xD8", 2));  // a JPEG, converted from the BMP
    jpg.close();
    // Reactivating rereads the picture from disk.
    pic->FormActivate();
    EXPECT_TRUE(pic->hasPicture());
    // Clearing deletes the file itself.
    pic->lblClearClick();
    EXPECT_FALSE(QFile::exists(home() + "/picture/20000001.jpg"));

    // A code that would leave the picture folder has no picture file at all.
    EXPECT_TRUE(goodsPicturePath(QStringLiteral("../x")).isEmpty());
    EXPECT_TRUE(goodsPicturePath(QStringLiteral("/")).isEmpty());
}

// ---- printing -----------------------------------------------------------------------------------

TEST_F(GoodsTest, PrintsFollowTheListAndPairTheLabels) {
    const QString a = addGoods(QStringLiteral("苹果"));
    addGoods(QStringLiteral("香蕉"));
    addGoods(QStringLiteral("樱桃"));
    QStringList pages;
    // The hook receives each report instead of printing it. Returning true reports the output as
    // done.
    setReportOutputHook([&](const Report& r, bool) {
        pages << r.renderHtml();
        return true;
    });
    auto* w = openCatalogue();
    w->tkey->setText(QStringLiteral("苹"));
    // The list print covers only the rows the filter shows.
    w->btn_PrinClick();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("配件基本信息")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("打印日期：")));
    EXPECT_TRUE(pages[0].contains(a));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("香蕉")));

    // Three goods on two rows of two labels; the empty place stays empty.
    w->btnRPrinAllClick();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1].count(QStringLiteral("标价签")), 3);
    EXPECT_EQ(pages[1].count(QStringLiteral("品名：")), 3);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("樱桃")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("优惠商品")));

    // The price with the set's decimals, half away from zero.
    execSql("update jxc_goods set g_sj=2.675 where g_sn=:a", {{"a", a}});
    // The price is printed with cs_xsws decimals. 2.675 has no exact binary form and lies just
    // below 2.675, so it only shows as 2.68 if the rounding treats it as a decimal half.
    G.cs_xsws = 2;
    // The filter is cleared so that the apple can be located and selected again.
    w->tkey->clear();
    selectGoods(w, a);
    w->btnRPrinSeleClick();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[2].count(QStringLiteral("标价签")), 1);
    EXPECT_TRUE(pages[2].contains(QStringLiteral("苹果")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("￥2.68"))) << pages[2].toStdString();
    // The hook is removed so that later reports are not captured by this lambda.
    setReportOutputHook({});
}
