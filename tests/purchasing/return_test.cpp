// The purchase return through its window: lines picked for the supplier, saved with negative amounts,
// audited and un-audited from its tabs; the stock it may take and the quantities its dialog refuses.
#include "purchasing/purchase_fixture.h"

#include "purchasing/cgth.h"
#include "purchasing/cgth_add.h"
#include "purchasing/cgth_sele.h"

#include <QPushButton>

namespace {

class Return : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        supplier = makeSupplier(QStringLiteral("华联电器"));
        makeGoods("G1", "冰箱");
    }
    QString supplier;

    template <class T>
    T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    void click(QWidget* w, const char* name) { child<QPushButton>(w, name)->click(); }

    TF_Cgth* openReturn() {
        auto* w = form<TF_Cgth>();
        activateForm(w);
        return w;
    }
    // Picks goods through the picker and the line dialog, as the operator does with "添加商品(F2)".
    void pick(TF_Cgth* w, const QString& goods, double qty, double price) {
        childDriver = [&](QDialog* d) {
            if (auto* p = qobject_cast<TF_Cgth_Add*>(d)) {
                DataQuery* q = F_DataModule->query("Q_GoodsTh");
                ASSERT_TRUE(q->locate("g_sn", goods));
                p->cxGridView->selectRow(q->recNo());
                p->btnSeleClick();
                p->btnOKClick();
            } else if (auto* s = qobject_cast<TF_Cgth_Sele*>(d)) {
                s->tsl->setText(numText(qty));
                s->tgpjjj->setText(numText(price));
                s->btnOKClick();
            }
        };
        click(w, "btnAddOld");
        childDriver = nullptr;
    }
    // A new return of the supplier chosen in its panel, saved with the given refund.
    QString saveReturn(const QString& date, const QString& goods, double qty, double price, double refund) {
        TF_Cgth* w = openReturn();
        w->dateCg->setDate(QDate::fromString(date, "yyyy-MM-dd"));
        w->btnSeleGhsClick();
        DataQuery* q = F_DataModule->query("Q_Ghsxx");
        EXPECT_TRUE(q->locate("ghs_name", QStringLiteral("华联电器")));
        w->cxGridGhsView->selectRow(q->recNo());
        click(w, "btnGhsOK");
        pick(w, goods, qty, price);
        child<QLineEdit>(w, "tsfje")->setText(numText(refund));
        const QString djh = w->jsn->text();
        click(w, "btnOK");
        return djh;
    }
    void auditListed(TF_Cgth* w) {
        w->cxPageControl1->setCurrentIndex(1);
        click(w, "btn_Check");
    }
    QString balance() { return num("select ghs_lwje from jxc_ghsxx where ghs_sn=:s", {{"s", supplier}}); }
    void receipts() {
        for (const auto& [date, price] : {std::pair{"2026-03-10", 5.0}, std::pair{"2026-03-12", 7.0}})
            ASSERT_TRUE(auditDocument(DocKindId::Cgjh, saveReceipt(QStringLiteral("华联电器"), date, {{"G1", 10, price}}, 0.0, 1)).ok);
    }
};

// Receipts of 10 at 5 and 10 at 7 (nothing paid: 120 owed), then on 03-14 a return of 5 at 7 = 35:
//   ledger row "ct": quantity −5, amount −35, before it 20 pieces worth 120, after it 15 pieces;
//   the average of the row before it carried (the receipts' (50 + 70) / 20 = 6), value 15 × 6 = 90;
//   payable 120 − 35 + refund. The un-audit gives every figure back.
TEST_F(Return, WorkedExampleAndItsUnaudit) {
    receipts();
    struct Case {
        double refund;
        const char* sfje;
        const char* balance;
    };
    for (const Case& c : {Case{0, "0", "85"}, Case{20, "-20", "105"}}) {
        SCOPED_TRACE(c.refund);
        const QString ct = saveReturn("2026-03-14", "G1", 5, 7, c.refund);
        EXPECT_TRUE(ct.startsWith("CT260314"));
        EXPECT_EQ(num("select th_yfje from jxc_thd where gl_djh=:d", {{"d", ct}}), "-35");
        EXPECT_EQ(num("select th_sfje from jxc_thd where gl_djh=:d", {{"d", ct}}), c.sfje);
        EXPECT_EQ(value("select th_jsfs from jxc_thd where gl_djh='" + ct + "'"), "1");
        EXPECT_EQ(num("select th_zje from jxc_thsp where gl_djh=:d", {{"d", ct}}), "35");

        TF_Cgth* w = openReturn();
        auditListed(w);
        EXPECT_EQ(value("select th_status from jxc_thd where gl_djh='" + ct + "'"), "1");
        const LedgerRow r = ledgerRow(ct, "G1");
        EXPECT_EQ(r.sl, "-5");
        EXPECT_EQ(r.zje, "-35");
        EXPECT_EQ(r.sysl, "5");
        EXPECT_EQ(r.sqsl, "20");
        EXPECT_EQ(r.sqje, "120");
        EXPECT_EQ(r.kc, "15");
        EXPECT_EQ(r.pjjj, "6");
        EXPECT_EQ(r.kczje, "90");
        EXPECT_EQ(goodsField("G1", "g_kc"), "15");
        EXPECT_EQ(goodsField("G1", "g_pjjj"), "6");
        EXPECT_EQ(goodsField("G1", "g_hyj"), "90");
        EXPECT_EQ(goodsField("G1", "g_cgpl"), "3");
        EXPECT_EQ(num("select k_yfje from jxc_ysyfk where gl_djh=:d", {{"d", ct}}), "-35");
        EXPECT_EQ(num("select k_ljje from jxc_ysyfk where gl_djh=:d", {{"d", ct}}), c.balance);
        EXPECT_EQ(balance(), c.balance);

        // The query tab shows the return with its amounts positive.
        w->cxPageControl1->setCurrentIndex(2);
        DataQuery* q = F_DataModule->query("Q_Thd");
        ASSERT_EQ(q->recordCount(), 1);
        EXPECT_EQ(numText(q->asFloat("yfje")), "35");
        EXPECT_EQ(numText(q->asFloat("sfje")), QString::number(c.refund));

        // 汇总表 and 明细表 count the returned quantity and value positive.
        w->rHzb->click();
        DataQuery* hz = F_DataModule->query("Q_GoodsHZ");
        ASSERT_EQ(hz->recordCount(), 1);
        EXPECT_EQ(numText(hz->asFloat("sl")), "5");
        EXPECT_EQ(numText(hz->asFloat("zje")), "35");
        EXPECT_EQ(numText(F_DataModule->query("Q_GoodsListTh")->asFloat("sl")), "5");
        w->rMxb->click();
        EXPECT_EQ(numText(F_DataModule->query("Q_GoodsList")->asFloat("zje")), "35");
        w->rDjb->click();
        click(w, "btn_UnChk");
        EXPECT_EQ(value("select th_status from jxc_thd where gl_djh='" + ct + "'"), "0");
        EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + ct + "'"), 0);
        EXPECT_EQ(count("jxc_ysyfk", "gl_djh='" + ct + "'"), 0);
        EXPECT_EQ(goodsField("G1", "g_kc"), "20");
        EXPECT_EQ(goodsField("G1", "g_pjjj"), "6");
        EXPECT_EQ(goodsField("G1", "g_hyj"), "120");
        EXPECT_EQ(goodsField("G1", "g_cgpl"), "2");
        EXPECT_EQ(balance(), "120");
        ASSERT_TRUE(deleteDocument(DocKindId::Cgth, ct).ok);
    }
}

// With cs_kc off, goods without stock cannot be picked, and a return taking more than the stock is
// refused at its audit with nothing booked; with cs_kc on the stock may go below zero.
TEST_F(Return, StockCover) {
    makeGoods("G2", "插头");  // no stock
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, saveReceipt(QStringLiteral("华联电器"), "2026-03-10", {{"G1", 3, 5}}, 0.0, 1)).ok);
    setSetting("cs_kc", "0");
    setSetting("cs_ct", "0");  // every goods item listed, not only those bought from the supplier
    TF_Cgth* w = openReturn();
    childDriver = [&](QDialog* d) {
        auto* p = qobject_cast<TF_Cgth_Add*>(d);
        ASSERT_TRUE(p);
        DataQuery* q = F_DataModule->query("Q_GoodsTh");
        ASSERT_TRUE(q->locate("g_sn", "G2"));
        p->cxGridView->selectRow(q->recNo());
        tmsgs.clear();
        p->btnSeleClick();
        EXPECT_EQ(tmsgs.lastText(), "库存为零不能退货！");
        EXPECT_EQ(count("jxc_tempspxf", "1=1"), 0);
        p->btnCancelClick();
    };
    w->btnSeleGhsClick();
    ASSERT_TRUE(F_DataModule->query("Q_Ghsxx")->locate("ghs_name", QStringLiteral("华联电器")));
    w->cxGridGhsView->selectRow(F_DataModule->query("Q_Ghsxx")->recNo());
    w->btnGhsOKClick();
    click(w, "btnAddOld");
    childDriver = nullptr;

    setSetting("cs_kc", "1");
    const QString ct = saveReturn("2026-03-14", "G1", 5, 5, 0);
    for (const char* kc : {"0", "1"}) {
        SCOPED_TRACE(kc);
        setSetting("cs_kc", kc);
        tmsgs.clear();
        auditListed(openReturn());
        const bool refused = QString(kc) == "0";
        EXPECT_EQ(tmsgs.lastText() == "商品：G1--冰箱\r\n\r\n退货数量大于库存数量，不能退货！", refused);
        EXPECT_EQ(value("select th_status from jxc_thd where gl_djh='" + ct + "'"), refused ? "0" : "1");
        EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + ct + "'"), refused ? 0 : 1);
        EXPECT_EQ(goodsField("G1", "g_kc"), refused ? "3" : "-2");
    }
}

// After one receipt of 10 at 5 (50): a return carries that average of 5 whatever it refunds, also when
// nothing is left (0 pieces at 5) and when the refund exceeded the cost (5 pieces at 5, value 25).
TEST_F(Return, AverageAfterTheReturn) {
    struct Case {
        double qty, price;
        const char *kc, *pjjj;
    };
    for (const Case& c : {Case{5, 5, "5", "5"}, Case{10, 5, "0", "5"}, Case{5, 12, "5", "5"}}) {
        SCOPED_TRACE(c.qty * 100 + c.price);
        execSql("delete from jxc_goodslist where gl_flag in ('cj','ct')");
        execSql("update jxc_goods set g_kc=0,g_pjjj=0,g_hyj=0 where g_sn='G1'");
        ASSERT_TRUE(auditDocument(DocKindId::Cgjh, saveReceipt(QStringLiteral("华联电器"), "2026-03-10", {{"G1", 10, 5}}, 0.0, 1)).ok);
        const QString ct = saveReturn("2026-03-14", "G1", c.qty, c.price, 0);
        ASSERT_TRUE(auditDocument(DocKindId::Cgth, ct).ok);
        EXPECT_EQ(goodsField("G1", "g_kc"), c.kc);
        EXPECT_EQ(goodsField("G1", "g_pjjj"), c.pjjj);
    }
}

// The line dialog refuses a quantity of zero or below, however it got into the field.
TEST_F(Return, LineDialogRefusesBadQuantities) {
    TF_Cgth* w = openReturn();
    auto* s = form<TF_Cgth_Sele>();
    G.PassCaller = "cgth";
    G.PassGoodsSn = "G1";
    G.FormMode = "cgth_add";
    activateForm(s);
    for (const auto& [typed, message] : {std::pair{"0", "数量不能为0！"}, std::pair{"", "数量不能为0！"},
                                         std::pair{"-3", "数量不能为负数！"}}) {
        SCOPED_TRACE(typed);
        tmsgs.clear();
        s->tsl->setText(typed);
        s->btnOKClick();
        EXPECT_EQ(tmsgs.lastText(), message);
    }
    EXPECT_EQ(count("jxc_tempspxf", "1=1"), 0);
    s->tsl->setText("2");
    s->tgpjjj->setText("4.5");
    s->btnOKClick();
    EXPECT_EQ(num("select ts_zje from jxc_tempspxf where g_sn='G1'"), "9");  // price × quantity
    G.FormMode.clear();
    Q_UNUSED(w);
}

// On the pending tab the picker lists the goods bought from the selected return's supplier; a line
// change keeps a partial refund and lets a full one follow the new value.
TEST_F(Return, PendingReturnLines) {
    const QString other = makeSupplier(QStringLiteral("国美"));
    makeGoods("G2", "插头");
    ASSERT_TRUE(auditDocument(DocKindId::Cgjh, saveReceipt(QStringLiteral("国美"), "2026-03-10", {{"G2", 4, 2}}, 0.0, 1)).ok);
    receipts();
    setSetting("cs_ct", "1");
    const QString full = saveReturn("2026-03-14", "G1", 2, 5, 10);    // refund = value
    const QString part = saveReturn("2026-03-14", "G1", 2, 5, 4);     // refund apart from it
    execSql("update jxc_thd set ghs_sn=:o where gl_djh=:d", {{"o", other}, {"d", part}});

    TF_Cgth* w = openReturn();  // the entry tab's supplier is the default one
    w->cxPageControl1->setCurrentIndex(1);
    DataQuery* pending = F_DataModule->query("Q_Shdj");
    ASSERT_TRUE(pending->locate("gl_djh", part));
    w->cxGrid2View->selectRow(pending->recNo());
    w->setShspList();
    childDriver = [&](QDialog* d) {
        if (auto* p = qobject_cast<TF_Cgth_Add*>(d)) {
            DataQuery* q = F_DataModule->query("Q_GoodsTh");
            EXPECT_EQ(q->recordCount(), 1);
            EXPECT_TRUE(q->locate("g_sn", "G2"));
            p->cxGridView->selectRow(q->recNo());
            p->btnSeleClick();
            p->btnOKClick();
        } else if (auto* s = qobject_cast<TF_Cgth_Sele*>(d)) {
            s->tsl->setText("1");
            s->tgpjjj->setText("2");
            s->btnOKClick();
        }
    };
    click(w, "btnAdd");
    childDriver = nullptr;
    EXPECT_EQ(num("select th_yfje from jxc_thd where gl_djh=:d", {{"d", part}}), "-12");
    EXPECT_EQ(num("select th_sfje from jxc_thd where gl_djh=:d", {{"d", part}}), "-4");

    for (const QString& djh : {full, part}) {
        ASSERT_TRUE(pending->locate("gl_djh", djh));
        w->cxGrid2View->selectRow(pending->recNo());
        w->setShspList();
        DataQuery* lines = F_DataModule->query("Q_Shsp");
        ASSERT_TRUE(lines->locate("g_sn", "G1"));
        childDriver = [&](QDialog* d) {
            auto* s = qobject_cast<TF_Cgth_Sele*>(d);
            ASSERT_TRUE(s);
            s->tsl->setText("3");
            s->btnOKClick();
        };
        w->btnTab2ModiClick();
        childDriver = nullptr;
    }
    EXPECT_EQ(num("select th_yfje from jxc_thd where gl_djh=:d", {{"d", full}}), "-15");
    EXPECT_EQ(num("select th_sfje from jxc_thd where gl_djh=:d", {{"d", full}}), "-15");
    EXPECT_EQ(num("select th_yfje from jxc_thd where gl_djh=:d", {{"d", part}}), "-17");
    EXPECT_EQ(num("select th_sfje from jxc_thd where gl_djh=:d", {{"d", part}}), "-4");
}

// F5 while the supplier panel is shown presses its "确定(F5)": the supplier is taken, nothing is saved.
// With the panel hidden F5 saves.
TEST_F(Return, F5OnTheSupplierPanelTakesTheSupplier) {
    TF_Cgth* w = openReturn();
    w->btnSeleGhsClick();
    ASSERT_TRUE(w->RzPanelGhs->isVisibleTo(w));
    DataQuery* q = F_DataModule->query("Q_Ghsxx");
    ASSERT_TRUE(q->locate("ghs_name", QStringLiteral("华联电器")));
    w->cxGridGhsView->selectRow(q->recNo());
    tmsgs.clear();
    EXPECT_TRUE(w->handleKey(Qt::Key_F5));
    EXPECT_FALSE(w->RzPanelGhs->isVisibleTo(w));
    EXPECT_EQ(w->tghs->text(), QStringLiteral("华联电器"));
    EXPECT_TRUE(tmsgs.shown.isEmpty()) << tmsgs.lastText().toStdString();
    EXPECT_TRUE(w->handleKey(Qt::Key_F5));
    EXPECT_EQ(tmsgs.lastText(), QStringLiteral("没有可保存的商品！"));
}

}  // namespace

