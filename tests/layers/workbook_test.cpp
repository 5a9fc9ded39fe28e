#include "core/workbook.h"
#include "core/xlsxread.h"
#include "layers_util.h"
#include "support/fixtures.h"

#include <QSqlDatabase>
#include <xlsxwriter.h>

namespace {

class Workbooks : public AppFixture {
protected:
    QString tmp(const QString& name) const { return home() + '/' + name; }

    // Opens a sheet through the import road: connectXls, then Q_Excel with the statement as written.
    DataQuery* excel(const QString& path, const QString& sql) {
        connectXls(path);
        DataQuery* q = F_DataModule->query("Q_Excel");
        openQuery(q, sql);
        return q;
    }

    // A workbook like the import templates, written by libxlsxwriter.
    QString writeGoodsXlsx(bool constantMemory) {
        const QString path = tmp(constantMemory ? "goods_cm.xlsx" : "goods.xlsx");
        lxw_workbook_options opts{};
        opts.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &opts);
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        // Sheets in an order that is not alphabetical.
        lxw_worksheet* ws = workbook_add_worksheet(wb, "商品");
        const char* caps[] = {"商品编号", "商品名称", "单位", "期初库存", "成本均价", "备注", "入库日期", "启用", "公式"};
        for (int c = 0; c < 9; ++c) worksheet_write_string(ws, 0, c, caps[c], bold);
        worksheet_write_number(ws, 1, 0, 20000001, nullptr);
        worksheet_write_string(ws, 1, 1, "苹果", nullptr);
        worksheet_write_string(ws, 1, 2, "箱", nullptr);
        worksheet_write_number(ws, 1, 3, 8, nullptr);
        worksheet_write_number(ws, 1, 4, 12.5, nullptr);
        worksheet_write_string(ws, 1, 5, "红富士", nullptr);
        lxw_datetime d{2026, 3, 15, 0, 0, 0};
        worksheet_write_datetime(ws, 1, 6, &d, date);
        worksheet_write_boolean(ws, 1, 7, 1, nullptr);
        worksheet_write_formula_num(ws, 1, 8, "=D2+1", nullptr, 9);
        worksheet_write_string(ws, 2, 0, "00012", nullptr);
        worksheet_write_string(ws, 2, 1, "香蕉", nullptr);
        worksheet_write_string(ws, 2, 2, "斤", nullptr);
        worksheet_write_number(ws, 2, 3, 3000000000.0, nullptr);
        worksheet_write_number(ws, 2, 4, 0.1, nullptr);
        worksheet_write_boolean(ws, 2, 7, 0, nullptr);
        // Row 4: cells with gaps (B and E only).
        worksheet_write_string(ws, 3, 1, "梨 ", nullptr);
        worksheet_write_number(ws, 3, 4, 1234.5678, nullptr);
        // A formatted blank cell far below: empty rows at the end are ignored.
        worksheet_write_blank(ws, 40, 0, bold);
        lxw_worksheet* ws2 = workbook_add_worksheet(wb, "Sheet2");
        worksheet_write_string(ws2, 0, 0, "客户名称", nullptr);
        worksheet_write_string(ws2, 1, 0, "华联超市", nullptr);
        workbook_add_worksheet(wb, "A空表");
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return path;
    }

    void expectGoodsRows(DataQuery* q, bool xlsx) {
        ASSERT_EQ(q->recordCount(), 3);
        q->first();
        EXPECT_EQ(q->asString("商品编号"), "20000001");
        EXPECT_EQ(q->asString("商品名称"), "苹果");
        EXPECT_EQ(q->asString("单位"), "箱");
        EXPECT_EQ(q->asString("期初库存"), "8");
        EXPECT_EQ(q->asString("成本均价"), "12.5");
        EXPECT_EQ(q->asString("备注"), "红富士");
        EXPECT_EQ(q->asString("入库日期"), "2026-03-15");
        if (xlsx) EXPECT_EQ(q->asString("公式"), "9");  // the cached result of the formula
        else EXPECT_TRUE(q->isNull("公式"));             // freexl gives formula cells no value
        q->next();
        EXPECT_EQ(q->asString("商品编号"), "00012");
        EXPECT_EQ(q->asString("商品名称"), "香蕉");
        EXPECT_EQ(q->asString("单位"), "斤");
        EXPECT_TRUE(q->isNull("备注"));
        EXPECT_EQ(q->asString("期初库存"), "3000000000");
        EXPECT_EQ(q->asString("成本均价"), "0.1");
        q->next();
        EXPECT_EQ(q->asString("商品名称"), "梨 ");  // cells are not trimmed
        EXPECT_EQ(q->asString("成本均价"), "1234.5678");
        EXPECT_TRUE(q->isNull("单位"));
        EXPECT_TRUE(q->isNull("备注"));
    }
};

TEST(WorkbookNumbers, WholeNumbersHaveNoFractionAndOthersAreShortest) {
    const QList<QPair<double, QString>> cases = {
        {20000001.0, "20000001"}, {2.0000001E7, "20000001"}, {0.1, "0.1"},      {-3.25, "-3.25"},
        {-0.0, "0"},              {1e20, "100000000000000000000"}, {1e-7, "0.0000001"},
        {12.5, "12.5"},           {1234.5678, "1234.5678"},  {3000000000.0, "3000000000"},
        {0.1 + 0.2, "0.30000000000000004"},  // exact: the stored value, not a rounded one
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(workbookNumberText(v), text) << v;
}

TEST_F(Workbooks, XlsFixtureLoadsAsTablesPerSheet) {
    const QString xls = layersFixture("goods.xls");
    ASSERT_FALSE(xls.isEmpty()) << "tests/layers/data/goods.xls not found";
    EXPECT_EQ(workbookSheetNames(xls), (QStringList{"商品", "Sheet2", "重复", "空表"}));

    DataQuery* q = excel(xls, "select * from [商品$] where 1>2");
    EXPECT_EQ(q->fieldNames(), (QStringList{"商品编号", "商品名称", "单位", "期初库存", "成本均价", "备注", "入库日期", "公式"}));
    EXPECT_EQ(q->recordCount(), 0);
    openQuery(q, "select * from [商品$]");
    expectGoodsRows(q, false);

    openQuery(q, "select * from [Sheet2$]");
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->asString("客户名称"), "华联超市");
    EXPECT_EQ(q->asString("联系人"), "王五");

    // A repeated caption gets a number, an empty one the name of its position.
    openQuery(q, "select * from [重复$]");
    EXPECT_EQ(q->fieldNames(), (QStringList{"名称", "名称1", "F3", "数量"}));
    EXPECT_EQ(q->asString("F3"), "c");
    EXPECT_EQ(q->asString("数量"), "5");

    openQuery(q, "select * from [空表$]");
    EXPECT_EQ(q->recordCount(), 0);
    EXPECT_EQ(q->fieldNames(), QStringList{"F1"});

    // The connection lists its tables in workbook order: the first is the first sheet.
    EXPECT_EQ(QSqlDatabase::database("XLSConn").tables(), (QStringList{"商品$", "Sheet2$", "重复$", "空表$"}));

    // Every column is text: a code compares as text.
    EXPECT_EQ(q->connectionName(), "XLSConn");
    openQuery(q, "select count(*) as n from [商品$] where 商品编号=:c", {{"c", "20000001"}});
    EXPECT_EQ(q->asString("n"), "1");
    closeXls();
    EXPECT_FALSE(QSqlDatabase::contains("XLSConn"));
}

TEST_F(Workbooks, XlsxFromBothWriterModesLoadsTheSame) {
    for (bool cm : {false, true}) {
        SCOPED_TRACE(cm ? "constant memory (inline strings)" : "shared strings");
        const QString path = writeGoodsXlsx(cm);
        EXPECT_EQ(workbookSheetNames(path), (QStringList{"商品", "Sheet2", "A空表"}));
        DataQuery* q = excel(path, "select * from [商品$] where 1>2");
        EXPECT_EQ(q->fieldNames(),
                  (QStringList{"商品编号", "商品名称", "单位", "期初库存", "成本均价", "备注", "入库日期", "启用", "公式"}));
        openQuery(q, "select * from [商品$]");
        expectGoodsRows(q, true);
        q->first();
        EXPECT_EQ(q->asString("启用"), "TRUE");
        q->next();
        EXPECT_EQ(q->asString("启用"), "FALSE");
        openQuery(q, "select * from [Sheet2$]");
        EXPECT_EQ(q->asString("客户名称"), "华联超市");
        openQuery(q, "select * from [A空表$]");
        EXPECT_EQ(q->recordCount(), 0);
        closeXls();
    }
}

TEST_F(Workbooks, HandMadeXlsxPartsAreReadAsExcelMeansThem) {
    // Cells without references, phonetic runs, rich text runs, escaped control characters, the 1904
    // date system, a custom Chinese date format and a time format, an error cell, a chart sheet.
    const QByteArray sheet =
        "<dimension ref=\"A1:D3\"/><sheetData>"
        "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"inlineStr\"><is><t>日期</t></is></c><c t=\"str\"><v>时间</v></c></row>"
        "<row><c t=\"s\"><v>2</v></c><c t=\"inlineStr\"><is><r><t>红</t></r><r><t xml:space=\"preserve\"> 富士</t></r></is></c>"
        "<c s=\"1\"><v>0</v></c><c s=\"2\"><v>0.5</v></c></row>"
        "<row r=\"5\"><c r=\"B5\" t=\"e\"><v>#N/A</v></c><c r=\"A5\" t=\"s\"><v>3</v></c><c r=\"D5\"><v>1.5E+2</v></c></row>"
        "</sheetData>";
    const QByteArray sst =
        "<si><t>编号</t></si><si><t>名称</t><rPh sb=\"0\" eb=\"1\"><t>ミョウ</t></rPh></si>"
        "<si><t>A_x000D_B</t></si><si><r><t>多</t></r><r><t>段</t></r></si>";
    const QByteArray styles =
        "<numFmts count=\"1\"><numFmt numFmtId=\"176\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/></numFmts>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"176\"/><xf numFmtId=\"21\"/></cellXfs>";
    auto parts = minimalXlsx({{"数据", sheet}}, sst, styles, true);
    // A chart sheet listed between worksheets holds no cells and is not a table.
    parts["xl/workbook.xml"].replace("</sheets>", "<sheet name=\"图表\" sheetId=\"9\" r:id=\"rIdC\"/></sheets>");
    parts["xl/_rels/workbook.xml.rels"].replace(
        "</Relationships>",
        "<Relationship Id=\"rIdC\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" "
        "Target=\"/xl/chartsheets/sheet1.xml\"/></Relationships>");
    const QString path = tmp("hand.xlsx");
    writeZip(path, parts);

    const WorkbookData wb = readXlsxFile(path);
    ASSERT_EQ(wb.sheets.size(), 1);
    EXPECT_EQ(xlsxSheetNames(path), QStringList{"数据"});
    const WorkbookSheet& s = wb.sheets[0];
    ASSERT_EQ(s.rows.size(), 5);
    EXPECT_EQ(s.rows[0], (QStringList{"编号", "名称", "日期", "时间"}));
    EXPECT_EQ(s.rows[1], (QStringList{"A\rB", "红 富士", "1904-01-01", "12:00:00"}));
    EXPECT_TRUE(s.rows[2].isEmpty() && s.rows[3].isEmpty());
    ASSERT_EQ(s.rows[4].size(), 4);
    EXPECT_EQ(s.rows[4][0], "多段");
    EXPECT_TRUE(s.rows[4][1].isNull());  // #N/A holds no data
    EXPECT_EQ(s.rows[4][3], "150");

    // Through the connection: the empty rows in the middle stay, as rows without values.
    DataQuery* q = excel(path, "select * from [数据$]");
    EXPECT_EQ(q->recordCount(), 4);
    closeXls();
}

TEST_F(Workbooks, BadFilesGiveAClearMessageAndNoTables) {
    const QString xls = layersFixture("goods.xls");
    ASSERT_FALSE(xls.isEmpty());
    const QString goodXlsx = writeGoodsXlsx(false);

    QFile(tmp("text.xls")).open(QIODevice::WriteOnly);
    {
        QFile f(tmp("text.xls"));
        f.open(QIODevice::WriteOnly);
        f.write("商品编号,商品名称\n1,苹果\n");
    }
    writeTruncated(goodXlsx, tmp("cut.xlsx"), QFileInfo(goodXlsx).size() / 2);
    writeTruncated(xls, tmp("cut.xls"), QFileInfo(xls).size() / 2);
    writeZip(tmp("nobook.xlsx"), {{"hello.txt", "hi"}});
    writeZip(tmp("badxml.xlsx"), minimalXlsx({{"S", "<sheetData><row><c><v>1</v></row></sheetData>"}}));
    writeZip(tmp("badsst.xlsx"), minimalXlsx({{"S", "<sheetData><row><c t=\"s\"><v>7</v></c></row></sheetData>"}},
                                             "<si><t>a</t></si>"));
    writeZip(tmp("bigrow.xlsx"), minimalXlsx({{"S", "<sheetData><row r=\"1048577\"><c><v>1</v></c></row></sheetData>"}}));
    writeZip(tmp("bigcol.xlsx"), minimalXlsx({{"S", "<sheetData><row><c r=\"XFE1\"><v>1</v></c></row></sheetData>"}}));
    writeZip(tmp("nosheet.xlsx"), [] {
        auto p = minimalXlsx({{"S", "<sheetData/>"}});
        p.remove("xl/worksheets/sheet1.xml");
        return p;
    }());
    {
        QFile f(tmp("empty.xlsx"));
        f.open(QIODevice::WriteOnly);
    }

    const QStringList bad = {"text.xls",   "cut.xlsx",   "cut.xls",    "nobook.xlsx", "badxml.xlsx",
                             "badsst.xlsx", "bigrow.xlsx", "bigcol.xlsx", "nosheet.xlsx", "empty.xlsx"};
    for (const QString& name : bad) {
        SCOPED_TRACE(name.toStdString());
        try {
            connectXls(tmp(name));
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith("文件不是有效的Excel工作簿：")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
        }
        // No partial result: the workbook connection is gone.
        EXPECT_FALSE(QSqlDatabase::contains("XLSConn"));
        EXPECT_THROW(openQuery(F_DataModule->query("Q_Excel"), "select * from [商品$]"), DbError);
    }
    try {
        connectXls(tmp("missing.xls"));
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith("找不到文件：")) << e.message().toStdString();
    }
    EXPECT_THROW(workbookSheetNames(tmp("text.xls")), DbError);
}

// freexl corrupts its own memory on this file (found by fuzzing); it is read in a child process, so the
// program gets the message and goes on.
TEST_F(Workbooks, XlsThatBreaksTheLibraryIsContained) {
    const QString bad = layersFixture("freexl_crash.xls");
    ASSERT_FALSE(bad.isEmpty());
    for (int i = 0; i < 3; ++i) {
        try {
            connectXls(bad);
            closeXls();  // a build of the library that survives the file may read something
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith("文件不是有效的Excel工作簿：")) << e.message().toStdString();
        }
        EXPECT_FALSE(QSqlDatabase::contains("XLSConn"));
    }
    // The reader still works afterwards.
    DataQuery* q = excel(layersFixture("goods.xls"), "select * from [商品$]");
    EXPECT_EQ(q->recordCount(), 3);
    closeXls();
}

TEST(XlsReply, DamagedRepliesAreRefused) {
    // What a child process whose memory was corrupted might send.
    const QList<QByteArray> bad = {
        QByteArray(),
        QByteArray("\x07", 1),
        QByteArray::fromHex("00FFFFFFFF"),                  // four billion sheets
        QByteArray::fromHex("0000000001000000024142"),      // a sheet name cut short
        QByteArray::fromHex("000000000100000000FFFFFFF0"),  // too many rows
    };
    for (const QByteArray& b : bad) {
        EXPECT_THROW(decodeXlsReply(b, "x.xls"), DbError) << b.toHex().toStdString();
    }
    // A reply with an error message passes the message on.
    QByteArray err;
    {
        QDataStream s(&err, QIODevice::WriteOnly);
        s << quint8(1) << QString("工作簿设有密码").toUtf8();
    }
    try {
        decodeXlsReply(err, "x.xls");
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "工作簿设有密码");
    }
}

TEST_F(Workbooks, LimitsStopOversizedWorkbooks) {
    const QString path = writeGoodsXlsx(false);
    WorkbookLimits small;
    small.maxPartBytes = 400;  // the sheet part is larger than this once inflated
    EXPECT_THROW(readXlsxFile(path, small), DbError);
    WorkbookLimits fewCells;
    fewCells.maxCells = 10;
    EXPECT_THROW(readXlsxFile(path, fewCells), DbError);
    EXPECT_THROW(readXlsFile(layersFixture("goods.xls"), fewCells), DbError);
    WorkbookLimits fewRows;
    fewRows.maxRows = 10;  // the blank cell in row 41
    EXPECT_THROW(readXlsxFile(path, fewRows), DbError);
    EXPECT_NO_THROW(readXlsxFile(path));

    // A row with a huge gap is a cost of its cells, not of the gap between rows.
    writeZip(tmp("far.xlsx"), minimalXlsx({{"S", "<sheetData><row r=\"1000000\"><c r=\"A1000000\"><v>1</v></c></row></sheetData>"}}));
    const WorkbookData wb = readXlsxFile(tmp("far.xlsx"));
    EXPECT_EQ(wb.sheets[0].rows.size(), 1000000);
    EXPECT_EQ(wb.sheets[0].rows.last(), QStringList{"1"});
}

}  // namespace
