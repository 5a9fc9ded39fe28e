// The sale and the customer return through the document engine: what an audit books (stock ledger
// with profit, goods, the customer's account and quoted prices) and what an un-audit takes back.
#include "purchasing/purchase_fixture.h"
#include "schema/ledgerrows.h"

namespace {

class EngineSales : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        makeGoods("G1", "冰箱", 10, 6);  // value 60
        makeGoods("G2", "插头", 20, 2);  // value 40
    }

    QString makeCustomer(const QString& name, double openingBalance = 0) {
        const QString sn = getNewSn(QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"));
        execSql("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_lwje,kh_default,kh_forbid,kh_pl) "
                "values (:sn,:n,:jm,'李四','0755-5678','深圳福田',0,0,0,0)",
                {{"sn", sn}, {"n", name}, {"jm", getPyjm(name)}});
        if (openingBalance != 0) {
            insertLedgerRows({"jxc_ysyfk",
                              "k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,k_yfje,k_type,k_djlx,k_djtxt,"
                              "k_note,k_flag,k_rq,gl_djh",
                              ":c,'admin','','',0,0,:q,:q,0,'kh','QC','期初','',1,'2026-03-01',''"},
                    {{"c", sn}, {"q", openingBalance}});
            updateLjje(sn, QStringLiteral("kh"), QStringLiteral("2026-03-01"));
        }
        return sn;
    }

    struct SaleLine {
        QString goods;
        double price, rate, qty;
        QString gift;  // "(赠品)" or ""
    };
    // Lines as the sales window leaves them (amount = price × rate × quantity), then the header as
    // its save writes it, the balancing of settlement 0 included. Returns the receivable.
    double saveSale(const QString& djh, const QString& customer, const QString& date, const QList<SaleLine>& lines,
                    double paid, int settle, const QString& note = {}) {
        double payable = 0;
        for (const SaleLine& l : lines) {
            const double amount = roundStored(l.price * l.rate * l.qty);
            execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,a_name,ls_dzl,ls_zhje,t_ph,t_zp) "
                    "values (:n,:g,:p,:q,:z,'admin',:r,:z,'',:zp)",
                    {{"n", djh}, {"g", l.goods}, {"p", l.price}, {"q", l.qty}, {"z", amount}, {"r", l.rate},
                     {"zp", l.gift}});
            payable += amount;
        }
        EXPECT_TRUE(saveHeader(DocKindId::Spxs, djh,
                               {{"kh_sn", customer}, {"ck_sn", ""}, {"ls_xsrq", date}, {"ls_yfje", payable},
                                {"ls_sfje", paid}, {"u_sn", ""}, {"ls_note", note}, {"ls_yhje", 0.0}, {"ls_th", 0},
                                {"ls_jsfs", settle}},
                               int(lines.size()))
                        .ok);
        if (settle == 0 && roundStored(paid - payable) != 0) addZeroLine(QStringLiteral("xs"), djh, payable, paid);
        return payable;
    }

    // A return of one goods line; the header holds the amounts negated.
    void saveReturn(const QString& djh, const QString& customer, const QString& goods, double price, double qty,
                    double refunded) {
        execSql("insert into jxc_xsthsp (gl_djh,g_sn,th_dj,th_sl,th_zje,a_name,th_dzl,th_zhje,t_ph) "
                "values (:n,:g,:p,:q,:z,'admin',1,:z,'')",
                {{"n", djh}, {"g", goods}, {"p", price}, {"q", qty}, {"z", price * qty}});
        EXPECT_TRUE(saveHeader(DocKindId::Xsth, djh,
                               {{"kh_sn", customer}, {"ck_sn", ""}, {"th_xsrq", "2026-03-11"}, {"th_yfje", -price * qty},
                                {"th_sfje", -refunded}, {"u_sn", ""}, {"th_note", ""}, {"th_qk", 0}, {"th_jsfs", 1}},
                               1)
                        .ok);
    }

    // One ledger row of a document, picked by the goods name in the row ("冰箱(赠品)" for a gift).
    LedgerRow ledger(const QString& djh, const QString& goodsName) {
        return ledgerRow(djh, goodsName, QStringLiteral("g_name"));
    }
    QString head(const QString& column, const QString& djh) {
        return num(QStringLiteral("select %1 from jxc_lsxsd where gl_djh=:d").arg(column), {{"d", djh}});
    }
    QString account(const QString& column, const QString& djh) {
        return num(QStringLiteral("select %1 from jxc_ysyfk where gl_djh=:d").arg(column), {{"d", djh}});
    }
    QString balance(const QString& customer) {
        return num("select kh_lwje from jxc_khxx where kh_sn=:s", {{"s", customer}});
    }
    QString quote(const QString& customer, const QString& goods) {
        return num("select kb_dj from jxc_khbj where kh_sn=:k and g_sn=:g", {{"k", customer}, {"g", goods}});
    }
};

#define EXPECT_ROW(r, dj_, sl_, zje_, lr_, sqsl_, sqje_, kc_, kczje_) \
    do {                                                             \
        const auto rr = (r);                                         \
        EXPECT_EQ(rr.dj, dj_);                                       \
        EXPECT_EQ(rr.sl, sl_);                                       \
        EXPECT_EQ(rr.zje, zje_);                                     \
        EXPECT_EQ(rr.lr, lr_);                                       \
        EXPECT_EQ(rr.sqsl, sqsl_);                                   \
        EXPECT_EQ(rr.sqje, sqje_);                                   \
        EXPECT_EQ(rr.kc, kc_);                                       \
        EXPECT_EQ(rr.kczje, kczje_);                                 \
    } while (0)

// Sale A (03-10, "余款记入应收帐", 52 receivable, 20 received): G1 5 pieces at 10 with 20 % off (40),
// G2 4 at 3 (12), and one G1 as a gift. Profit = amount − quantity × average cost:
//   G1 40 − 5×6 = 10 (stock 10→5, value 30); gift 0 − 1×6 = −6 (5→4, value 24); G2 12 − 4×2 = 4 (20→16, 32).
// The customer owes 52 − 20 = 32. Sale C (03-12) of 2 G1 at 12, nothing received: stock 4→2, balance 56.
// Un-auditing A re-walks C from the opening stock: before 10/60, after 8/48; C's balance becomes 24.
TEST_F(EngineSales, SaleAuditedAndUnaudited) {
    const QString k = makeCustomer(QStringLiteral("万家超市"));
    execSql("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) values ('G2',:k,2.5,'','2026-01-05','admin')",
            {{"k", k}});
    const QString a = QStringLiteral("XS26031010001123");
    const QString c = QStringLiteral("XS26031210001456");
    saveSale(a, k, "2026-03-10", {{"G1", 10, 0.8, 5, ""}, {"G2", 3, 1, 4, ""}, {"G1", 0, 1, 1, "(赠品)"}}, 20, 1,
             QStringLiteral("门店'自提"));
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '增加未审核销售单%'"), "增加未审核销售单" + a + "，共3种商品");
    EXPECT_EQ(goodsField("G1", "g_kc"), "10");  // a saved sale moves nothing

    ASSERT_TRUE(auditDocument(DocKindId::Spxs, a).ok);
    EXPECT_EQ(head("ls_status", a), "1");
    EXPECT_EQ(value("select ls_checker||'/'||ls_chkrq from jxc_lsxsd where gl_djh='" + a + "'"), "admin/2026-03-15");
    EXPECT_EQ(head("ls_yfje", a), "52");
    EXPECT_EQ(head("ls_yhje", a), "0");

    EXPECT_ROW(ledger(a, "冰箱"), "10", "5", "40", "10", "10", "60", "5", "30");
    EXPECT_ROW(ledger(a, "冰箱(赠品)"), "0", "1", "0", "-6", "5", "30", "4", "24");
    EXPECT_ROW(ledger(a, "插头"), "3", "4", "12", "4", "20", "40", "16", "32");
    EXPECT_EQ(joined("select distinct gl_flag||'/'||gl_kdrq||'/'||ghs_sn||'/'||ghs_name||'/'||gl_note "
                     "from jxc_goodslist where gl_djh='" + a + "'"),
              "xs/2026-03-10/" + k + "/万家超市/门店'自提");
    EXPECT_EQ(num("select sum(gl_sysl) from jxc_goodslist where gl_djh=:d", {{"d", a}}), "10");
    EXPECT_EQ(goodsField("G1", "g_kc"), "4");
    EXPECT_EQ(goodsField("G1", "g_hyj"), "24");
    EXPECT_EQ(goodsField("G1", "g_pjjj"), "6");
    EXPECT_EQ(goodsField("G1", "g_xspl"), "2");
    EXPECT_EQ(goodsField("G2", "g_kc"), "16");
    EXPECT_EQ(goodsField("G2", "g_xspl"), "1");

    EXPECT_EQ(account("k_yfje", a), "52");
    EXPECT_EQ(account("k_sfje", a), "20");
    EXPECT_EQ(account("k_ljje", a), "32");
    EXPECT_EQ(value("select k_type||'/'||k_djlx||'/'||k_djtxt||'/'||k_rq||'/'||k_ghskh||'/'||a_name||'/'||k_note "
                    "from jxc_ysyfk where gl_djh='" + a + "'"),
              "kh/XS/商品销售单/2026-03-10/" + k + "/admin/门店'自提");
    EXPECT_EQ(balance(k), "32");

    // The quote follows the price before discount; a gift line does not make the goods free next time.
    EXPECT_EQ(quote(k, "G1"), "10");
    EXPECT_EQ(value("select kb_note||'/'||kb_date||'/'||a_name from jxc_khbj where g_sn='G1'"), "最近交易价/2026-03-15/admin");
    EXPECT_EQ(quote(k, "G2"), "3");
    EXPECT_EQ(count("jxc_khbj", "kh_sn='" + k + "'"), 2);
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '审核销售单%'"), "审核销售单" + a + "，共3种商品");

    saveSale(c, k, "2026-03-12", {{"G1", 12, 1, 2, ""}}, 0, 1);
    ASSERT_TRUE(auditDocument(DocKindId::Spxs, c).ok);
    EXPECT_ROW(ledger(c, "冰箱"), "12", "2", "24", "12", "4", "24", "2", "12");
    EXPECT_EQ(account("k_ljje", c), "56");
    EXPECT_EQ(quote(k, "G1"), "12");

    ASSERT_TRUE(unauditDocument(DocKindId::Spxs, a).ok);
    EXPECT_EQ(head("ls_status", a), "0");
    EXPECT_EQ(value("select ls_checker||'/'||ls_chkrq from jxc_lsxsd where gl_djh='" + a + "'"), "/");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + a + "'"), 0);
    EXPECT_EQ(count("jxc_ysyfk", "gl_djh='" + a + "'"), 0);
    EXPECT_ROW(ledger(c, "冰箱"), "12", "2", "24", "12", "10", "60", "8", "48");
    EXPECT_EQ(goodsField("G1", "g_kc"), "8");
    EXPECT_EQ(goodsField("G1", "g_hyj"), "48");
    EXPECT_EQ(goodsField("G1", "g_xspl"), "1");
    EXPECT_EQ(goodsField("G2", "g_kc"), "20");
    EXPECT_EQ(goodsField("G2", "g_hyj"), "40");
    EXPECT_EQ(goodsField("G2", "g_xspl"), "0");
    EXPECT_EQ(account("k_ljje", c), "24");
    EXPECT_EQ(balance(k), "24");
    EXPECT_EQ(quote(k, "G2"), "3");  // quotes stay as the audit left them
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '取消审核%'"), "取消审核商品销售单：" + a);

    // A second un-audit of A and a second audit of C (stale lists) change nothing.
    const DocResult again = unauditDocument(DocKindId::Spxs, a);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, "单据‘" + a + "’未审核，不能取消审核！");
    const DocResult twice = auditDocument(DocKindId::Spxs, c);
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(twice.message, "单据‘" + c + "’已经审核，不能重复审核！");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + c + "'"), 1);
    EXPECT_EQ(count("jxc_ysyfk", "gl_djh='" + c + "'"), 1);
    EXPECT_EQ(goodsField("G1", "g_kc"), "8");
    EXPECT_EQ(goodsField("G1", "g_xspl"), "1");
    EXPECT_EQ(balance(k), "24");
}

// "按实付款结算" with the setting "优惠商品": receivable 100 (5 G1 at 20), received 90. The save adds
// a line of goods 00000000 for −10; the audit makes the receivable 90 with a discount of 10, books
// 90/90 (the customer's 15 unchanged), and a ledger row for the balancing line with profit −10
// (100 − 5×6 = 70 for G1). Un-audit keeps 90/10; a second audit then finds no discount.
TEST_F(EngineSales, SettlementByRoundingLine) {
    setSetting("cs_xsjgts", "1");
    const QString k = makeCustomer(QStringLiteral("万家超市"), 15);
    const QString z = QStringLiteral("XS26031310001001");
    saveSale(z, k, "2026-03-13", {{"G1", 20, 1, 5, ""}}, 90, 0);
    EXPECT_EQ(num("select ls_zje from jxc_lsxssp where gl_djh=:d and g_sn='00000000'", {{"d", z}}), "-10");
    EXPECT_EQ(num("select ls_sl from jxc_lsxssp where gl_djh=:d and g_sn='00000000'", {{"d", z}}), "0");
    EXPECT_EQ(head("ls_yfje", z), "100");
    EXPECT_EQ(head("ls_sfje", z), "90");

    ASSERT_TRUE(auditDocument(DocKindId::Spxs, z).ok);
    EXPECT_EQ(head("ls_yfje", z), "90");
    EXPECT_EQ(head("ls_sfje", z), "90");
    EXPECT_EQ(head("ls_yhje", z), "10");
    EXPECT_EQ(account("k_yfje", z), "90");
    EXPECT_EQ(account("k_sfje", z), "90");
    EXPECT_EQ(account("k_ljje", z), "15");
    EXPECT_EQ(balance(k), "15");
    EXPECT_ROW(ledger(z, "冰箱"), "20", "5", "100", "70", "10", "60", "5", "30");
    EXPECT_EQ(num("select gl_sl from jxc_goodslist where gl_djh=:d and g_sn='00000000'", {{"d", z}}), "0");
    EXPECT_EQ(num("select gl_zje from jxc_goodslist where gl_djh=:d and g_sn='00000000'", {{"d", z}}), "-10");
    EXPECT_EQ(num("select gl_lr from jxc_goodslist where gl_djh=:d and g_sn='00000000'", {{"d", z}}), "-10");
    EXPECT_EQ(goodsField("00000000", "g_kc"), "0");
    EXPECT_EQ(count("jxc_khbj", "g_sn='00000000'"), 0);
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '审核销售单%'"), "审核销售单" + z + "，共1种商品");

    ASSERT_TRUE(unauditDocument(DocKindId::Spxs, z).ok);
    EXPECT_EQ(head("ls_yfje", z), "90");
    EXPECT_EQ(head("ls_yhje", z), "10");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + z + "'"), 0);
    EXPECT_EQ(goodsField("G1", "g_kc"), "10");
    EXPECT_EQ(goodsField("00000000", "g_kc"), "0");
    EXPECT_EQ(balance(k), "15");

    ASSERT_TRUE(auditDocument(DocKindId::Spxs, z).ok);
    EXPECT_EQ(head("ls_yfje", z), "90");
    EXPECT_EQ(head("ls_yhje", z), "0");
    EXPECT_EQ(account("k_yfje", z), "90");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + z + "'"), 2);
}

// The single-document audit dialog: received amount and settlement typed in it, the discount reset,
// the balancing done inside the audit, the ledger text "商品销售单审核". Receivable 100 (5 G1 at 20).
//  - "余款记入应收帐", received 30: header 100/30, discount 0; the customer owes 70.
//  - "按实付款结算", received 90, no balancing line yet: header 90/90, discount 10, a line of −10.
//  - the same on a document saved with "按实付款结算" (its −10 line is there already): no second line.
//  - "按实付款结算" with received = receivable: nothing to balance.
// Whatever the case the lines add up to the stored receivable.
TEST_F(EngineSales, AuditDialogSettlement) {
    setSetting("cs_xsjgts", "1");
    struct Case {
        const char* name;
        double savedPaid;
        int savedSettle;
        double paid;
        int settle;
        const char *yfje, *sfje, *yhje, *balance, *balancing;
        int balancingLines;
    };
    const Case cases[] = {
        {"rest on account", 100, 1, 30, 1, "100", "30", "0", "70", "0", 0},
        {"paid settles, balanced at audit", 100, 1, 90, 0, "90", "90", "10", "0", "-10", 1},
        {"paid settles, balanced at save", 90, 0, 90, 0, "90", "90", "10", "0", "-10", 1},
        {"paid in full", 100, 1, 100, 0, "100", "100", "0", "0", "0", 0},
    };
    int serial = 10001;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const QString k = makeCustomer(QString::fromUtf8(t.name));
        const QString d = QStringLiteral("XS260314%1000").arg(serial++);
        saveSale(d, k, "2026-03-14", {{"G1", 20, 1, 5, ""}}, t.savedPaid, t.savedSettle);
        AuditOptions o;
        o.paid = t.paid;
        o.settle = t.settle;
        o.note = QStringLiteral("对账");
        o.accountText = QStringLiteral("商品销售单审核");
        o.resetDiscount = true;
        o.balanceAtAudit = true;
        ASSERT_TRUE(auditDocument(DocKindId::Spxs, d, o).ok);
        EXPECT_EQ(head("ls_yfje", d), t.yfje);
        EXPECT_EQ(head("ls_sfje", d), t.sfje);
        EXPECT_EQ(head("ls_yhje", d), t.yhje);
        EXPECT_EQ(head("ls_jsfs", d), QString::number(t.settle));
        EXPECT_EQ(value("select ls_note from jxc_lsxsd where gl_djh='" + d + "'"), "对账");
        EXPECT_EQ(num("select sum(ls_zje) from jxc_lsxssp where gl_djh=:d", {{"d", d}}), t.yfje);
        EXPECT_EQ(count("jxc_lsxssp", "gl_djh='" + d + "' and g_sn='00000000'"), t.balancingLines);
        EXPECT_EQ(num("select coalesce(sum(gl_lr),0) from jxc_goodslist where gl_djh=:d and g_sn='00000000'", {{"d", d}}),
                  t.balancing);
        EXPECT_EQ(account("k_yfje", d), t.yfje);
        EXPECT_EQ(account("k_sfje", d), t.sfje);
        EXPECT_EQ(value("select k_djtxt||'/'||k_note from jxc_ysyfk where gl_djh='" + d + "'"), "商品销售单审核/对账");
        EXPECT_EQ(balance(k), t.balance);
    }
    EXPECT_EQ(goodsField("G1", "g_kc"), "-10");  // four sales of 5 from a stock of 10
}

// A customer returns 2 G1 at 50 (−100 stored), nothing refunded: stock 10→12 at the unchanged cost 6
// (value 72), a ledger row of −2 / −100 with profit 2×6 − 100 = −88, and the customer's 150 falls to 50.
// A full refund leaves the 150. Un-audit lowers the stock again; the sales count stays raised.
TEST_F(EngineSales, CustomerReturnAuditedAndUnaudited) {
    const QString k = makeCustomer(QStringLiteral("万家超市"), 150);
    const QString r = QStringLiteral("XT26031110001789");
    saveReturn(r, k, "G1", 50, 2, 0);
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '增加未审核顾客退货单%'"),
              "增加未审核顾客退货单" + r + "，共1种商品");

    ASSERT_TRUE(auditDocument(DocKindId::Xsth, r).ok);
    EXPECT_EQ(value("select th_status||'/'||th_checker||'/'||th_chkrq from jxc_xsthd where gl_djh='" + r + "'"),
              "1/admin/2026-03-15");
    EXPECT_EQ(num("select th_yfje from jxc_xsthd where gl_djh=:d", {{"d", r}}), "-100");
    EXPECT_ROW(ledger(r, "冰箱"), "50", "-2", "-100", "-88", "10", "60", "12", "72");
    EXPECT_EQ(ledger(r, "冰箱").sysl, "2");
    EXPECT_EQ(value("select gl_flag||'/'||ghs_name from jxc_goodslist where gl_djh='" + r + "'"), "xt/万家超市");
    EXPECT_EQ(goodsField("G1", "g_kc"), "12");
    EXPECT_EQ(goodsField("G1", "g_hyj"), "72");
    EXPECT_EQ(goodsField("G1", "g_pjjj"), "6");
    EXPECT_EQ(goodsField("G1", "g_xspl"), "1");
    EXPECT_EQ(account("k_yfje", r), "-100");
    EXPECT_EQ(account("k_sfje", r), "0");
    EXPECT_EQ(account("k_ljje", r), "50");
    EXPECT_EQ(value("select k_type||'/'||k_djlx||'/'||k_djtxt from jxc_ysyfk where gl_djh='" + r + "'"), "kh/XT/顾客退货单");
    EXPECT_EQ(balance(k), "50");
    EXPECT_EQ(count("jxc_khbj"), 0);
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '顾客退货单%'"), "顾客退货单" + r + "通过审核，共1种商品");
    const DocResult twice = auditDocument(DocKindId::Xsth, r);
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(twice.message, "单据‘" + r + "’已经审核，不能重复审核！");
    EXPECT_EQ(goodsField("G1", "g_kc"), "12");
    EXPECT_EQ(balance(k), "50");

    ASSERT_TRUE(unauditDocument(DocKindId::Xsth, r).ok);
    EXPECT_EQ(value("select th_status||'/'||th_checker||'/'||th_chkrq from jxc_xsthd where gl_djh='" + r + "'"), "0//");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + r + "'"), 0);
    EXPECT_EQ(count("jxc_ysyfk", "gl_djh='" + r + "'"), 0);
    EXPECT_EQ(goodsField("G1", "g_kc"), "10");
    EXPECT_EQ(goodsField("G1", "g_hyj"), "60");
    EXPECT_EQ(goodsField("G1", "g_xspl"), "1");
    EXPECT_EQ(balance(k), "150");
    EXPECT_EQ(value("select log_note from jxc_log where log_note like '取消审核%'"), "取消审核顾客退货单：" + r);
    EXPECT_FALSE(unauditDocument(DocKindId::Xsth, r).ok);
    EXPECT_EQ(goodsField("G1", "g_kc"), "10");

    const QString refunded = QStringLiteral("XT26031110002789");
    saveReturn(refunded, k, "G1", 50, 2, 100);
    ASSERT_TRUE(auditDocument(DocKindId::Xsth, refunded).ok);
    EXPECT_EQ(account("k_yfje", refunded), "-100");
    EXPECT_EQ(account("k_sfje", refunded), "-100");
    EXPECT_EQ(balance(k), "150");
    EXPECT_EQ(goodsField("G1", "g_kc"), "12");
}

}  // namespace
