// The department requisition and return through their windows, by object name.
#include "inventory/stock_fixture.h"

#include "core/datagrid.h"
#include "core/forms.h"
#include "movements/bmly.h"
#include "movements/bmly_sele.h"
#include "documents/spxs_clsele.h"
#include "support/goods_samples.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace {

class DepartmentWindows : public StockFixture {
protected:
    TF_Bmly* open() {
        auto* w = form<TF_Bmly>();
        activateForm(w);
        return w;
    }
    void barcode(TF_Bmly* w, const QString& goods) {
        w->tSptm->setText(goods);
        w->tSptmKeyPress();
    }
    void chooseDepartment(DocumentWindow* w) {
        auto* dept = w->findChild<QComboBox*>(QStringLiteral("comDept"));
        dept->setCurrentIndex(dept->findText(QStringLiteral("生产部")));
        ASSERT_EQ(w->partnerCode(), "100001");
    }
};

// Stock 3: the line dialog refuses 0, a negative quantity and more than the stock, and stays open;
// 3 is taken at the current average cost.
TEST_F(DepartmentWindows, LineDialogQuantityChecks) {
    makeGoods("L1", "手套", 3, 2);
    open();
    G.PassDocKind = QStringLiteral("bmly");
    G.FormMode = QStringLiteral("bmly_add");
    G.PassGoodsSn = QStringLiteral("L1");
    auto* d = form<TF_Bmly_Sele>();
    activateForm(d);
    EXPECT_EQ(d->windowTitle(), "领用商品设置");
    EXPECT_EQ(d->gkc->text(), "3");
    const struct {
        const char* qty;
        const char* message;
    } cases[] = {{"0", "数量不能为0，重新输入！"}, {"-1", "数量不能为负数！"}, {"4", "领用数量不能大于库存数量，重新输入！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qty);
        smsgs.clear();
        d->setResult(0);
        d->tsl->setText(QString::fromLatin1(c.qty));
        d->btnOKClick();
        EXPECT_EQ(smsgs.lastText(), QString::fromUtf8(c.message));
        EXPECT_NE(d->result(), int(QDialog::Accepted));
        EXPECT_EQ(count("jxc_tempspxf"), 0);
    }
    d->tsl->setText("3");
    d->btnOKClick();
    EXPECT_EQ(num("select ts_dj from jxc_tempspxf where g_sn='L1'"), "2");
    EXPECT_EQ(num("select ts_zje from jxc_tempspxf where g_sn='L1'"), "6");
}

// Closing with a line, Yes to saving and then No to the save's own question: the window stays open
// and the line stays.
TEST_F(DepartmentWindows, CloseYesThenNoKeepsTheWindow) {
    makeGoods("L1", "手套", 3, 2);
    TF_Bmly* w = open();
    w->show();
    barcode(w, "L1");
    ASSERT_EQ(count("jxc_bmlysp"), 1);
    smsgs.answers.enqueue(MessageSeam::Answer::Yes);
    smsgs.confirmAnswers.enqueue(false);
    w->btnCancelClick();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(count("jxc_bmlysp"), 1);
    EXPECT_EQ(count("jxc_bmlyd"), 0);
    w->hide();
}

// A requisition saved for more than the stock is refused at audit, naming the first short goods by
// code; the stock stays.
TEST_F(DepartmentWindows, AuditRefusesARequisitionTheStockDoesNotCover) {
    makeGoods("L2", "口罩", 1, 2);
    makeGoods("L1", "手套", 5, 2);
    TF_Bmly* w = open();
    chooseDepartment(w);
    barcode(w, "L2");
    barcode(w, "L1");
    execSql("update jxc_bmlysp set ly_sl=2,ly_zje=4");  // 2 of each: L2 has 1
    w->openGridViewData(w->number());
    w->btnOKClick();
    ASSERT_EQ(count("jxc_bmlyd", "ly_status=0"), 1);
    w->cxPageControl1->setCurrentIndex(1);
    w->enterPendingTab();
    smsgs.clear();
    w->btn_CheckClick();
    EXPECT_EQ(smsgs.lastText(), "商品：L2--口罩\r\n\r\n领用数量大于库存数量，不能领用！");
    EXPECT_EQ(count("jxc_bmlyd", "ly_status=0"), 1);
    EXPECT_EQ(goodsField("L2", "g_kc"), "1");
}

// F3: the kit's components replace the lines, quantity per kit × kits at their average cost, and the
// note names the kit. 工具套装 = 2 螺丝刀 (8.5) + 1 扳手 (22); 2 kits: 4 × 8.5 = 34 and 2 × 22 = 44.
TEST_F(DepartmentWindows, KitRequisition) {
    sampleGoods();
    TF_Bmly* w = open();
    barcode(w, "20000001");
    setShowFormHook([](QDialog* d) {
        auto* k = qobject_cast<TF_Spxs_Clsele*>(d);
        if (!k) return int(QDialog::Rejected);
        k->openKits();
        DataQuery* kits = F_DataModule->query(QStringLiteral("Q_Goods3"));
        EXPECT_TRUE(kits->locate(QStringLiteral("g_sn"), QStringLiteral("30000003")));
        k->chooseKit(kits->recNo());
        k->tsl->setText("2");
        k->btnOKClick();
        return int(QDialog::Accepted);
    });
    // F3 typed in the window, as the operator presses it; the line already entered goes only when the
    // operator agrees.
    w->show();
    QApplication::setActiveWindow(w);
    smsgs.confirmAnswers.enqueue(false);
    QTest::keyClick(w->tnote, Qt::Key_F3);
    EXPECT_EQ(smsgs.lastText(), "当前单据中已有商品，套料出库将清除这些商品，是否继续？");
    EXPECT_EQ(joined("select g_sn from jxc_bmlysp order by id"), "20000001");
    QTest::keyClick(w->tnote, Qt::Key_F3);
    w->hide();
    EXPECT_EQ(count("jxc_bmlysp"), 2);
    EXPECT_EQ(num("select ly_sl from jxc_bmlysp where g_sn='30000001'"), "4");
    EXPECT_EQ(num("select ly_zje from jxc_bmlysp where g_sn='30000001'"), "34");
    EXPECT_EQ(num("select ly_zje from jxc_bmlysp where g_sn='30000002'"), "44");
    EXPECT_EQ(w->tnote->text(), "工具套装：【数量：2】  配料领用出库。");
}

}  // namespace
