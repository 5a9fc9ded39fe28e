// The books checker: clean books after receipts, a sale, an un-audit and account entries pass; each
// planted fault is found, naming the item and both figures.
#include "purchasing/purchase_fixture.h"
#include "support/server_fixture.h"

#include "accounts/accounts.h"
#include "books/bookscheck.h"

namespace {

// Every test starts from the same audited books, so the clean check and each planted fault are
// measured against figures known in advance.
class BooksCheck : public PurchaseFixture {
protected:
    void SetUp() override {
        PurchaseFixture::SetUp();
        supplier = makeSupplier(QStringLiteral("华联电器"));
        makeGoods("G1", "冰箱", 10, 5);
        makeGoods("G2", "插头", 0, 0, 2);
        // r1 takes G1 from its opening 10 to a stock of 20 worth 50 + 10×7 = 120, at an average of
        // 6. The planted faults quote these figures as the expected ones.
        r1 = saveReceipt(QStringLiteral("华联电器"), "2026-03-02", {{"G1", 10, 7}, {"G2", 4, 2}}, 30.0, 1);
        r2 = saveReceipt(QStringLiteral("华联电器"), "2026-03-05", {{"G1", 5, 6}}, 0.0, 1);
        // r3 is dated 03-01, before r1. The checked books therefore hold receipts whose save order
        // differs from their date order.
        r3 = saveReceipt(QStringLiteral("华联电器"), "2026-03-01", {{"G2", 3, 2}}, 0.0, 1);
        for (const QString& d : {r1, r2, r3}) EXPECT_TRUE(auditDocument(DocKindId::Cgjh, d).ok);
        // Un-auditing r2 must take its ledger rows out again. G1 therefore stays at 20, and the
        // unaudited-document plant later adds one row to r2 to break exactly this.
        EXPECT_TRUE(unauditDocument(DocKindId::Cgjh, r2).ok);
        const AccountSide& side = AccountSide::supplier();
        // Two supplier payments, on 03-03 and 03-04, give the account ledger a chain of running
        // balances. The broken-link plants alter the 03-03 row.
        for (const auto& [date, amount] : {std::pair{"2026-03-03", 50.0}, std::pair{"2026-03-04", 20.0}}) {
            EntryValues v{supplier, QString::fromLatin1(date), amount, QString()};
            addEntry(side, side.payment, v);
        }
    }
    // Only the fault texts are kept. Tests then compare plain strings and can match a fault by a
    // part of its text.
    QStringList faults() {
        QStringList out;
        for (const BooksFault& f : checkBooks()) out << f.text();
        return out;
    }
    QString supplier, r1, r2, r3;
};

// The un-audited r2 and the two payments are part of the books, and they must not count as faults.
TEST_F(BooksCheck, CleanBooksPass) { EXPECT_EQ(faults(), QStringList()); }

TEST_F(BooksCheck, FindsEachPlantedFault) {
    struct Plant {
        const char* name;
        QString sql;
        QString expected;  // a fault text the checker must give
    } plants[] = {
        {"changed g_kc", "update jxc_goods set g_kc=99 where g_sn='G1'",
         "商品 G1：库存数量与最后一行台帐结存不符（应为 20，实为 99）"},
        {"broken k_ljje link",
         "update jxc_ysyfk set k_ljje=k_ljje+7 where k_type='ghs' and k_djlx='FK' and k_rq='2026-03-03'",
         "往来帐余额未接续上一行"},
        {"missing ledger row", "delete from jxc_goodslist where gl_djh='" + r1 + "' and g_sn='G2'",
         "采购入库单 " + r1 + "：已审核单据的台帐行数与明细行数不符（应为 2，实为 1）"},
        {"NULL amount", "update jxc_goodslist set gl_zje=null where gl_djh='" + r1 + "' and g_sn='G1'",
         "库存台帐 " + r1 + " G1：gl_zje不是有效的数字（应为 0，实为 NULL）"},
        {"NULL paid amount", "update jxc_ysyfk set k_sfje=null where gl_djh='" + r1 + "'",
         "往来帐 ghs " + supplier + " " + r1 + "：k_sfje不是有效的数字（应为 0，实为 NULL）"},
        {"Inf balance",  // an overflowing literal on a file; a server reads Infinity only as such
         QString("update jxc_ghsxx set ghs_lwje=%1 where ghs_sn='").arg(testOnServer() ? "'Infinity'" : "9e999") + supplier + "'",
         "供货商 " + supplier + "：ghs_lwje不是有效的数字"},
        {"broken stock chain", "update jxc_goodslist set gl_kc=21,gl_kczje=126 where gl_djh='" + r1 + "' and g_sn='G1'",
         "商品 G1 单据 " + r1 + "：台帐结存未接续上一行（应为 20，实为 21）"},
        {"value not average × stock", "update jxc_goodslist set gl_kczje=123 where gl_djh='" + r1 + "' and g_sn='G1'",
         "商品 G1 单据 " + r1 + "：台帐结存金额不等于平均价×结存数量（应为 120，实为 123）"},
        {"movements not the goods' stock", "update jxc_goodslist set gl_sl=11 where gl_djh='" + r1 + "' and g_sn='G1'",
         "商品 G1：库存数量与台帐收发累计不符（应为 21，实为 20）"},
        {"partner balance not its ledger's", "update jxc_ghsxx set ghs_lwje=ghs_lwje+5 where ghs_sn='" + supplier + "'",
         "供货商 " + supplier + "：往来余额与往来帐累计不符"},
        {"ledger rows of an unaudited document",
         "insert into jxc_goodslist (id,gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl,gl_zje,gl_kc,gl_pjjj,gl_kczje,gl_dj,gl_sqsl,"
         "gl_sqje) select max(id)+1,'cj','" + r2 + "','2026-03-09','G2',0,0,7,2,14,0,7,14 from jxc_goodslist",
         "采购入库单 " + r2 + "：未审核单据有台帐行（应为 0，实为 1）"},
        {"ledger dated yesterday", "update jxc_goodslist set gl_kdrq='yesterday' where gl_djh='" + r1 + "'",
         "台帐日期‘yesterday’：台帐行的日期不是有效的日期（年-月-日）（应为 0，实为 2）"},
        {"partner row dated 2026-02-30", "update jxc_ysyfk set k_rq='2026-02-30' where gl_djh='" + r1 + "'",
         "往来帐日期‘2026-02-30’：往来帐行的日期不是有效的日期（年-月-日）（应为 0，实为 1）"},
    };
    // Each plant is checked on its own, against books that hold no other fault.
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.name);
        DbTransaction tx;  // each fault alone: rolled back after the check
        execSql(p.sql);
        const QStringList found = faults();
        // filter matches substrings, so an expected text without figures still matches, as with
        // the Inf and partner-balance plants. On a failure, every fault found is printed.
        EXPECT_FALSE(found.filter(p.expected).isEmpty()) << found.join("\n").toStdString();
    }
    // A clean result after the loop shows that every rollback restored the books, so no plant
    // leaked into the next one.
    EXPECT_EQ(faults(), QStringList());
}

// The broken link names the row and the figure it should have had.
TEST_F(BooksCheck, BrokenLinkNamesBothFigures) {
    // The 03-03 supplier payment is the row whose link is broken. Its document number is what the
    // fault's item names.
    const QString row = value("select gl_djh from jxc_ysyfk where k_type='ghs' and k_djlx='FK' and k_rq='2026-03-03'");
    const QString lj = num("select k_ljje from jxc_ysyfk where gl_djh=:n", {{"n", row}});
    execSql("update jxc_ysyfk set k_ljje=k_ljje+7 where gl_djh=:n", {{"n", row}});
    const QList<BooksFault> found = checkBooks();
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first().item, "供货商 " + supplier + " 帐款 " + row);
    // numText formats both sides the same way. Expected must equal the k_ljje read before the
    // change, and actual must equal that figure plus 7.
    EXPECT_EQ(numText(found.first().expected), lj);
    EXPECT_EQ(numText(found.first().actual), numText(lj.toDouble() + 7));
}

}  // namespace
