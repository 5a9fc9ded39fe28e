// The stock-take import: a workbook of counts (column 1) and goods codes (column 2) read into the
// operator's basket with a status per row, then the importable rows added to the stock-take.
#include "inventory/stock_fixture.h"

#include "core/datagrid.h"
#include "core/forms.h"
#include "inventory/kcpd_import.h"

#include <QPushButton>
#include <xlsxwriter.h>

namespace {

class StockTakeImport : public StockFixture {
protected:
    // A workbook with a caption row and then the rows given (a count cell written as a number when it is one).
    QString workbook(const QList<std::pair<QString, QString>>& rows) {
        const QString path = home() + "/pd.xlsx";
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
        worksheet_write_string(ws, 0, 0, "盘点数量", nullptr);
        worksheet_write_string(ws, 0, 1, "商品编号", nullptr);
        int r = 1;
        for (const auto& [qty, code] : rows) {
            if (qty.isEmpty() && code.isEmpty()) {  // a blank row
                ++r;
                continue;
            }
            bool isNumber = false;
            const double q = qty.toDouble(&isNumber);
            if (isNumber) worksheet_write_number(ws, r, 0, q, nullptr);
            else worksheet_write_string(ws, r, 0, qty.toUtf8().constData(), nullptr);
            worksheet_write_string(ws, r, 1, code.toUtf8().constData(), nullptr);
            ++r;
        }
        workbook_close(wb);
        return path;
    }
};

// (7,V1) (8,V1) (3,V2 already counted) (x,V3), a blank row among them: one imported, three refused with
// their reasons, the blank row skipped; another operator's basket row is neither shown nor imported.
TEST_F(StockTakeImport, RowsCheckedThenImported) {
    makeGoods("V1", "扳手", 6, 2);
    makeGoods("V2", "钳子", 4, 3);
    makeGoods("V3", "锤子", 2, 5);
    const QString djh = "PD26031510001123";
    execSql("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) values (:n,'V2',4,4,'admin')", {{"n", djh}});
    execSql("insert into jxc_tempspxf (g_sn,ts_sl,ts_zje,ghs_sn,a_name) values ('V3',1,2,'0','张三')");

    auto* w = form<TF_Kcpd_Import>();
    w->targetNumber = djh;
    activateForm(w);
    EXPECT_FALSE(w->btnNext3->isEnabled());
    smsgs.fileAnswers.enqueue(workbook({{"7", "V1"}, {"", ""}, {"8", "V1"}, {"3", "V2"}, {"x", "V3"}}));
    w->btnOpenClick();
    ASSERT_TRUE(w->btnNext3->isEnabled());
    w->btnNext3Click();
    DataQuery* q = w->cxGrid4View->query();
    ASSERT_EQ(q->recordCount(), 4);
    const struct {
        const char* goods;
        const char* status;
        const char* note;
    } rows[] = {{"V1", "0", "可顺利导入"},
                {"V1", "2", "该商品已加入，不能重复导入"},
                {"V2", "2", "该商品已加入，不能重复导入"},
                {"V3", "2", "数量格式不正确"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q->valueAt(i, "g_sn").toString(), rows[i].goods);
        EXPECT_EQ(q->valueAt(i, "ghs_sn").toString(), rows[i].status);
        EXPECT_EQ(q->valueAt(i, "ts_note").toString(), QString::fromUtf8(rows[i].note));
        EXPECT_EQ(w->cxGrid4View->isRowRed(i), i > 0);
    }

    smsgs.clear();
    w->btnImportClick();
    EXPECT_EQ(smsgs.lastText(), "导入完毕\r\n\r\n共4条记录\r\n\r\n成功导入1条\r\n\r\n失败3条");
    EXPECT_EQ(count("jxc_kcpdsp", "gl_djh='" + djh + "'"), 2);
    EXPECT_EQ(num("select pd_sl from jxc_kcpdsp where g_sn='V1'"), "7");
    EXPECT_EQ(num("select kc_sl from jxc_kcpdsp where g_sn='V1'"), "6");  // the book stock
    EXPECT_EQ(count("jxc_tempspxf", "a_name='admin'"), 0);
    EXPECT_EQ(count("jxc_tempspxf", "a_name='张三'"), 1);
}

// A file that is no workbook is refused; nothing reaches the basket.
TEST_F(StockTakeImport, NotAWorkbook) {
    const QString path = home() + "/note.xls";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text");
    f.close();
    auto* w = form<TF_Kcpd_Import>();
    activateForm(w);
    EXPECT_FALSE(w->readWorkbook(path));
    EXPECT_EQ(smsgs.lastText(), "您没有安装Excel或导入文件不是Excel，不能进行导入操作！");
    EXPECT_FALSE(w->btnNext3->isEnabled());
    EXPECT_EQ(count("jxc_tempspxf"), 0);
}

}  // namespace
