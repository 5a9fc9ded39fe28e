// What the operator reads in the purchase window: typed amounts in the money format, and the pending
// search finding a remark and a supplier as they were typed.
#include "purchasing/purchase_fixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class EntryDisplay : public PurchaseFixture {};

TEST_F(EntryDisplay, TypedPaidAmountIsShownInTheMoneyFormat) {
    makeGoods("A001", "螺丝", 0, 0, 5);
    TF_Cgjh* w = openWindow();
    addLine(w, "A001", 40, 5);
    w->tsfje->setText("200");
    Q_EMIT w->tsfje->editingFinished();
    EXPECT_EQ(w->tsfje->text(), "200.00");
    w->tsfje->setText("12.345");
    Q_EMIT w->tsfje->editingFinished();
    EXPECT_EQ(w->tsfje->text(), "12.35");
}

TEST_F(EntryDisplay, PendingSearchMatchesRemarksAndSuppliersAsTyped) {
    makeGoods("A001", "螺丝", 0, 0, 5);
    makeSupplier("M8-20五金");
    const QString djh = saveReceipt("M8-20五金", "2026-03-10", {{"A001", 2, 5}});
    execSql("update jxc_jhd set j_note='规格3.5-M8' where gl_djh=:d", {{"d", djh}});
    TF_Cgjh* w = openWindow();
    struct Case {
        QString supplier, key;
        int rows;
    };
    const Case cases[] = {{"M8-20", "", 1}, {"", "3.5-M8", 1}, {"", "3.6", 0}};
    for (const Case& c : cases) {
        w->tGhsName->setText(c.supplier);
        w->tchkKey->setText(c.key);
        w->queryPending();
        EXPECT_EQ(F_DataModule->query("Q_Shdj")->recordCount(), c.rows) << c.supplier.toStdString() << "|"
                                                                        << c.key.toStdString();
    }
}

}  // namespace
