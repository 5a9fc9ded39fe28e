/*
 * Builds the per-test account set for the purchase tests and drives the purchase window through
 * its slots. SetUp sends every message to tmsgs and installs a show-form hook. That hook hands
 * each child dialog to childDriver, if one is set, and reports Accepted, so no dialog waits for a
 * user. addLine sets a driver only for the line dialog opened by btnModiClick. saveReceipt chains
 * openWindow, chooseSupplier, addLine and the save.
 */
#include "purchasing/purchase_fixture.h"

#include "support/goods_samples.h"

#include <QCoreApplication>

void PurchaseFixture::SetUp() {
    AppFixture::SetUp();
    setMessageSeam(&tmsgs);
    loadSystemParams();
    // The hook returns Accepted whether or not a driver is set.
    setShowFormHook([this](QDialog* d) {
        if (childDriver) childDriver(d);
        return int(QDialog::Accepted);
    });
}

void PurchaseFixture::TearDown() {
    // The driver is dropped before the base teardown, so it does not reach past the test that set
    // it.
    childDriver = nullptr;
    AppFixture::TearDown();
}

void PurchaseFixture::makeGoods(const QString& code, const QString& name, double openingQty, double openingCost,
                                double presetPrice) {
    addTestGoods(code, name, openingQty, openingCost, presetPrice);
}

QString PurchaseFixture::makeSupplier(const QString& name) {
    const QString sn = getNewSn(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"));
    execSql(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_lwje,"
                           "ghs_default,ghs_forbid,ghs_pl) values (:sn,:n,:jm,'王五','0755-1234','深圳南山',0,0,0,0)"),
            {{"sn", sn}, {"n", name}, {"jm", getPyjm(name)}});
    return sn;
}

void PurchaseFixture::setSetting(const QString& column, const QString& value) {
    // The column name is spliced into the SQL and only the value is bound. Reloading the
    // parameters makes the new setting visible to the code under test.
    execSql(QStringLiteral("update jxc_xtcs set %1=:v").arg(column), {{"v", value}});
    loadSystemParams();
}

TF_Cgjh* PurchaseFixture::openWindow() {
    auto* w = form<TF_Cgjh>();
    activateForm(w);
    return w;
}

void PurchaseFixture::chooseSupplier(TF_Cgjh* w, const QString& name) {
    w->btnSeleGhsClick();
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Ghsxx"));
    // The supplier must be found by name; its record number is the grid row to select.
    ASSERT_TRUE(q->locate(QStringLiteral("ghs_name"), name));
    w->cxGridGhsView->selectRow(q->recNo());
    w->btnGhsOKClick();
    ASSERT_EQ(w->tghs->text(), name);
}

void PurchaseFixture::addLine(TF_Cgjh* w, const QString& goods, double qty, double price) {
    w->tSptm->setText(goods);
    w->tSptmKeyPress();
    // The lambda captures qty and price by reference; it is cleared at the end of addLine, while
    // both are still alive.
    childDriver = [&](QDialog* d) {
        auto* s = qobject_cast<TF_Cgjh_Sele*>(d);
        ASSERT_TRUE(s);
        s->tsl->setText(numText(qty));
        s->tgpjjj->setText(numText(price));
        s->btnOKClick();
    };
    w->btnModiClick();  // the barcode left the new line selected
    childDriver = nullptr;
}

QString PurchaseFixture::saveReceipt(const QString& supplierName, const QString& date, const QList<Line>& lines,
                                     std::optional<double> paid, int settle) {
    TF_Cgjh* w = openWindow();
    w->dateCg->setDate(QDate::fromString(date, QStringLiteral("yyyy-MM-dd")));
    chooseSupplier(w, supplierName);
    for (const Line& l : lines) addLine(w, l.goods, l.qty, l.price);
    w->comJsfs->setCurrentIndex(settle);
    // Without a paid amount, the paid field keeps whatever the window filled in.
    if (paid) w->tsfje->setText(numText(*paid));
    // The number is read before saving because the window starts a new document after a successful
    // save.
    const QString djh = w->number();
    w->btnOKClick();
    return djh;
}

void PurchaseFixture::auditAllListed(TF_Cgjh* w) {
    // Index 1 is the pending tab, whose list the audit button works on.
    w->cxPageControl1->setCurrentIndex(1);
    w->btn_CheckClick();
}
