// What a sale does apart from the shared document operations: the customer's price of a new line,
// the line figures, barcode entry, gifts beside sold lines, spreading over discounted lines, part
// payments kept through line changes, and the kit outbound.
#include "books/salesrules.h"
#include "documents/doclayouts.h"
#include "purchasing/purchase_fixture.h"

namespace {

class SaleRules : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        makeGoods("G1", "冰箱", 10, 6);
        makeGoods("G2", "插头", 20, 2);
        execSql("update jxc_goods set g_sj=10,g_sj3=8.5 where g_sn='G1'");
        execSql("update jxc_goods set g_sj=3,g_iszp=1 where g_sn='G2'");
        k = makeCustomer(QStringLiteral("万家超市"), QStringLiteral("1003"));
    }

    QString makeCustomer(const QString& name, const QString& type) {
        const QString sn = getNewSn(QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"));
        execSql("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lwje,kh_default,kh_forbid,kh_pl,kt_sn) "
                "values (:sn,:n,:jm,0,0,0,0,:t)",
                {{"sn", sn}, {"n", name}, {"jm", getPyjm(name)}, {"t", type}});
        return sn;
    }
    void basket(const QString& g, double price, double rate, double qty, const QString& gift = {}) {
        execSql("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph,t_zp) values (:g,:p,:q,:z,:r,'admin','',:zp)",
                {{"g", g}, {"p", price}, {"q", qty}, {"z", saleLineAmount(price, rate, qty)}, {"r", rate}, {"zp", gift}});
    }
    void saveHead(const QString& djh, double payable, double paid, int settle) {
        ASSERT_TRUE(saveHeader(DocKindId::Spxs, djh,
                               {{"kh_sn", k}, {"ck_sn", ""}, {"ls_xsrq", "2026-03-10"}, {"ls_yfje", payable},
                                {"ls_sfje", paid}, {"u_sn", ""}, {"ls_note", ""}, {"ls_yhje", 0.0}, {"ls_th", 0},
                                {"ls_jsfs", settle}},
                               1)
                        .ok);
    }
    // Moves the basket into the document and empties it, as the picker's OK does.
    void move(DocKindId kind, const QString& doc, int* added = nullptr) {
        ASSERT_TRUE(moveBasketToDocument(kind, doc, added).ok);
        clearTempSpxf();
    }
    QString line(const QString& djh, const QString& g, const QString& column) {
        return num(QStringLiteral("select %1 from jxc_lsxssp where gl_djh=:d and g_sn=:g").arg(column), {{"d", djh}, {"g", g}});
    }
    QString k;
    const QString djh = QStringLiteral("XS26031010001123");
};

// Type 1000 takes g_sj, 1003 g_sj3, a quote goes above both; barcode entry prices the same way.
TEST_F(SaleRules, NewLinePriceByCustomerTypeAndQuote) {
    const QString plain = makeCustomer(QStringLiteral("散客"), QStringLiteral("1000"));
    const QString quoted = makeCustomer(QStringLiteral("老主顾"), QStringLiteral("1003"));
    execSql("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) values ('G1',:k,7.8,'','2026-01-05','admin')",
            {{"k", quoted}});
    const struct {
        QString customer;
        QString price;
    } cases[] = {{plain, "10"}, {k, "8.5"}, {quoted, "7.8"}};
    int n = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(numText(saleLinePrice(c.customer, "G1")), c.price);
        const QString doc = QStringLiteral("XS2603101000%1").arg(++n, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(addBarcodeSaleLine(doc, " G1 ", c.customer).ok);
        EXPECT_EQ(line(doc, "G1", "ls_dj"), c.price);
        EXPECT_EQ(line(doc, "G1", "ls_zje"), c.price);
        EXPECT_EQ(line(doc, "G1", "ls_sl"), "1");
        EXPECT_EQ(line(doc, "G1", "ls_dzl"), "1");
    }
    EXPECT_EQ(levelPriceColumn("1005"), "g_sj5");
    EXPECT_EQ(levelPriceColumn("1009"), "g_sj");  // a type outside the map has no column of its own
}

TEST_F(SaleRules, LineFigures) {
    EXPECT_EQ(numText(10 * 0.8), "8");
    EXPECT_EQ(numText(saleLineAmount(10, 0.8, 3)), "24");
    EXPECT_EQ(numText(salePriceFromAmount(30, 0.8, 3)), "12.5");
    EXPECT_EQ(numText(salePriceFromAmount(30, 0.8, 0)), "0");
}

TEST_F(SaleRules, BarcodeRefusals) {
    ASSERT_TRUE(addBarcodeSaleLine(djh, "G1", k).ok);
    const struct {
        QString code, message;
    } cases[] = {{"G1", "该商品已加入，不能重复加入！"},
                 {"00000000", "没有找到与该条码匹配的商品，请检查！"},
                 {"NOPE", "没有找到与该条码匹配的商品，请检查！"}};
    for (const auto& c : cases) {
        const DocResult r = addBarcodeSaleLine(djh, c.code, k);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(count("jxc_lsxssp"), 1);
}

// The sale takes every basket line (a gift beside the sold line of the same goods); the return
// leaves out goods it has already.
TEST_F(SaleRules, BasketMoveSkipsPresentGoodsOnlyWhereTheKindSays) {
    basket("G2", 3, 1, 1);
    move(DocKindId::Spxs, djh);
    basket("G2", 0, 1, 1, kGiftMarker);
    basket("G1", 10, 0.8, 5);
    int added = 0;
    move(DocKindId::Spxs, djh, &added);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(joined("select g_sn||t_zp||':'||" + figure("ls_zje") + " from jxc_lsxssp order by id", " "),
              "G2:3 G2(赠品):0 G1:40");

    const QString t = QStringLiteral("XT26031010001001");
    execSql("insert into jxc_xsthsp (gl_djh,g_sn,th_dj,th_sl,th_zje,a_name,th_dzl,th_zhje,t_ph) "
            "values (:n,'G2',3,1,3,'admin',1,3,'')",
            {{"n", t}});
    basket("G2", 3, 1, 1);
    basket("G1", 50, 1, 1);
    move(DocKindId::Xsth, t, &added);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(joined("select g_sn from jxc_xsthsp order by id", " "), "G2 G1");
}

// Received 90 on 40 (5 at 10 × 0.8) and 60 (10 at 6): each loses 5; the discounted line's price is
// 35 ÷ (5 × 0.8) so that price × rate × quantity is still its amount.
TEST_F(SaleRules, SpreadingOverADiscountedLine) {
    setSetting("cs_xsjgts", "0");
    basket("G1", 10, 0.8, 5);
    basket("G2", 6, 1, 10);
    move(DocKindId::Spxs, djh);
    saveHead(djh, 100, 90, 0);
    addZeroLine("xs", djh, 100, 90);
    const struct {
        QString g, zje, dj;
    } cases[] = {{"G1", "35", "8.75"}, {"G2", "55", "5.5"}};
    for (const auto& c : cases) {
        EXPECT_EQ(line(djh, c.g, "ls_zje"), c.zje);
        EXPECT_EQ(line(djh, c.g, "ls_dj"), c.dj);
    }
    EXPECT_EQ(num("select ls_yfje from jxc_lsxsd"), "90");
    EXPECT_EQ(num("select ls_sfje from jxc_lsxsd"), "90");
}

// A line added to a saved sale of settlement 1 keeps the part payment; a document paid in full
// follows the new total; the same holds for a saved return (amounts negative).
TEST_F(SaleRules, LineChangeKeepsAPartPayment) {
    basket("G1", 10, 1, 5);
    move(DocKindId::Spxs, djh);
    saveHead(djh, 50, 20, 1);
    basket("G2", 3, 1, 2);
    move(DocKindId::Spxs, djh);
    updatePendingTotal(DocKindId::Spxs, djh);
    EXPECT_EQ(value("select cast(ls_yfje as int)||'/'||cast(ls_sfje as int) from jxc_lsxsd"), "56/20");
    ASSERT_TRUE(auditDocument(DocKindId::Spxs, djh).ok);
    EXPECT_EQ(num("select kh_lwje from jxc_khxx where kh_sn=:k", {{"k", k}}), "36");

    const QString full = QStringLiteral("XS26031010002123");
    basket("G1", 10, 1, 1);
    move(DocKindId::Spxs, full);
    saveHead(full, 10, 10, 1);
    basket("G2", 3, 1, 1);
    move(DocKindId::Spxs, full);
    updatePendingTotal(DocKindId::Spxs, full);
    EXPECT_EQ(value("select cast(ls_yfje as int)||'/'||cast(ls_sfje as int) from jxc_lsxsd where gl_djh='" + full + "'"),
              "13/13");

    const QString t = QStringLiteral("XT26031010001001");
    execSql("insert into jxc_xsthsp (gl_djh,g_sn,th_dj,th_sl,th_zje,a_name,th_dzl,th_zhje,t_ph) "
            "values (:n,'G1',50,2,100,'admin',1,100,'')",
            {{"n", t}});
    ASSERT_TRUE(saveHeader(DocKindId::Xsth, t,
                           {{"kh_sn", k}, {"ck_sn", ""}, {"th_xsrq", "2026-03-11"}, {"th_yfje", -100.0},
                            {"th_sfje", -30.0}, {"u_sn", ""}, {"th_note", ""}, {"th_qk", 0}, {"th_jsfs", 1}},
                           1)
                    .ok);
    basket("G2", 3, 1, 2);
    move(DocKindId::Xsth, t);
    updatePendingTotal(DocKindId::Xsth, t);
    EXPECT_EQ(value("select cast(th_yfje as int)||'/'||cast(th_sfje as int) from jxc_xsthd"), "-106/-30");
}

// A kit of 2 冰箱 and 1 插头, 3 sets: the lines are replaced by 6 at 10 and 3 at 3 (receivable 69).
TEST_F(SaleRules, KitOutboundReplacesTheLines) {
    makeGoods("KIT", "冰箱套装", 5, 0);
    execSql("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) values ('KIT','G1',2,'','admin'),('KIT','G2',1,'','admin')");
    addBarcodeSaleLine(djh, "G2", k);
    EXPECT_FALSE(kitComponentsShort("KIT", 3));
    EXPECT_TRUE(kitComponentsShort("KIT", 6));  // 12 冰箱 from 10
    EXPECT_EQ(replaceLinesWithKit(djh, "KIT", 3), 2);
    EXPECT_EQ(joined("select g_sn||':'||cast(ls_sl as int)||'@'||cast(ls_dj as int) from jxc_lsxssp order by id", " "),
              "G1:6@10 G2:3@3");
    EXPECT_EQ(numText(lineTotal(DocKindId::Spxs, djh, false)), "69");
    EXPECT_EQ(kitRemark("冰箱套装", 3), "冰箱套装：【数量：3】 配料出库。");
}

// The print lines of a sale carry the gift marker in the name and the price after discount; the
// sale and the return have layouts of their own.
TEST_F(SaleRules, PrintLinesAndLayouts) {
    basket("G1", 10, 0.8, 5);
    basket("G2", 0, 1, 1, kGiftMarker);
    move(DocKindId::Spxs, djh);
    openPrintLines(DocKindId::Spxs, djh);
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_GoodsPrin"));
    ASSERT_EQ(q->recordCount(), 2);
    const struct {
        QString name, sj;
    } rows[] = {{"冰箱", "8"}, {"插头(赠品)", "0"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(q->valueAt(i, "g_name").toString(), rows[i].name);
        EXPECT_EQ(numText(q->valueAt(i, "sj").toDouble()), rows[i].sj);
    }
    const struct {
        QString base, title, field;
    } layouts[] = {{"spxs", "商品销售单", "{{sj|money}}"}, {"xsth", "顾客退货单", "{{th_zje|money}}"}};
    for (const auto& l : layouts) {
        const QString html = documentDefaultLayout(l.base);
        EXPECT_TRUE(html.contains(l.title)) << l.base.toStdString();
        EXPECT_TRUE(html.contains(l.field)) << l.base.toStdString();
        EXPECT_TRUE(html.contains("{{khName}}")) << l.base.toStdString();
    }
}

}  // namespace
