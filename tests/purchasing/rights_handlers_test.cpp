// Every handler of the document window that changes the books checks the operator's right itself:
// called directly, as a keyboard path or a stray signal would, it refuses and changes nothing.
#include "purchasing/purchase_fixture.h"

#include "inventory/kcpd.h"
#include "movements/bmly.h"
#include "movements/scrk.h"
#include "purchasing/cgth.h"
#include "sales/spxs.h"
#include "sales/xsth.h"
#include "support/operators.h"

#include <QTest>

namespace {

class HandlerRights : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        setNow(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        makeSupplier(QStringLiteral("华联电器"));
        makeGoods("G1", "冰箱", 10, 5);
        pending = saveReceipt(QStringLiteral("华联电器"), "2026-03-09", {{"G1", 2, 6}});
        audited = saveReceipt(QStringLiteral("华联电器"), "2026-03-08", {{"G1", 3, 6}});
        EXPECT_TRUE(auditDocument(DocKindId::Cgjh, audited).ok);
    }
    // The books and documents as a whole.
    QString books() {
        return joined("select gl_djh||':'||j_status from jxc_jhd order by gl_djh") +
               "|" + value("select count(*)||'/'||coalesce(sum(jh_sl),0) from jxc_jhsp") + "|" +
               value("select count(*) from jxc_goodslist") + "|" + value("select count(*) from jxc_ysyfk") + "|" +
               value("select g_kc from jxc_goods where g_sn='G1'");
    }
    void as(const QString& cggl) {
        const QString role = makeRole(QStringLiteral("角色") + cggl, {{"cggl", cggl}});
        makeOperator(QStringLiteral("员工") + cggl, role);
        actAs(QStringLiteral("员工") + cggl);
    }
    QString pending, audited;
};

TEST_F(HandlerRights, HandlersRefuseWithoutTheirRight) {
    struct Case {
        const char* name;
        const char* cggl;  // the operator's purchase rights
        std::function<void(TF_Cgjh*)> run;
        const char* refusal;
    };
    const QString p = pending, a = audited;
    const QList<Case> cases{
        {"bulk audit", "10", [](TF_Cgjh* w) { w->btn_CheckClick(); }, "您没有此项操作权限！"},
        {"audit from the menu", "10", [](TF_Cgjh* w) { w->menuCheckOneClick(); }, "您没有此项操作权限！"},
        {"audit one", "10", [p](TF_Cgjh* w) { w->checkDj(p); }, "您没有此项操作权限！"},
        {"delete pending", "10", [](TF_Cgjh* w) { w->btn_DeleClick(); }, "您没有此项操作权限！"},
        {"delete pending line", "10", [](TF_Cgjh* w) { w->btnDeleClick(); }, "您没有此项操作权限！"},
        {"modify pending line", "10", [](TF_Cgjh* w) { w->btnTab2ModiClick(); }, "您没有此项操作权限！"},
        {"add pending lines", "10", [](TF_Cgjh* w) { w->btnAddClick(); }, "您没有此项操作权限！"},
        {"bulk un-audit", "10", [](TF_Cgjh* w) { w->btn_UnChkClick(); }, "您没有此项操作权限！"},
        {"un-audit from the menu", "10", [](TF_Cgjh* w) { w->menuUnCheckOneClick(); }, "您没有此项操作权限！"},
        {"un-audit one", "10", [a](TF_Cgjh* w) { w->unCheck(a); }, "您没有此项操作权限！"},
        {"print pending list", "10", [](TF_Cgjh* w) { w->btn_PrinClick(); }, "您没有此项操作权限！"},
        {"export pending list", "10", [](TF_Cgjh* w) { w->btn_ExportClick(); }, "您没有此项操作权限！"},
        {"view pending document", "10", [](TF_Cgjh* w) { w->btn_ChaKanClick(); }, "您没有此项操作权限！"},
        {"import into the new receipt", "00111", [](TF_Cgjh* w) { w->btnInOutClick(); }, "您没有权限进行采购入库！"},
        {"save", "00111", [](TF_Cgjh* w) { w->btnOKClick(); }, "您没有权限进行采购入库！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actAs("admin");
        as(QString::fromLatin1(c.cggl));
        TF_Cgjh* w = openWindow();
        if (QString(c.name) == "save") {
            w->tSptm->setText("G1");
            w->tSptmKeyPress();
        }
        // The lists filled as their tabs would show them, the rows selected.
        w->queryPending();
        w->cxGrid2View->selectRow(0);
        w->tdate1->setDate(QDate(2026, 3, 1));
        w->tdate2->setDate(QDate(2026, 3, 31));
        w->queryAudited();
        w->cxGrid1View->selectRow(0);
        const QString before = books();
        tmsgs.clear();
        c.run(w);
        EXPECT_TRUE(tmsgs.texts().contains(QString::fromUtf8(c.refusal))) << tmsgs.texts().join('|').toStdString();
        EXPECT_EQ(books(), before);
        w->btnCancelClick();
    }
    // With the audit right alone the same handlers work: the refusals above came from the right.
    actAs("admin");
    as("01");
    TF_Cgjh* w = openWindow();
    tmsgs.clear();
    EXPECT_TRUE(w->checkDj(pending));
    EXPECT_EQ(value("select j_status from jxc_jhd where gl_djh='" + pending + "'"), QString("1"));
    EXPECT_EQ(value("select j_checker from jxc_jhd where gl_djh='" + pending + "'"), QString("员工01"));
    EXPECT_TRUE(w->unCheck(audited));
}

// The barcode entry writes a line of the new document: without the kind's entry right it refuses as the
// other entries do and no line row is written, whichever kind.
TEST_F(HandlerRights, BarcodeEntryRefusedWithoutTheEntryRight) {
    as("00");  // neither entry nor audit of any kind
    const struct {
        DocumentWindow* w;
        DocKindId kind;
        const char* refusal;
    } cases[] = {{form<TF_Cgjh>(), DocKindId::Cgjh, "您没有权限进行采购入库！"},
                 {form<TF_Scrk>(), DocKindId::Scrk, "您没有权限进行生产入库！"},
                 {form<TF_Spxs>(), DocKindId::Spxs, "您没有权限进行商品销售！"},
                 {form<TF_Bmly>(), DocKindId::Bmly, "您没有权限进行部门领用！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w->metaObject()->className());
        activateForm(c.w);
        const QString table = docKind(c.kind).lineTable;
        const int before = count(table);
        tmsgs.clear();
        c.w->tSptm->setText("G1");
        Q_EMIT c.w->tSptm->returnPressed();
        EXPECT_EQ(tmsgs.texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(count(table, "gl_djh='" + c.w->number() + "'"), 0);
        EXPECT_EQ(count(table), before);
    }
    // With the entry right the same key press writes the purchase line: the refusal came from the right.
    actAs("admin");
    as("10");
    auto* w = form<TF_Cgjh>();
    activateForm(w);
    tmsgs.clear();
    w->tSptm->setText("G1");
    Q_EMIT w->tSptm->returnPressed();
    EXPECT_TRUE(tmsgs.texts().isEmpty()) << tmsgs.texts().join('|').toStdString();
    EXPECT_EQ(count("jxc_jhsp", "gl_djh='" + w->number() + "'"), 1);
}

TEST_F(HandlerRights, HiddenPendingTabCannotBeReachedByKeyboardOrArrows) {
    as("10");  // no audit right of any kind
    const QList<DocumentWindow*> windows{form<TF_Cgjh>(), form<TF_Cgth>(), form<TF_Scrk>(),
                                         form<TF_Sctk>(), form<TF_Spxs>(), form<TF_Xsth>(),
                                         form<TF_Bmly>(), form<TF_Bmth>(), form<TF_Kcpd>()};
    for (DocumentWindow* w : windows) {
        SCOPED_TRACE(w->metaObject()->className());
        activateForm(w);
        EXPECT_FALSE(w->cxPageControl1->isTabVisible(1));
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(w->cxPageControl1, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_NE(w->cxPageControl1->currentIndex(), 1);
            QTest::keyClick(w->cxPageControl1->tabBar(), Qt::Key_Right);
            EXPECT_NE(w->cxPageControl1->currentIndex(), 1);
            QTest::keyClick(w->cxPageControl1->tabBar(), Qt::Key_Left);
            EXPECT_NE(w->cxPageControl1->currentIndex(), 1);
        }
        w->cxPageControl1->setCurrentIndex(1);
        EXPECT_NE(w->cxPageControl1->currentIndex(), 1);
        EXPECT_NE(w->cxPageControl1->currentWidget(), w->cxTabSheet2);
    }
}

}  // namespace
