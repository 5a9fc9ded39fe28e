// The books checker sees a wrong cost along a goods ledger, and the cost recalculation (`jxc recost`, the
// backup window's 重算成本 tab) mends books written by the older average rules.
//
// The case, worked by hand by the one moving average: G1 opens with 100 @ 0.50 (value 50); a sale of 20
// and then a purchase of 50 @ 0.60 (amount 30), both dated 2026-01-05, the sale saved first.
// - sale row: 100 - 20 = 80, the average carried, 0.50; value 80 × 0.50 = 40.00; before it 100 / 50.
// - purchase row: 80 + 50 = 130, average round((30 + 40.00) / 130, 2) = round(0.538…) = 0.54; value
//   130 × 0.54 = 70.20; before it 80 / 40.00.
// - goods row: the last row, 130 @ 0.54 = 70.20.
// The older rules left (the table): the sale row walked again at the goods' newer average,
// 80 @ 0.54 = 43.20; the purchase row from there, round((30 + 43.20) / 130, 2) = round(0.563…) = 0.56,
// 130 × 0.56 = 72.80, before it 80 / 43.20; the goods row 130 @ 0.54 with the last row's value 72.80.
#include "maintenance/maint_fixture.h"

#include "books/bookscheck.h"
#include "maintenance/backup.h"
#include "maintenance/maintops.h"
#include "support/ledger_samples.h"
#include "support/programrun.h"
#include "support/server_fixture.h"

#include <QTabWidget>

namespace {

class Recost : public MaintFixture {
protected:
    void SetUp() override {
        MaintFixture::SetUp();
        if (IsSkipped()) return;
        at(2026, 1, 5);
        makeSampleGoods("G1", "火柴", 100, 0.5);
        const QString customer = makeSampleCustomer("乙");
        const QString supplier = makeSampleSupplier("丙");
        sale = bookDocument(DocKindId::Spxs, customer, "2026-01-05", {{"G1", 20, 1.0}});
        purchase = bookDocument(DocKindId::Cgjh, supplier, "2026-01-05", {{"G1", 50, 0.6}});
        saleRow = rowId(sale);
        purchaseRow = rowId(purchase);
    }
    QString rowId(const QString& djh) {
        return getSqlValue("select id from jxc_goodslist where gl_djh=:d and g_sn='G1'", {{"d", djh}});
    }
    // A ledger row's stock, average and value, and its opening stock and value: "80@0.5=40 (100/50)".
    QString row(const QString& djh) {
        return getSqlValue("select gl_kc||'@'||gl_pjjj||'='||gl_kczje||' ('||gl_sqsl||'/'||gl_sqje||')' from "
                           "(select " + figure("gl_kc") + " as gl_kc," + figure("gl_pjjj") + " as gl_pjjj," +
                               figure("gl_kczje") + " as gl_kczje," + figure("gl_sqsl") + " as gl_sqsl," +
                               figure("gl_sqje") + " as gl_sqje from jxc_goodslist where gl_djh=:d and g_sn='G1') r",
                           {{"d", djh}});
    }
    QString goodsRow() {
        return getSqlValue("select g_kc||'@'||g_pjjj||'='||g_hyj from (select " + figure("g_kc") + " as g_kc," +
                           figure("g_pjjj") + " as g_pjjj," + figure("g_hyj") + " as g_hyj from jxc_goods where g_sn='G1') g");
    }
    // The figures the older rules wrote, put in by hand.
    void writeOldBooks() {
        execSql("update jxc_goodslist set gl_pjjj=0.54,gl_kczje=43.2 where id=:i", {{"i", saleRow}});
        execSql("update jxc_goodslist set gl_sqje=43.2,gl_pjjj=0.56,gl_kczje=72.8 where id=:i", {{"i", purchaseRow}});
        execSql("update jxc_goods set g_kc=130,g_pjjj=0.54,g_hyj=72.8 where g_sn='G1'");
    }
    QStringList faults() {
        QStringList out;
        for (const BooksFault& f : checkBooks()) out << f.text();
        return out;
    }
    void expectMended() {
        EXPECT_EQ(row(sale), "80@0.5=40 (100/50)");
        EXPECT_EQ(row(purchase), "130@0.54=70.2 (80/40)");
        EXPECT_EQ(goodsRow(), "130@0.54=70.2");
    }
    QString sale, purchase, saleRow, purchaseRow;
};

TEST_F(Recost, SoundBooksPassAndEachWrongCostIsNamedWithBothFigures) {
    expectMended();  // the engine's own figures are the sound ones
    EXPECT_EQ(faults(), QStringList());
    const QString saleItem = "商品 G1 单据 " + sale + " 行 " + saleRow + "：";
    const QString purchaseItem = "商品 G1 单据 " + purchase + " 行 " + purchaseRow + "：";
    struct Plant {
        const char* name;
        QString sql;
        QString expected;
    } plants[] = {
        {"sale row at the newer average", "update jxc_goodslist set gl_pjjj=0.54 where id=" + saleRow,
         saleItem + "台帐平均价未沿用上一行平均价（应为 0.5，实为 0.54）"},
        {"sale row's opening stock", "update jxc_goodslist set gl_sqsl=99 where id=" + saleRow,
         saleItem + "台帐上期数量不等于上一行结存（应为 100，实为 99）"},
        {"purchase row's opening value", "update jxc_goodslist set gl_sqje=43.2 where id=" + purchaseRow,
         purchaseItem + "台帐上期金额不等于上一行结存金额（应为 40，实为 43.2）"},
        {"purchase row's average", "update jxc_goodslist set gl_pjjj=0.56 where id=" + purchaseRow,
         purchaseItem + "台帐平均价不等于(金额+上一行结存金额)÷结存数量（应为 0.54，实为 0.56）"},
        {"purchase row's value", "update jxc_goodslist set gl_kczje=72.8 where id=" + purchaseRow,
         "商品 G1 单据 " + purchase + "：台帐结存金额不等于平均价×结存数量（应为 70.2，实为 72.8）"},
        {"goods average off its last row", "update jxc_goods set g_pjjj=0.56 where g_sn='G1'",
         "商品 G1：商品平均价与最后一行台帐平均价不符（应为 0.54，实为 0.56）"},
        {"goods value off its last row", "update jxc_goods set g_hyj=72.8 where g_sn='G1'",
         "商品 G1：库存金额与最后一行台帐结存金额不符（应为 70.2，实为 72.8）"},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.name);
        DbTransaction tx;  // each fault alone: rolled back after the check
        execSql(p.sql);
        const QStringList found = faults();
        EXPECT_TRUE(found.contains(p.expected)) << found.join("\n").toStdString();
    }
    EXPECT_EQ(faults(), QStringList());
}

TEST_F(Recost, TheCommandMendsOldBooksAfterASafetyCopy) {
    if (qEnvironmentVariable("JXC_TEST_APP").isEmpty()) GTEST_SKIP() << "JXC_TEST_APP names the built program";
    writeOldBooks();
    ProgramRun r = runProgram(home(), {"check"}, {}, 60000);
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    // The sale row kept the goods' average of 0.50 before the purchase; the goods row's 0.54 is not its
    // last row's 0.56 (the purchase row's 0.56 follows from the 43.20 stored before it).
    EXPECT_TRUE(r.out.contains("商品 G1 单据 " + sale + " 行 " + saleRow + "：台帐平均价未沿用上一行平均价（应为 0.5，实为 0.54）"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("商品 G1：商品平均价与最后一行台帐平均价不符（应为 0.56，实为 0.54）")) << r.out.toStdString();

    r = runProgram(home(), {"recost"}, {}, 60000);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList copies = safetyCopies("重算前_");
    ASSERT_EQ(copies.size(), 1u);
    // Two ledger rows and one goods row (its value 72.80 → 70.20) change; the total value is G1's.
    const QStringList lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_EQ(lines[0], "成本重算完成：台帐 2 行、商品 1 种的成本有改动。");
    EXPECT_EQ(lines[1], "库存总金额：重算前 72.8，重算后 70.2。");
    EXPECT_EQ(lines[2], "重算前的数据保存在 " + QDir::toNativeSeparators(dataPath(copies.first())));
    expectMended();
    r = runProgram(home(), {"check"}, {}, 60000);
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_EQ(r.out.trimmed(), "检查通过");
}

TEST_F(Recost, TheMaintenanceButtonMendsOldBooksAndSaysWhatChanged) {
    writeOldBooks();
    auto* w = form<TF_Backup>();
    w->FormActivate();
    msgs.confirmAnswers.enqueue(false);  // asked first; No changes nothing
    w->btnRecostClick();
    EXPECT_EQ(row(sale), "80@0.54=43.2 (100/50)");
    EXPECT_TRUE(safetyCopies("重算前_").isEmpty());
    msgs.clear();
    w->PageControl1->setCurrentIndex(3);
    w->btnOKClick();  // F5 on the tab does the same
    const QStringList copies = safetyCopies("重算前_");
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(msgs.shown[0].text, "重算成本会改变库存台帐和商品的成本价、库存金额，已经出过报表的销售成本也会随之改变。\r\n\r\n"
                                  "您确定要重算成本吗？");
    EXPECT_EQ(msgs.shown[1].text, "成本重算完成：台帐 2 行、商品 1 种的成本有改动。\r\n库存总金额：重算前 72.8，重算后 70.2。\r\n"
                                  "重算前的数据保存在 " + QDir::toNativeSeparators(dataPath(copies.first())));
    expectMended();
    EXPECT_EQ(faults(), QStringList());
    EXPECT_EQ(w->PageControl1->tabText(3), "重算成本");
}

}  // namespace
