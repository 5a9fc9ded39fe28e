// Every import reads Excel 97-2003 workbooks (.xls) as it reads .xlsx: the supplier, customer,
// purchase-line, sales-line and stock-take imports, each over a small committed .xls (made by
// data/make_xls_fixtures.py, codes such as 2001 stored as numbers), and what each wrote.
#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "inventory/kcpd_import.h"
#include "masterdata/ghsgl_import.h"
#include "masterdata/khgl_import.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_import.h"
#include "sales/spxs_import.h"
#include "support/fixtures.h"
#include "support/goods_samples.h"
#include "support/workbooks.h"
#include "core/xlsxread.h"

#include <QFile>
#include <QPushButton>
#include <functional>

// Google Test picks up this overload to print QString values in failure messages, quoted and
// converted to UTF-8 text, instead of as raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Each test starts with the system parameters loaded, every modal dialog auto-accepted and two
// goods in stock. Goods A holds 50 and goods 2001 holds 20, which the stock-take case reads back
// as its book quantities.
class XlsImports : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadSystemParams();
        // Any dialog an import opens returns Accepted at once, so a run never waits for an
        // operator.
        setShowFormHook([](QDialog*) { return int(QDialog::Accepted); });
        addTestGoods(QStringLiteral("A"), QStringLiteral("螺丝"), 50, 4);
        // The code is text here while the fixtures store 2001 as a number, so the imports must
        // match the two.
        addTestGoods(QStringLiteral("2001"), QStringLiteral("垫圈"), 20, 1);
    }
    // The committed fixture copied into the program folder under the name the import wants.
    QString fixture(const QString& committed, const QString& as) {
        // An empty path stands for a fixture that could not be found, and the check below reports
        // it by its committed name.
        const QString src = repoFile(QStringLiteral("tests/imports/data/") + committed);
        const QString path = home() + QLatin1Char('/') + as;
        EXPECT_FALSE(src.isEmpty()) << committed.toStdString();
        // QFile::copy does not overwrite an existing file, so within one test each target name
        // must be unused in the program folder.
        EXPECT_TRUE(QFile::copy(src, path)) << committed.toStdString();
        return path;
    }
    template <class W>
    void mapped(const QString& path) {
        auto* w = form<W>();
        activateForm(w);
        ASSERT_TRUE(w->openWorkbook(path));
        w->btnNextMap->click();
        w->btnImport->click();
    }
    template <class W>
    void lines(const QString& path) {
        W w;
        activateForm(&w);
        ASSERT_TRUE(w.readWorkbook(path));
        w.goNext();
        w.runImport();
    }
};

QString done(int total, int ok, int failed) {
    // Builds the closing message the imports show. For example, done(2, 1, 1) gives a total of 2
    // records, 1 imported and 1 failed, with each part separated by a blank line.
    return QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条").arg(total).arg(ok).arg(failed);
}

TEST_F(XlsImports, EachImportReadsAnXlsWorkbook) {
    const QString stockTake = QStringLiteral("PD26031510001123");
    // The purchase lines go into the receipt shown in the purchase window.
    auto* receipt = form<TF_Cgjh>();
    activateForm(receipt);
    const QString purchase = receipt->number();
    // With an empty number, the purchase query would match no rows and the case would say nothing.
    ASSERT_FALSE(purchase.isEmpty());
    struct Case {
        QString committed, as;
        std::function<void(const QString&)> run;
        QString message;  // the closing message
        // This query joins each written row into one string, which is compared with expected.
        QString written;  // a query over what the import wrote
        QString expected;
    };
    const QList<Case> cases{
        {"suppliers.xls", "供货商.xls", [&](const QString& p) { mapped<TF_Ghsgl_Import>(p); }, done(1, 1, 0) + "\r\n\r\n取消导入0条",
         "select ghs_name||'|'||ghs_lxr||'|'||z_name||'|'||(select count(*) from jxc_ysyfk y where y.k_ghskh=g.ghs_sn and "
         "y.k_djlx='YF') from jxc_ghsxx g where ghs_name='甲公司'",
         "甲公司|张三|华东|1"},
        {"customers.xls", "客户.xls", [&](const QString& p) { mapped<TF_Khgl_Import>(p); }, done(1, 1, 0) + "\r\n\r\n取消导入0条",
         "select kh_name||'|'||kt_sn from jxc_khxx where kh_name='丙公司'", "丙公司|1002"},
        {"purchase.xls", "进货.xls", [&](const QString& p) { lines<TF_Cgjh_Import>(p); }, done(2, 2, 0),
         "select g_sn||'@'||" + figure("jh_dj") + "||'x'||" + figure("jh_sl") + "||'='||" + figure("jh_zje") +
             " from jxc_jhsp where gl_djh='" + purchase + "' order by id",
         "A@5x10=50,2001@2.5x4=10"},
        {"sales.xls", "销售.xls",
         [&](const QString& p) {
             // The sales lines are written under the number passed in G.PassResult, which is why
             // the query below reads gl_djh='XS-1'.
             G.PassResult = QStringLiteral("XS-1");
             lines<TF_Spxs_Import>(p);
         },
         done(2, 2, 0) + "\r\n\r\n重复的商品不能导入！",
         "select g_sn||'@'||" + figure("ls_dj") + "||'x'||" + figure("ls_sl") + "||'*'||" + figure("ls_dzl") + "||'='||" +
             figure("ls_zje") + " from jxc_lsxssp where gl_djh='XS-1' order by id",
         "A@10x2*0.9=18,2001@3x1*1=3"},
        {"stocktake.xls", "盘点.xls",
         [&](const QString& p) {
             auto* w = form<TF_Kcpd_Import>();
             // targetNumber is set before activation so the counted lines land under this
             // stock-take number.
             w->targetNumber = stockTake;
             activateForm(w);
             ASSERT_TRUE(w->readWorkbook(p));
             w->btnNext3Click();
             w->btnImportClick();
         },
         done(2, 2, 0),
         "select g_sn||':'||" + figure("pd_sl") + "||'/'||" + figure("kc_sl") + " from jxc_kcpdsp where gl_djh='" +
             stockTake + "' order by id",
         "A:7/50,2001:3.5/20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.committed.toStdString());
        // The messages are cleared per case so that lastText belongs to this import alone.
        msgs.clear();
        c.run(fixture(c.committed, c.as));
        EXPECT_EQ(msgs.lastText(), c.message);
        EXPECT_EQ(joined(c.written), c.expected);
    }
}

// Formula cells read as the sheet shows them (the results a spreadsheet stored beside each formula):
// a code ="00"&"123", a price =ROUND(10/3,2), a quantity =2*3; a quantity =1/0 shows #DIV/0! and is
// refused as no number.
TEST_F(XlsImports, FormulaCellsReadTheirResults) {
    // The formula ="00"&"123" yields the text 00123 with its leading zeros, so a goods with that
    // code must exist for the row to import.
    addTestGoods(QStringLiteral("00123"), QStringLiteral("螺栓"), 0, 0);
    const QString path = fixture("formulas.xls", "公式.xls");
    const WorkbookData wb = readWorkbookFile(path);
    ASSERT_EQ(wb.sheets.size(), 1);
    ASSERT_EQ(wb.sheets[0].rows.size(), 3);
    // Row 0 is the header. The price shows ROUND(10/3,2) as 3.33 and the quantity shows 2*3 as 6.
    EXPECT_EQ(wb.sheets[0].rows[1], (QStringList{"00123", "螺栓", "", "", "", "3.33", "6"}));
    // QList::value returns an empty string past the end, so a short row fails this check instead
    // of crashing.
    EXPECT_EQ(wb.sheets[0].rows[2].value(6), "#DIV/0!");

    auto* receipt = form<TF_Cgjh>();
    activateForm(receipt);
    lines<TF_Cgjh_Import>(path);
    // Two data rows are read: the 3.33 × 6 row imports, and the #DIV/0! quantity row fails.
    EXPECT_EQ(msgs.lastText(), done(2, 1, 1));
    EXPECT_EQ(joined("select g_sn||'@'||" + figure("jh_dj") + "||'x'||" + figure("jh_sl") + "||'='||" + figure("jh_zje") +
                     " from jxc_jhsp where gl_djh='" + receipt->number() + "' order by id"),
              "00123@3.33x6=19.98");

}

// A formula whose result the file does not hold is never read as empty: its row is refused naming the
// cell, and the other rows import. One workbook per kind of import (lines, stock-take, suppliers).
TEST_F(XlsImports, AFormulaWithoutItsResultRefusesItsRowOnly) {
    // The message names row 3 and the column whose formula has no stored result.
    const QString lost = QStringLiteral("第3行“%1”是公式，无法读取其结果");
    auto* receipt = form<TF_Cgjh>();
    activateForm(receipt);
    const QString stockTake = QStringLiteral("PD26031510001123");
    // This reads the per-goods notes the read step leaves in jxc_tempspxf, joined by "|".
    const auto notes = [this] { return joined(QStringLiteral("select g_sn||':'||ts_note from jxc_tempspxf order by id"), "|"); };
    struct Case {
        QString committed, as;
        std::function<void(const QString&)> run;
        QString message, written, expected;
    };
    const QList<Case> cases{
        {"formula_lost.xls", "丢失.xls",
         [&](const QString& p) {
             TF_Cgjh_Import w;
             activateForm(&w);
             ASSERT_TRUE(w.readWorkbook(p));
             // The refusal is already decided at read time, before goNext, while row A is still
             // marked importable.
             EXPECT_EQ(notes(), "A:可顺利导入|2001:" + lost.arg("数量"));
             w.goNext();
             w.runImport();
         },
         done(2, 1, 1),
         "select g_sn||'@'||" + figure("jh_dj") + "||'x'||" + figure("jh_sl") + " from jxc_jhsp where gl_djh='" +
             receipt->number() + "' order by id",
         "A@5x2"},
        {"stocktake_lost.xls", "盘点.xls",
         [&](const QString& p) {
             auto* w = form<TF_Kcpd_Import>();
             w->targetNumber = stockTake;
             activateForm(w);
             ASSERT_TRUE(w->readWorkbook(p));
             EXPECT_EQ(notes(), "A:可顺利导入|2001:" + lost.arg("盘点数量"));
             w->btnNext3Click();
             w->btnImportClick();
         },
         done(2, 1, 1),
         "select g_sn||':'||" + figure("pd_sl") + " from jxc_kcpdsp where gl_djh='" + stockTake + "' order by id", "A:7"},
        {"suppliers_lost.xls", "供货商.xls",
         [&](const QString& p) {
             auto* w = form<TF_Ghsgl_Import>();
             activateForm(w);
             ASSERT_TRUE(w->openWorkbook(p));
             w->btnNextMap->click();
             // Both supplier rows reach the grid, and the refused one carries the message in
             // column 3.
             ASSERT_EQ(w->listGrid->rowCount(), 2);
             EXPECT_EQ(w->listGrid->item(1, 3)->text(), lost.arg("联系人"));
             w->btnImport->click();
         },
         done(2, 1, 1) + "\r\n\r\n取消导入0条",
         "select ghs_name||'/'||ghs_lxr from jxc_ghsxx where ghs_name in ('甲公司','乙公司') order by id", "甲公司/张三"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.committed.toStdString());
        msgs.clear();
        c.run(fixture(c.committed, c.as));
        EXPECT_EQ(msgs.lastText(), c.message);
        EXPECT_EQ(joined(c.written), c.expected);
    }
}

}  // namespace
