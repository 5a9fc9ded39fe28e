// The sales and customer return windows driven by their object names: entry through the pickers
// and line dialogs, save, audit on the pending tab, un-audit from the query tab.
#include "books/salesrules.h"
#include "purchasing/purchase_fixture.h"
#include "support/server_fixture.h"
#include "sales/spxs.h"
#include "sales/spxs_add.h"
#include "documents/spxs_clsele.h"
#include "sales/spxs_sele.h"
#include "sales/xsth.h"

#include <QRadioButton>

namespace {

class SaleWindow : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        makeGoods("G1", "冰箱", 10, 6);
        makeGoods("G2", "插头", 20, 2);
        execSql("update jxc_goods set g_sj=10,g_sj3=8.5 where g_sn='G1'");
        execSql("update jxc_goods set g_sj=3,g_iszp=1 where g_sn='G2'");
        k = getNewSn(QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"));
        execSql("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lwje,kh_default,kh_forbid,kh_pl,kt_sn) "
                "values (:sn,'万家超市','wjcs',0,0,0,0,'1003')",
                {{"sn", k}});
    }

    template <class W>
    W* open() {
        auto* w = form<W>();
        activateForm(w);
        return w;
    }
    void chooseCustomer(DocumentWindow* w) {
        w->btnSeleGhsClick();
        DataQuery* q = F_DataModule->query(QStringLiteral("Q_Khxx"));
        ASSERT_TRUE(q->locate(QStringLiteral("kh_sn"), k));
        w->cxGridGhsView->selectRow(q->recNo());
        w->btnGhsOKClick();
    }
    struct Pick {
        QString goods;
        double qty;
        double price = -1;  // -1: as proposed
        double rate = 1;
    };
    // Drives the picker the window opens and the line dialog of each goods; the picker's OK.
    void drive(const QList<Pick>& picks, const std::function<void()>& open) {
        int next = 0;
        childDriver = [&](QDialog* d) {
            if (auto* p = qobject_cast<DocLinePicker*>(d)) {
                for (next = 0; next < picks.size(); ++next) {
                    DataQuery* q = p->cxGridView->query();
                    ASSERT_TRUE(q->locate(QStringLiteral("g_sn"), picks[next].goods)) << picks[next].goods.toStdString();
                    p->cxGridView->selectRow(q->recNo());
                    p->btnSeleClick();
                }
                p->btnOKClick();
            } else if (auto* s = qobject_cast<DocLineDialog*>(d)) {
                const Pick& l = picks[next];
                if (l.price >= 0) s->tgpjjj->setText(numText(l.price));
                if (!s->tdzl->isHidden()) s->tdzl->setText(numText(l.rate));
                s->tsl->setText(numText(l.qty));
                s->btnOKClick();
            }
        };
        open();
        childDriver = nullptr;
    }
    // A sale saved through the window; returns its number.
    QString saveSale(const QList<Pick>& sold, const QList<Pick>& gifts, double paid, int settle) {
        auto* w = open<TF_Spxs>();
        chooseCustomer(w);
        if (!sold.isEmpty()) drive(sold, [&] { w->btnAddOldClick(); });
        if (!gifts.isEmpty()) drive(gifts, [&] { w->btnZpAddClick(); });
        w->comJsfs->setCurrentIndex(settle);
        w->tsfje->setText(numText(paid));
        const QString djh = w->number();
        w->btnOKClick();
        return djh;
    }
    void auditListed(DocumentWindow* w) {
        w->cxPageControl1->setCurrentIndex(1);
        w->btn_CheckClick();
    }
    QString head(const QString& table, const QString& cols, const QString& djh) {
        return value(QStringLiteral("select %1 from %2 where gl_djh='%3'").arg(cols, table, djh));
    }
    QString owes() { return num("select kh_lwje from jxc_khxx where kh_sn=:k", {{"k", k}}); }
    QString k;
};

#define EXPECT_LEDGER(djh, name, zje_, lr_, kc_)                         \
    do {                                                                 \
        const auto r = ledgerRow(djh, name, QStringLiteral("g_name"));   \
        EXPECT_EQ(r.zje, zje_) << name;                                  \
        EXPECT_EQ(r.lr, lr_) << name;                                    \
        EXPECT_EQ(r.kc, kc_) << name;                                    \
    } while (0)

// 冰箱 5 at 10 × 0.8 (40), 插头 4 at 3 (12), one 插头 as a gift; 20 received, the rest owed.
TEST_F(SaleWindow, SaleWithGiftAuditedAndUnauditedFromTheSummary) {
    const QString djh = saveSale({{"G1", 5, 10, 0.8}, {"G2", 4, 3}}, {{"G2", 1}}, 20, 1);
    // The figures are stored as reals (a file writes 52.0; a server's column is double precision).
    EXPECT_EQ(head("jxc_lsxsd", "cast(ls_yfje as text)||'/'||cast(ls_sfje as text)||'/'||ls_jsfs||'/'||kh_sn", djh),
              (testOnServer() ? "52/20/1/" : "52.0/20.0/1/") + k);
    EXPECT_EQ(joined("select g_sn||t_zp||':'||" + figure("ls_dj") + "||'x'||" + figure("ls_dzl") + "||'x'||" + figure("ls_sl") +
                     " from jxc_lsxssp order by id", " "),
              "G1:10x0.8x5 G2:3x1x4 G2(赠品):0x1x1");

    auto* w = form<TF_Spxs>();
    auditListed(w);
    EXPECT_LEDGER(djh, "冰箱", "40", "10", "5");
    EXPECT_LEDGER(djh, "插头", "12", "4", "16");
    EXPECT_LEDGER(djh, "插头(赠品)", "0", "-2", "15");
    EXPECT_EQ(goodsField("G1", "g_hyj"), "30");
    EXPECT_EQ(owes(), "32");
    EXPECT_EQ(joined("select g_sn||'='||" + figure("kb_dj") + " from jxc_khbj order by g_sn", " "),
              "G1=10 G2=3");

    // 汇总表: the goods' sales rows below; un-audit the lower row.
    w->cxPageControl1->setCurrentIndex(2);
    w->rHzb->setChecked(true);
    w->rHzbClick();
    ASSERT_TRUE(F_DataModule->query("Q_GoodsHZ")->locate("g_sn", "G1"));
    w->cxGrid21View->selectRow(F_DataModule->query("Q_GoodsHZ")->recNo());
    w->setGoodsList();
    ASSERT_GT(w->cxGrid22View->shownRecordCount(), 0);
    w->cxGrid22View->selectRow(0);
    w->menuUnCheckOneClick();
    EXPECT_EQ(goodsField("G1", "g_kc"), "10");
    EXPECT_EQ(goodsField("G2", "g_kc"), "20");
    EXPECT_EQ(owes(), "0");
    EXPECT_EQ(head("jxc_lsxsd", "ls_status", djh), "0");
}

// The lines of a pending and of an audited sale show the discount beside the price: 冰箱 10 × 0.8 × 5
// = 40 reads as such; 插头 3 × 1 × 4 = 12 shows the rate 1.
TEST_F(SaleWindow, DiscountShownBesideThePriceInPendingAndQueryLines) {
    const QString djh = saveSale({{"G1", 5, 10, 0.8}, {"G2", 4, 3}}, {}, 20, 1);
    auto* w = form<TF_Spxs>();
    const auto rateOf = [](DataGrid* g, const QString& field) {
        QStringList out;
        DataQuery* q = g->query();
        for (int r = 0; r < q->recordCount(); ++r)
            out << g->displayText(r, field);
        return out;
    };
    w->cxPageControl1->setCurrentIndex(1);
    w->btnSearch2Click();
    EXPECT_FALSE(w->cxGrid3View->isColumnHidden("ls_dzl"));
    EXPECT_EQ(rateOf(w->cxGrid3View, "ls_dzl"), (QStringList{"0.8000", "1.0000"}));
    w->btn_CheckClick();
    ASSERT_EQ(head("jxc_lsxsd", "ls_status", djh), "1");

    // The query tab books the price before and the amount after the discount: the rate beside them.
    w->cxPageControl1->setCurrentIndex(2);
    w->rDjb->setChecked(true);
    w->rDjbClick();
    EXPECT_FALSE(w->cxGrid11View->isColumnHidden("gl_zk"));
    EXPECT_EQ(rateOf(w->cxGrid11View, "gl_zk"), (QStringList{"0.8000", "1.0000"}));
    w->rMxb->setChecked(true);
    w->rMxbClick();
    EXPECT_FALSE(w->cxGrid35View->isColumnHidden("gl_zk"));
    QStringList detail = rateOf(w->cxGrid35View, "gl_zk");
    detail.sort();
    EXPECT_EQ(detail, (QStringList{"0.8000", "1.0000"}));
}

// Settlement 0 with the rounding line: 5 at 20, 90 received; 单据表 shows 100/90/10/0.
TEST_F(SaleWindow, RoundingLineAndTheDocumentTable) {
    setSetting("cs_xsjgts", "1");
    const QString djh = saveSale({{"G1", 5, 20}}, {}, 90, 0);
    EXPECT_EQ(num("select ls_zje from jxc_lsxssp where g_sn='00000000'"), "-10");
    auto* w = form<TF_Spxs>();
    auditListed(w);
    EXPECT_EQ(head("jxc_lsxsd", figure("ls_yfje") + "||'/'||" + figure("ls_sfje") + "||'/'||" + figure("ls_yhje"), djh), "90/90/10");
    EXPECT_LEDGER(djh, "优惠商品", "-10", "-10", "0");
    w->cxPageControl1->setCurrentIndex(2);
    DataQuery* d = F_DataModule->query(QStringLiteral("Q_KhDj"));
    ASSERT_EQ(d->recordCount(), 1);
    EXPECT_EQ(numText(d->asFloat("yfje")) + "/" + numText(d->asFloat("sfje")) + "/" + numText(d->asFloat("yhje")) + "/" +
                  numText(d->asFloat("wfje")),
              "100/90/10/0");
    // The batch un-audit belongs to 单据表.
    w->rMxb->setChecked(true);
    w->rMxbClick();
    w->btn_UnChkClick();
    EXPECT_EQ(tmsgs.lastText(), "批量取消只能在单据表进行！\r\n\r\n（如需取消审核某个单据，请按右键！）");
}

// A saved sale of settlement 1 with 20 received; a line added on the pending tab keeps the 20.
TEST_F(SaleWindow, PartPaymentKeptThroughAPendingLineChange) {
    const QString djh = saveSale({{"G1", 5, 10}}, {}, 20, 1);
    auto* w = form<TF_Spxs>();
    w->cxPageControl1->setCurrentIndex(1);
    drive({{"G2", 2, 3}}, [&] { w->btnAddClick(); });
    EXPECT_EQ(head("jxc_lsxsd", figure("ls_yfje") + "||'/'||" + figure("ls_sfje"), djh), "56/20");
    w->btn_CheckClick();
    EXPECT_EQ(owes(), "36");
}

// A kit of 2 冰箱 and 1 插头, 3 sets: the lines become 6 at 10 and 3 at 3, receivable 69. The line
// already entered goes only after the operator agreed; "No" changes nothing.
TEST_F(SaleWindow, KitOutbound) {
    makeGoods("KIT", "冰箱套装", 5, 0);
    execSql("update jxc_goods set g_tssp=1 where g_sn='KIT'");
    execSql("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) values ('KIT','G1',2,'','admin'),('KIT','G2',1,'','admin')");
    auto* w = open<TF_Spxs>();
    chooseCustomer(w);
    w->tSptm->setText("G2");
    w->barcodeEntry();
    int opened = 0;
    childDriver = [&](QDialog* d) {
        auto* c = qobject_cast<TF_Spxs_Clsele*>(d);
        ASSERT_TRUE(c);
        ++opened;
        c->tsl->setText("3");
        c->btnOKClick();
    };
    const QString lines = "select g_sn||':'||" + figure("ls_sl") + "||'@'||" + figure("ls_dj") + " from jxc_lsxssp order by id";
    const QString kept = joined(lines, " ");
    ASSERT_TRUE(kept.startsWith("G2:1@")) << kept.toStdString();
    tmsgs.clear();
    tmsgs.confirmAnswers.enqueue(false);
    w->kitOutbound();
    EXPECT_EQ(tmsgs.lastText(), "当前单据中已有商品，套料出库将清除这些商品，是否继续？");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(joined(lines, " "), kept);
    EXPECT_EQ(w->tnote->text(), "");
    w->kitOutbound();
    childDriver = nullptr;
    EXPECT_EQ(w->tyfje->text().toDouble(), 69);
    EXPECT_EQ(w->tnote->text(), "冰箱套装：【数量：3】 配料出库。");
    EXPECT_EQ(joined(lines, " "),
              "G1:6@10 G2:3@3");
}

// Refusals of the windows: nothing to save, a customer typed over the picked one, the balancing
// goods scanned.
TEST_F(SaleWindow, Refusals) {
    auto* w = open<TF_Spxs>();
    w->btnOKClick();
    EXPECT_EQ(tmsgs.lastText(), "单据中没有业务发生，不能保存！");
    chooseCustomer(w);
    w->tSptm->setText("00000000");
    w->barcodeEntry();
    EXPECT_EQ(tmsgs.lastText(), "没有找到与该条码匹配的商品，请检查！");
    w->tSptm->setText("G1");
    w->barcodeEntry();
    EXPECT_EQ(num("select ls_dj from jxc_lsxssp"), "8.5");  // type 1003
    w->tghs->setText("别的客户");
    w->btnOKClick();
    EXPECT_EQ(tmsgs.lastText(), "请选择客户！");
    EXPECT_EQ(count("jxc_lsxsd"), 0);

    auto* r = open<TF_Xsth>();
    r->btnOKClick();
    EXPECT_EQ(tmsgs.lastText(), "单据中没有发生业务，不能保存！");
}

// A return of 2 冰箱 at 50, nothing refunded: stored −100/0; the audit raises stock, books −2/−100
// with profit 2×6 − 100 = −88 and credits the customer; the un-audit takes it back.
TEST_F(SaleWindow, CustomerReturn) {
    setSetting("cs_xgdj", "1");
    saveSale({{"G1", 1, 10}}, {}, 10, 1);  // the goods offered are those sold to the customer
    auto* w = open<TF_Xsth>();
    chooseCustomer(w);
    // The return's line dialog refuses quantities of 0 and below.
    for (const auto& c : {std::pair<QString, QString>{"0", "数量不能为0！"}, {"-1", "数量不能为负数！"}}) {
        childDriver = [&](QDialog* d) {
            if (auto* p = qobject_cast<DocLinePicker*>(d)) {
                p->cxGridView->selectRow(0);
                p->btnSeleClick();
                clearTempSpxf();
                p->openBasket();
            } else if (auto* s = qobject_cast<DocLineDialog*>(d)) {
                s->tsl->setText(c.first);
                s->btnOKClick();
            }
        };
        w->btnAddOldClick();
        EXPECT_EQ(tmsgs.lastText(), c.second);
    }
    drive({{"G1", 2, 50}}, [&] { w->btnAddOldClick(); });
    w->tsfje->setText("0");
    const QString djh = w->number();
    w->btnOKClick();
    EXPECT_EQ(head("jxc_xsthd", figure("th_yfje") + "||'/'||" + figure("th_sfje"), djh), "-100/0");
    auditListed(w);
    EXPECT_EQ(goodsField("G1", "g_kc"), "12");
    const auto row = ledgerRow(djh, "G1");
    EXPECT_EQ(row.sl + "/" + row.zje + "/" + row.lr, "-2/-100/-88");
    EXPECT_EQ(owes(), "-100");
    w->cxPageControl1->setCurrentIndex(2);
    w->btn_UnChkClick();
    EXPECT_EQ(goodsField("G1", "g_kc"), "10");
    EXPECT_EQ(owes(), "0");
    EXPECT_EQ(goodsField("G1", "g_xspl"), "1");  // the un-audit leaves the sales count raised
}

// The basket's price column says what the price is: a purchase price in the purchase pickers, the
// selling price in the sale and gift pickers, the return price in the customer return's.
TEST_F(SaleWindow, BasketPriceCaptionsByKind) {
    const std::pair<DocLinePicker*, const char*> cases[] = {{form<TF_Cgjh_Add>(), "进价"},
                                                            {form<TF_Spxs_Add>(), "单价"},
                                                            {form<TF_Spxs_Add2>(), "单价"},
                                                            {form<TF_Xsth_Add>(), "价格"}};
    for (const auto& [picker, caption] : cases)
        EXPECT_EQ(picker->cxGrid1View->captionOf("ts_dj"), QString::fromUtf8(caption)) << picker->metaObject()->className();
}

}  // namespace

