// Production receipts and defective-goods returns, department requisitions and returns, saved,
// audited and un-audited through the document engine: the ledger row with its running balances, the
// goods' stock, average cost and counters, the refusal of a requisition the stock does not cover.
#include "purchasing/purchase_fixture.h"

namespace {

const QString kDept = QStringLiteral("100001");  // "生产部", a department of every new account set

class EngineProduction : public PurchaseFixture {
protected:
    struct DocLine {
        QString goods;
        double qty;
        double price;
    };
    static bool production(DocKindId kind) { return kind == DocKindId::Scrk || kind == DocKindId::Sctk; }
    // 1 for the receipt and the requisition, -1 for the two returns.
    static int flagOf(DocKindId kind) { return kind == DocKindId::Scrk || kind == DocKindId::Bmly ? 1 : -1; }

    // Lines as the pickers leave them (positive quantities, the kind's line flag), then the header as
    // the window saves it. Returns the number.
    QString saveDocument(DocKindId kind, const QString& date, const QList<DocLine>& lines) {
        const bool sc = production(kind);
        const int flag = flagOf(kind);
        const QString djh = getNewDjh(sc ? "jxc_scrkd" : "jxc_bmlyd", "gl_djh", docKind(kind).prefix);
        double total = 0;
        for (const DocLine& l : lines) {
            execSql(sc ? "insert into jxc_scrksp (gl_djh,g_sn,sc_dj,sc_sl,sc_zje,sc_flag,a_name,t_ph) "
                         "values (:n,:g,:p,:q,:z,:f,'admin','')"
                       : "insert into jxc_bmlysp (gl_djh,g_sn,ly_dj,ly_sl,ly_zje,ly_flag,a_name,t_ph) "
                         "values (:n,:g,:p,:q,:z,:f,'admin','')",
                    {{"n", djh}, {"g", l.goods}, {"p", l.price}, {"q", l.qty}, {"z", l.qty * l.price}, {"f", flag}});
            total += l.qty * l.price;
        }
        QVariantMap fields{{"de_sn", kDept}, {"ck_sn", ""}, {"u_sn", ""}};
        const QString p = sc ? "sc" : "ly";
        fields[p + "_rq"] = date;
        fields[p + "_note"] = "三月批次";
        // The stored totals: negative for the two returns.
        fields[sc ? "sc_yfje" : "ly_zje"] = flag * total;
        if (sc) fields["sc_sfje"] = flag * total;
        const DocResult r = saveHeader(kind, djh, fields, int(lines.size()));
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return djh;
    }

    // One column of the document's ledger row of a goods, numbers through the program's writer.
    QString ledger(const QString& djh, const QString& goods, const QString& column) {
        const QString sql = "select " + column + " from jxc_goodslist where gl_djh=:n and g_sn=:g";
        const QVariantMap p{{"n", djh}, {"g", goods}};
        const QString raw = getSqlValue(sql, p);
        bool isNumber = false;
        raw.toDouble(&isNumber);
        return isNumber ? num(sql, p) : raw;
    }
    QString header(DocKindId kind, const QString& djh, const QString& column) {
        return getSqlValue(QStringLiteral("select %1 from %2 where gl_djh=:n")
                               .arg(column, production(kind) ? "jxc_scrkd" : "jxc_bmlyd"),
                           {{"n", djh}});
    }
    bool logged(const QString& text) { return count("jxc_log", "log_note='" + text + "'") == 1; }
};

// Each kind on its own goods with an opening stock of 10 at 5 (value 50), one line dated 03-10.
//   production receipt 1 at 6.04: stock 11; the average (50 + 6.04) / 11 = 5.094545 -> 5.09 (no nudge: the
//     goods row is its ledger row), value 5.09 * 11 = 55.99; purchase count 1, last cost 6.04.
//   defective return 3 at 4.80: booked -3 / -14.40; stock 7 at the unchanged average 5 -> 35; rework count 1.
//   requisition 4 at 4.80: booked 4 / 19.20; stock 6 valued at the average 5 -> 30.
//   department return 2 at 4.80: booked -2 / -9.60; stock 12 at 5 -> 60.
// The lines' 4.80 is an older cost: the stock keeps the average. Un-auditing puts the stock, average and
// value back to the opening row (10, 5, 50); the counters written by the audit stay.
TEST_F(EngineProduction, AuditAndUnauditOfEachKind) {
    struct Case {
        DocKindId kind;
        const char* goods;
        double qty, price;
        const char *flag, *sl, *zje, *kc, *pjjj, *kczje;  // the ledger row
        const char *gPjjj, *gCgpl, *gJgpl, *gScjj;       // the goods after the audit (stock = kc, value = kczje)
        const char *saveLog, *auditLog, *unauditLog;
    };
    const Case cases[] = {
        {DocKindId::Scrk, "P1", 1, 6.04, "sc", "1", "6.04", "11", "5.09", "55.99", "5.09", "1", "0", "6.04",
         "增加未审核生产入库单%1，共1种商品", "生产入库单%1通过审核，共1种商品", "取消审核生产入库单：%1"},
        {DocKindId::Sctk, "P2", 3, 4.8, "st", "-3", "-14.4", "7", "5", "35", "5", "0", "1", "5",
         "增加次品返工商品%1，共1种商品", "次品返工单%1通过审核，共1种商品", "取消审核次品返工单：%1"},
        {DocKindId::Bmly, "P3", 4, 4.8, "ly", "4", "19.2", "6", "5", "30", "5", "0", "0", "5",
         "增加未审核部门领用单%1，共1种商品", "部门领用单%1通过审核，共1种商品", "取消审核部门领用单：%1"},
        {DocKindId::Bmth, "P4", 2, 4.8, "lt", "-2", "-9.6", "12", "5", "60", "5", "0", "0", "5",
         "增加未审核部门退回单%1，共1种商品", "部门退回单%1通过审核，共1种商品", "取消审核部门退回单：%1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods);
        const QString p = production(c.kind) ? "sc" : "ly";
        makeGoods(c.goods, "电机", 10, 5);
        const QString djh = saveDocument(c.kind, "2026-03-10", {{c.goods, c.qty, c.price}});
        EXPECT_TRUE(logged(QString::fromUtf8(c.saveLog).arg(djh)));
        EXPECT_EQ(header(c.kind, djh, p + "_status"), "0");
        if (production(c.kind)) EXPECT_EQ(header(c.kind, djh, "sc_flag"), QString::number(flagOf(c.kind)));

        const DocResult r = auditDocument(c.kind, djh);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(header(c.kind, djh, p + "_status"), "1");
        EXPECT_EQ(header(c.kind, djh, p + "_checker"), "admin");
        EXPECT_EQ(header(c.kind, djh, p + "_chkrq"), "2026-03-15");

        EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + djh + "'"), 1);
        EXPECT_EQ(ledger(djh, c.goods, "gl_flag"), c.flag);
        EXPECT_EQ(ledger(djh, c.goods, "gl_kdrq"), "2026-03-10");
        EXPECT_EQ(ledger(djh, c.goods, "gl_dj"), numText(c.price));
        EXPECT_EQ(ledger(djh, c.goods, "gl_sl"), c.sl);
        EXPECT_EQ(ledger(djh, c.goods, "gl_zje"), c.zje);
        EXPECT_EQ(ledger(djh, c.goods, "gl_sysl"), numText(c.qty));  // positive in every kind
        EXPECT_EQ(ledger(djh, c.goods, "gl_lr"), "0");
        EXPECT_EQ(ledger(djh, c.goods, "ghs_sn"), kDept);  // the department in the partner columns
        EXPECT_EQ(ledger(djh, c.goods, "ghs_name"), "生产部");
        EXPECT_EQ(ledger(djh, c.goods, "gl_note"), "三月批次");
        EXPECT_EQ(ledger(djh, c.goods, "gl_checker"), "admin");
        EXPECT_EQ(ledger(djh, c.goods, "gl_chkrq"), "2026-03-15");
        EXPECT_EQ(ledger(djh, c.goods, "gl_sqsl"), "10");
        EXPECT_EQ(ledger(djh, c.goods, "gl_sqje"), "50");
        EXPECT_EQ(ledger(djh, c.goods, "gl_kc"), c.kc);
        EXPECT_EQ(ledger(djh, c.goods, "gl_pjjj"), c.pjjj);
        EXPECT_EQ(ledger(djh, c.goods, "gl_kczje"), c.kczje);

        EXPECT_EQ(goodsField(c.goods, "g_kc"), c.kc);
        EXPECT_EQ(goodsField(c.goods, "g_pjjj"), c.gPjjj);
        EXPECT_EQ(goodsField(c.goods, "g_hyj"), c.kczje);
        EXPECT_EQ(goodsField(c.goods, "g_cgpl"), c.gCgpl);
        EXPECT_EQ(goodsField(c.goods, "g_jgpl"), c.gJgpl);
        EXPECT_EQ(goodsField(c.goods, "g_xspl"), "0");
        EXPECT_EQ(goodsField(c.goods, "g_scjj"), c.gScjj);
        EXPECT_TRUE(logged(QString::fromUtf8(c.auditLog).arg(djh)));

        const DocResult u = unauditDocument(c.kind, djh);
        ASSERT_TRUE(u.ok) << u.message.toStdString();
        EXPECT_EQ(header(c.kind, djh, p + "_status"), "0");
        EXPECT_EQ(header(c.kind, djh, p + "_checker"), "");
        EXPECT_EQ(header(c.kind, djh, p + "_chkrq"), "");
        EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + djh + "'"), 0);
        EXPECT_EQ(goodsField(c.goods, "g_kc"), "10");
        EXPECT_EQ(goodsField(c.goods, "g_hyj"), "50");
        EXPECT_EQ(goodsField(c.goods, "g_pjjj"), "5");
        EXPECT_EQ(goodsField(c.goods, "g_cgpl"), c.gCgpl);
        EXPECT_EQ(goodsField(c.goods, "g_jgpl"), c.gJgpl);
        EXPECT_TRUE(logged(QString::fromUtf8(c.unauditLog).arg(djh)));
    }
}

// A requisition is refused when a goods' stock is below what it takes, naming the first such goods by
// code although its line came last; nothing is booked. Taking exactly the stock is allowed. A
// department return is never checked, and un-auditing it may take the stock below zero:
//   K2: opening 2 (value 10), return 5 -> 7, requisition 7 -> 0; without the return the
//   requisition leaves 2 - 7 = -5, valued at the average 5 -> -25.
TEST_F(EngineProduction, StockCheckOnlyOnRequisitions) {
    makeGoods("K1", "螺丝", 3, 5);
    makeGoods("K2", "垫片", 2, 5);
    makeGoods("K3", "轴承", 10, 5);
    const QString shortDoc = saveDocument(DocKindId::Bmly, "2026-03-10", {{"K3", 5, 5}, {"K2", 5, 5}, {"K1", 4, 5}});
    const DocResult refused = auditDocument(DocKindId::Bmly, shortDoc);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "商品：K1--螺丝\r\n\r\n领用数量大于库存数量，不能领用！");
    EXPECT_EQ(header(DocKindId::Bmly, shortDoc, "ly_status"), "0");
    EXPECT_EQ(header(DocKindId::Bmly, shortDoc, "ly_checker"), "");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + shortDoc + "'"), 0);
    EXPECT_EQ(goodsField("K3", "g_kc"), "10");
    EXPECT_EQ(count("jxc_log", "log_note like '部门领用单%通过审核%'"), 0);

    const QString exact = saveDocument(DocKindId::Bmly, "2026-03-10", {{"K1", 3, 5}});
    ASSERT_TRUE(auditDocument(DocKindId::Bmly, exact).ok);
    EXPECT_EQ(goodsField("K1", "g_kc"), "0");

    const QString back = saveDocument(DocKindId::Bmth, "2026-03-10", {{"K2", 5, 5}});
    ASSERT_TRUE(auditDocument(DocKindId::Bmth, back).ok);
    EXPECT_EQ(goodsField("K2", "g_kc"), "7");
    const QString take = saveDocument(DocKindId::Bmly, "2026-03-11", {{"K2", 7, 5}});
    ASSERT_TRUE(auditDocument(DocKindId::Bmly, take).ok);
    EXPECT_EQ(goodsField("K2", "g_kc"), "0");
    ASSERT_TRUE(unauditDocument(DocKindId::Bmth, back).ok);
    EXPECT_EQ(ledger(take, "K2", "gl_sqsl"), "2");
    EXPECT_EQ(ledger(take, "K2", "gl_kc"), "-5");
    EXPECT_EQ(ledger(take, "K2", "gl_kczje"), "-25");
    EXPECT_EQ(goodsField("K2", "g_kc"), "-5");
    EXPECT_EQ(goodsField("K2", "g_hyj"), "-25");
}

// Opening 10 at 5; a requisition of 4 on 03-10, then a production receipt of 10 at 6 on 03-12:
//   receipt: the goods' average (6 * 5 + 60) / 16 = 5.625 + 0.0005 -> 5.63; its ledger row follows the
//   requisition: before 6 / 30, stock 16, average 90 / 16 = 5.625 -> 5.63, value 5.63 * 16 = 90.08.
// Un-auditing the requisition walks the receipt again from the opening row: before 10 / 50, stock 20,
// average (60 + 50) / 20 = 5.5, value 110; the goods row follows its last ledger row: 5.5.
TEST_F(EngineProduction, UnauditRecomputesLaterRows) {
    makeGoods("G1", "齿轮", 10, 5);
    const QString ly = saveDocument(DocKindId::Bmly, "2026-03-10", {{"G1", 4, 5}});
    ASSERT_TRUE(auditDocument(DocKindId::Bmly, ly).ok);
    EXPECT_EQ(ledger(ly, "G1", "gl_kczje"), "30");
    const QString sc = saveDocument(DocKindId::Scrk, "2026-03-12", {{"G1", 10, 6}});
    ASSERT_TRUE(auditDocument(DocKindId::Scrk, sc).ok);
    EXPECT_EQ(ledger(sc, "G1", "gl_sqsl"), "6");
    EXPECT_EQ(ledger(sc, "G1", "gl_sqje"), "30");
    EXPECT_EQ(ledger(sc, "G1", "gl_kc"), "16");
    EXPECT_EQ(ledger(sc, "G1", "gl_pjjj"), "5.63");
    EXPECT_EQ(ledger(sc, "G1", "gl_kczje"), "90.08");
    EXPECT_EQ(goodsField("G1", "g_pjjj"), "5.63");
    EXPECT_EQ(goodsField("G1", "g_kc"), "16");

    ASSERT_TRUE(unauditDocument(DocKindId::Bmly, ly).ok);
    EXPECT_EQ(ledger(sc, "G1", "gl_sqsl"), "10");
    EXPECT_EQ(ledger(sc, "G1", "gl_sqje"), "50");
    EXPECT_EQ(ledger(sc, "G1", "gl_kc"), "20");
    EXPECT_EQ(ledger(sc, "G1", "gl_pjjj"), "5.5");
    EXPECT_EQ(ledger(sc, "G1", "gl_kczje"), "110");
    EXPECT_EQ(goodsField("G1", "g_kc"), "20");
    EXPECT_EQ(goodsField("G1", "g_hyj"), "110");
    EXPECT_EQ(goodsField("G1", "g_pjjj"), "5.5");
}

}  // namespace

namespace {

// Requisitions and department returns share their header table without a flag: a number of one kind
// handed to the other is no document of it, so it cannot be booked with the wrong sign.
TEST_F(EngineProduction, NumberOfTheOtherDepartmentKindIsNotBooked) {
    makeGoods("K1", "螺丝", 10, 5);
    const QString back = saveDocument(DocKindId::Bmth, "2026-03-10", {{"K1", 4, 5}});
    const DocResult wrong = auditDocument(DocKindId::Bmly, back);
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.message, "单据‘" + back + "’不存在，可能已被删除！");
    EXPECT_EQ(goodsField("K1", "g_kc"), "10");
    EXPECT_EQ(count("jxc_goodslist", "gl_djh='" + back + "'"), 0);
    EXPECT_FALSE(deleteDocument(DocKindId::Bmly, back).ok);
    EXPECT_EQ(count("jxc_bmlyd", "gl_djh='" + back + "'"), 1);

    ASSERT_TRUE(auditDocument(DocKindId::Bmth, back).ok);
    EXPECT_EQ(goodsField("K1", "g_kc"), "14");
    EXPECT_FALSE(unauditDocument(DocKindId::Bmly, back).ok);
    EXPECT_EQ(goodsField("K1", "g_kc"), "14");
}

}  // namespace
