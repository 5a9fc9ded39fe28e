// The production receipt and the defective-goods return through their windows, by object name.
#include "inventory/stock_fixture.h"

#include "core/datagrid.h"
#include "core/forms.h"
#include "core/report.h"
#include "masterdata/dept.h"
#include "movements/scrk.h"
#include "movements/scrk_add.h"
#include "movements/scrk_sele.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Every test here drives a production window through its own widgets; enter() is the one path for
// both the receipt window and the return window, which reach it as ProductionWindow.
class ProductionWindows : public StockFixture {
protected:
    // A new document of the window: department 生产部 chosen in its panel, one line picked through the
    // picker and set in the line dialog, saved; returns the number.
    QString enter(ProductionWindow* w, const QDate& date, const QString& goods, double qty, double cost) {
        // Activation fills the window's boxes, so it has to come before the date and the
        // department are set.
        activateForm(w);
        w->dateCg->setDate(date);
        auto* dept = w->findChild<QComboBox*>(QStringLiteral("comDept"));
        // After filling, the department box keeps no selection, so the operator (here the test)
        // must choose a department.
        EXPECT_EQ(dept->currentIndex(), -1);  // filled and cleared
        // The last item is the add-department entry rather than a department; findText below picks
        // a real department by name.
        EXPECT_EQ(dept->itemText(dept->count() - 1), "添加新部门...");
        dept->setCurrentIndex(dept->findText(QStringLiteral("生产部")));
        EXPECT_EQ(w->partnerText(), "生产部");
        // One hook answers every modal dialog the add button opens. The goods picker selects the
        // row whose g_sn equals `goods` and confirms. The line dialog gets the quantity, then the
        // cost, with priceOrQuantityChanged after each so the derived fields are recomputed before
        // OK.
        setShowFormHook([&](QDialog* dlg) {
            if (auto* p = qobject_cast<TF_Scrk_Add*>(dlg)) {
                DataGrid* g = p->activeGoodsGrid();
                for (int r = 0; r < g->query()->recordCount(); ++r)
                    if (g->query()->valueAt(r, QStringLiteral("g_sn")).toString() == goods) g->selectRow(r);
                p->btnSeleClick();
                p->btnOKClick();
            } else if (auto* s = qobject_cast<TF_Scrk_Sele*>(dlg)) {
                // The line dialog's title shows which window opened it: the return window expects
                // the return title.
                EXPECT_EQ(s->windowTitle(), w->isReturn() ? "生产退库商品设置" : "生产入库商品设置");
                s->tsl->setText(numText(qty));
                s->priceOrQuantityChanged();
                s->tgpjjj->setText(numText(cost));
                s->priceOrQuantityChanged();
                s->btnOKClick();
            }
            return int(QDialog::Accepted);
        });
        w->btnAddOldClick();
        // The hook captures this call's locals by reference, so the accept-all hook is put back
        // before they go out of scope.
        setShowFormHook([](QDialog*) { return int(QDialog::Accepted); });
        const QString djh = w->number();
        QString printed;
        // The report hook keeps the rendered HTML instead of printing it; returning true reports
        // the output as done.
        setReportOutputHook([&](const Report& r, bool) {
            printed = r.renderHtml();
            return true;
        });
        w->btnPrin_XClick();
        // Cleared at once, because the hook writes into the local `printed`.
        setReportOutputHook({});
        // The return's print carries a 部门 caption and the receipt's print its title; both must
        // name the chosen department.
        EXPECT_TRUE(printed.contains(w->isReturn() ? "部门" : "生产入库明细单"));
        EXPECT_TRUE(printed.contains("生产部")) << printed.toStdString();
        // OK saves the document under the number read before printing.
        w->btnOKClick();
        return djh;
    }
};

// Opening 10 at 5. Receipt of 10 at 6 on 2024-04-10 from 生产部: stock 20, average 5.5, last cost 6,
// value 110, the ledger row names the department. Return of 3 at 5.5 on 04-12: header -16.5, row
// -3 / -16.5, running 17 / 93.5. Un-auditing the return: 20 / 110.
TEST_F(ProductionWindows, ReceiptAndReturnWorkedExample) {
    // Opening stock of 10 at 5 gives a value of 50.
    makeGoods("P1", "电机", 10, 5);
    auto* sc = form<TF_Scrk>();
    const QString scNo = enter(sc, QDate(2024, 4, 10), "P1", 10, 6);
    ASSERT_TRUE(scNo.startsWith("SC240410"));
    // Payable is 10 × 6 = 60.
    EXPECT_EQ(num("select sc_yfje from jxc_scrkd where gl_djh=:n", {{"n", scNo}}), "60");
    EXPECT_EQ(getSqlValue("select de_sn from jxc_scrkd where gl_djh=:n", {{"n", scNo}}), "100001");
    audit(DocKindId::Scrk, scNo);
    // Stock is 10 + 10 = 20, the average (50 + 60) / 20 = 5.5, the last cost 6 and the value 50 +
    // 60 = 110.
    EXPECT_EQ(goodsField("P1", "g_kc"), "20");
    EXPECT_EQ(goodsField("P1", "g_pjjj"), "5.5");
    EXPECT_EQ(goodsField("P1", "g_scjj"), "6");
    EXPECT_EQ(goodsField("P1", "g_hyj"), "110");
    // The department is written into the ledger's partner columns.
    EXPECT_EQ(ledger(scNo, "P1", "ghs_sn"), "100001");
    EXPECT_EQ(ledger(scNo, "P1", "ghs_name"), "生产部");

    auto* st = form<TF_Sctk>();
    const QString stNo = enter(st, QDate(2024, 4, 12), "P1", 3, 5.5);
    ASSERT_TRUE(stNo.startsWith("ST240412"));
    // A return of 3 at 5.5 is stored negated: the header amount is −16.5 and the line flag is −1.
    EXPECT_EQ(num("select sc_yfje from jxc_scrkd where gl_djh=:n", {{"n", stNo}}), "-16.5");
    EXPECT_EQ(num("select sc_flag from jxc_scrksp where gl_djh=:n", {{"n", stNo}}), "-1");
    // The return is audited from the pending tab, where it is the only pending document and so the
    // selected one.
    st->cxPageControl1->setCurrentIndex(1);
    st->enterPendingTab();
    ASSERT_EQ(st->selectedPendingNumber(), stNo);
    st->btn_CheckClick();
    EXPECT_EQ(ledger(stNo, "P1", "gl_sl"), "-3");
    EXPECT_EQ(ledger(stNo, "P1", "gl_zje"), "-16.5");
    // Running stock is 20 − 3 = 17 and the running value 110 − 16.5 = 93.5.
    EXPECT_EQ(ledger(stNo, "P1", "gl_kc"), "17");
    EXPECT_EQ(ledger(stNo, "P1", "gl_kczje"), "93.5");
    // Un-auditing reverses the return, bringing stock and value back to the post-receipt 20 and
    // 110.
    ASSERT_TRUE(unauditDocument(DocKindId::Sctk, stNo).ok);
    EXPECT_EQ(goodsField("P1", "g_kc"), "20");
    EXPECT_EQ(goodsField("P1", "g_hyj"), "110");
}

}  // namespace

namespace {

// Tab 3's department box: "所有部门" adds no condition, a department limits every view to its
// documents. "添加新部门..." opens the department window and refills the entry's box.
TEST_F(ProductionWindows, DepartmentBoxes) {
    makeGoods("P1", "电机", 10, 5);
    // The first receipt (1 at 5) belongs to department 100001.
    audit(DocKindId::Scrk, saveMovement(DocKindId::Scrk, "2024-04-10", {{"P1", 1, 5}}));
    const QString other = saveMovement(DocKindId::Scrk, "2024-04-11", {{"P1", 2, 5}});
    // The second receipt is moved to department 100002 before its audit; the cases below show it
    // as 设备部.
    execSql("update jxc_scrkd set de_sn='100002' where gl_djh=:n", {{"n", other}});
    audit(DocKindId::Scrk, other);
    auto* w = form<TF_Scrk>();
    activateForm(w);
    w->cxPageControl1->setCurrentIndex(2);
    w->enterQueryTab();
    // The period starts before both documents, so only the department filter decides the counts.
    w->tdate1->setDate(QDate(2024, 4, 1));
    auto* filter = w->findChild<QComboBox*>(QStringLiteral("comDeptcx"));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->itemText(0), "所有部门");
    const struct {
        const char* dept;
        int documents;
        const char* quantity;
    } cases[] = {{"所有部门", 2, "3"}, {"设备部", 1, "2"}, {"生产部", 1, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dept);
        filter->setCurrentIndex(filter->findText(QString::fromUtf8(c.dept)));
        w->rDjb->click();
        EXPECT_EQ(w->cxGrid1View->query()->recordCount(), c.documents);
        w->rMxb->click();
        EXPECT_EQ(w->cxGrid35View->query()->recordCount(), c.documents);
        w->rHzb->click();
        // 汇总表 has one row per goods, so a single row is expected whatever the filter.
        ASSERT_EQ(w->cxGrid21View->query()->recordCount(), 1);
        EXPECT_EQ(numText(w->cxGrid21View->query()->valueAt(0, "sl").toDouble()), c.quantity);
    }

    // The key field: the number in 单据表, the goods in 汇总表 and 明细表.
    filter->setCurrentIndex(0);
    auto* lDisp = w->findChild<QLabel*>(QStringLiteral("lDisp"));
    // In 单据表 the key field is matched against the document number.
    w->tGhsname3->setText(other);
    w->rDjb->click();
    EXPECT_EQ(lDisp->text(), "单据编号信息：");
    EXPECT_EQ(w->cxGrid1View->query()->recordCount(), 1);
    w->tGhsname3->setText(QStringLiteral("电机"));
    w->rMxb->click();
    EXPECT_EQ(lDisp->text(), "商品名称编号：");
    // In 明细表 the goods name matches the lines of both documents.
    EXPECT_EQ(w->cxGrid35View->query()->recordCount(), 2);
    w->rHzb->click();
    EXPECT_EQ(w->cxGrid21View->query()->recordCount(), 1);
    EXPECT_EQ(w->cxGrid22View->query()->recordCount(), 2);  // the goods' documents of every department
    w->tGhsname3->setText(QStringLiteral("P9"));
    // A goods code that does not exist gives no summary row.
    w->btnSearch3Click();
    EXPECT_EQ(w->cxGrid21View->query()->recordCount(), 0);

    // The hook acts as the department window by adding a department; the entry's box must then
    // show it.
    setShowFormHook([](QDialog* d) {
        if (qobject_cast<TF_Dept*>(d)) execSql("insert into jxc_dept (de_sn,de_name) values ('100005','包装部')");
        return int(QDialog::Accepted);
    });
    auto* dept = w->findChild<QComboBox*>(QStringLiteral("comDept"));
    // Activating the last item, the add entry, opens the department window.
    emit dept->activated(dept->count() - 1);
    setShowFormHook([](QDialog*) { return int(QDialog::Accepted); });
    EXPECT_GE(dept->findText(QStringLiteral("包装部")), 0);
    EXPECT_EQ(dept->itemText(dept->count() - 1), "添加新部门...");
    EXPECT_EQ(w->partnerCode(), "");  // left for the operator to choose
    EXPECT_EQ(G.GoodsAddCaller, "scrk");
}

}  // namespace
