/*
 * Tests Report on a three-row table created in SetUp. It covers filling a built-in HTML layout
 * with variables, a repeated detail band, serial numbers and sums, a template file that replaces
 * that layout, and declared list reports. It also covers PDF, HTML, xlsx and image exports,
 * checked through pdftotext, pdfinfo and the xlsx reader. Expected totals all trace back to the
 * three rows, and preview and print go through a replaceable output hook that TearDown clears.
 */
#include "core/report.h"
#include "core/xlsxread.h"
#include "layers_util.h"
#include "support/fixtures.h"

#include <QImage>

namespace {

// The tr marked data-band="detail" repeats once per row, {{sum:field|format}} totals a column and
// {{序号}} numbers the rows from 1. Fields outside the band, such as gl_djh and a_name, are filled
// from the data, and all three rows hold the same value for them.
const char* kReceiptLayout = R"(<html><head><meta charset="utf-8">
<style>body{font-family:'Noto Sans CJK SC';font-size:10pt}</style></head><body>
<h2 align="center">采购入库单</h2>
<p>开单日期：{{jhDate}} 单号：{{gl_djh}}</p>
<p>单位名称：{{comName}}</p>
<table border="1" cellspacing="0" cellpadding="3" width="100%">
<thead><tr><th>序号</th><th>商品名称</th><th>单价</th><th>数量</th><th>总金额</th><th>备注</th></tr></thead>
<tr data-band="detail"><td>{{序号}}</td><td>{{g_name}}</td><td>{{j_dj|money}}</td><td>{{j_sl|qty}}</td><td>{{j_zje|money}}</td><td>{{t_ph}}</td></tr>
<tr><td>合计</td><td></td><td></td><td>{{sum:j_sl|qty}}</td><td>{{sum:j_zje|money}}</td><td>{{Note}}</td></tr>
</table>
<p>应付金额：{{yf}} 操作员：{{a_name}}</p>
</body></html>)";

class Reports : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        G.cs_xsws = 2;
        G.cs_cbjs = 0;
        execSql("create table t_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, gl_djh TEXT, g_name TEXT, j_dj REAL, "
                "j_sl REAL, j_zje REAL, t_ph TEXT, a_name TEXT)");
        addLine("苹果", 12.5, 8, 100, "红富士");
        addLine("香蕉<特价>", 2.25, 4, 9, "");
        // 15.005 checks rounding: it is expected as 15.01, and the j_zje total 100 + 9 + 15.005 =
        // 124.005 is expected as 124.01.
        addLine("梨", 3, 5, 15.005, "");
        lines = new DataQuery("ADOConn", &owner);
        openQuery(lines, "select * from t_lines order by id");
    }
    void TearDown() override {
        // One test's hook captures a local by reference; clearing it stops later tests from
        // calling into a finished frame.
        setReportOutputHook({});
        AppFixture::TearDown();
    }
    void addLine(const QString& name, double dj, double sl, double zje, const QString& ph) {
        execSql("insert into t_lines (gl_djh,g_name,j_dj,j_sl,j_zje,t_ph,a_name) values "
                "('CJ2603151000112',:n,:d,:s,:z,:p,'admin')",
                {{"n", name}, {"d", dj}, {"s", sl}, {"z", zje}, {"p", ph}});
    }
    Report receipt() {
        Report r("cgjh.fr3");
        r.setDefaultLayout(QString::fromUtf8(kReceiptLayout));
        // The rendered date appears without these quotes.
        r.setVariable("jhDate", "'2026-03-15'");  // the old engine's quoted form
        r.setVariable("comName", "维尔玛商贸");
        r.setVariable("Note", "按时送货");
        r.setVariable("yf", "壹佰贰拾肆元整");
        r.setDataSet(lines);
        return r;
    }

    QObject owner;
    DataQuery* lines = nullptr;
};

TEST_F(Reports, DefaultLayoutFillsVariablesBandSerialAndSums) {
    const QString html = receipt().renderHtml();
    EXPECT_TRUE(html.contains("开单日期：2026-03-15 单号：CJ2603151000112")) << html.toStdString();
    EXPECT_TRUE(html.contains("单位名称：维尔玛商贸"));
    EXPECT_TRUE(html.contains("<td>1</td><td>苹果</td><td>12.50</td><td>8</td><td>100.00</td><td>红富士</td>"));
    EXPECT_TRUE(html.contains("<td>2</td><td>香蕉&lt;特价&gt;</td><td>2.25</td>"));  // values are escaped
    EXPECT_TRUE(html.contains("<td>3</td><td>梨</td><td>3.00</td><td>5</td><td>15.01</td>"));
    // j_sl totals 8 + 4 + 5 = 17, and {{Note}} outside the band comes from its variable.
    EXPECT_TRUE(html.contains("<td>合计</td><td></td><td></td><td>17</td><td>124.01</td><td>按时送货</td>"));
    EXPECT_TRUE(html.contains("操作员：admin"));
    EXPECT_FALSE(html.contains("{{"));
    EXPECT_EQ(html.count("data-band"), 3);  // one band per row

    // A filtered selection of rows, in the grid's order.
    Report r = receipt();
    // Indexes are taken in the given order and serials restart at 1. Rows 2 and 0 give 梨 then 苹果,
    // with sums 5 + 8 = 13 and 15.005 + 100 = 115.005, shown as 115.01.
    r.setRowSelection({2, 0});
    const QString sel = r.renderHtml();
    EXPECT_TRUE(sel.contains("<td>1</td><td>梨</td>"));
    EXPECT_TRUE(sel.contains("<td>2</td><td>苹果</td>"));
    EXPECT_TRUE(sel.contains("<td>13</td><td>115.01</td>"));
}

TEST_F(Reports, HeadlessPdfAndHtmlHoldTheDocument) {
    Report r = receipt();
    const QString pdf = home() + "/cgjh.pdf";
    r.exportPdf(pdf);
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
    // The footer 第1页/共1页 is not in the layout, so its presence shows that the exporter adds it.
    for (const char* want : {"采购入库单", "开单日期：2026-03-15 单号：CJ2603151000112", "维尔玛商贸", "苹果", "香蕉<特价>", "红富士", "合计",
                             "124.01", "100.00", "按时送货", "第1页/共1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
    EXPECT_TRUE(pdfInfo(pdf).contains("A4")) << pdfInfo(pdf).toStdString();
    // Chinese glyphs come from the CJK font, embedded in the file.
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("NotoSansCJK"));

    const QString htmlPath = home() + "/cgjh.html";
    r.exportHtml(htmlPath);
    QFile h(htmlPath);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(h.readAll());
    EXPECT_TRUE(html.contains("charset=\"utf-8\""));
    EXPECT_TRUE(html.contains("<td>124.01</td>"));

    // A missing target folder raises DbError from both exporters.
    EXPECT_THROW(r.exportPdf(home() + "/no/such/dir/x.pdf"), DbError);
    EXPECT_THROW(r.exportHtml(home() + "/no/such/dir/x.html"), DbError);
}

TEST_F(Reports, TemplateFileOverridesTheDefaultLayout) {
    Report r = receipt();
    // cgjh.fr3 maps to report/cgjh.html under home; while that file is absent, the default layout
    // renders.
    EXPECT_EQ(r.templatePath(), QDir(home()).filePath("report/cgjh.html"));
    EXPECT_FALSE(r.hasTemplateFile());
    QDir(home()).mkpath("report");
    QFile f(home() + "/report/cgjh.html");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><p>自定义 {{comName}} 共{{count}}行</p><table>"
            "<tr data-band=\"detail\"><td>{{序号}}.{{g_name}}</td><td>{{j_zje|1}}</td></tr>"
            "</table><p>{{sum:j_zje|int}}</p><p>{{打印时间}}</p><p>[{{unknown}}]</p></body></html>");
    f.close();
    // The same Report picks up a file written after it was built.
    EXPECT_TRUE(r.hasTemplateFile());
    const QString html = r.renderHtml();
    EXPECT_TRUE(html.contains("自定义 维尔玛商贸 共3行"));
    // |1 gives one decimal (15.005 → 15.0), |int gives the whole part (124.005 → 124), and
    // {{count}} gives the row count, 3.
    EXPECT_TRUE(html.contains("<td>1.苹果</td><td>100.0</td>"));
    EXPECT_TRUE(html.contains("<td>3.梨</td><td>15.0</td>"));
    EXPECT_TRUE(html.contains("<p>124</p>"));
    EXPECT_TRUE(html.contains("<p>2026-03-15 10:30:45</p>"));  // the program's clock
    EXPECT_TRUE(html.contains("<p>[]</p>"));                   // an unknown name is empty
    EXPECT_FALSE(html.contains("采购入库单"));
}

TEST_F(Reports, VariableTextIsNeverReadAsLayout) {
    Report r = receipt();
    r.setVariable("comName", "<b>A&B</b> {{Note}}");
    const QString html = r.renderHtml();
    // Markup and braces in a value are both escaped, so the {{Note}} inside it is not expanded a
    // second time.
    EXPECT_TRUE(html.contains("单位名称：&lt;b&gt;A&amp;B&lt;/b&gt; &#123;&#123;Note&#125;&#125;")) << html.toStdString();
}

TEST_F(Reports, DeclaredListRendersTitlePeriodColumnsAndSums) {
    ListReport list;
    list.title = "采购审核单据清单";
    list.periodLine = "统计日期：2026-03-01 至 2026-03-15";
    list.serialColumn = true;
    list.recordCount = true;
    list.landscape = true;
    // The columns whose last element is true, j_sl and j_zje, are the ones totalled in the sum
    // row.
    list.columns = {{"g_name", "商品名称", 20},
                    {"j_sl", "数量", 8, GridFormat::Quantity, true},
                    {"j_zje", "总金额", 10, GridFormat::Money, true},
                    {"t_ph", "备注", 20}};
    list.footerLines = {"实付合计金额：{{sum:j_zje|money}}"};
    Report r;
    r.setList(list);
    r.setDataSet(lines);
    EXPECT_EQ(r.orientation(), QPageLayout::Landscape);
    const QString html = r.renderHtml();
    EXPECT_TRUE(html.contains("<h1>采购审核单据清单</h1>"));
    EXPECT_TRUE(html.contains("统计日期：2026-03-01 至 2026-03-15"));
    EXPECT_TRUE(html.contains("打印时间：2026-03-15 10:30:45"));
    // The sum row puts 合计 under the serial column, the record count under the first data column,
    // then the right-aligned totals.
    EXPECT_TRUE(html.contains("<td>合计</td><td>记录数：3</td><td class=\"num\" align=\"right\">17</td>"
                              "<td class=\"num\" align=\"right\">124.01</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("实付合计金额：124.01"));

    const QString pdf = home() + "/list.pdf";
    r.exportPdf(pdf);
    const QString text = pdfText(pdf);
    for (const char* want : {"采购审核单据清单", "打印时间：2026-03-15 10:30:45", "序号", "商品名称", "记录数：3", "124.01"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
    EXPECT_TRUE(pdfInfo(pdf).contains("842 x 595 pts (A4)")) << pdfInfo(pdf).toStdString();  // A4 landscape
}

TEST_F(Reports, LongListsRunOverPagesWithTheHeaderRepeated) {
    // 150 rows with j_zje = i are added, and the query is reopened so the dataset sees them.
    execSql("with recursive n(i) as (select 1 union all select i+1 from n where i<150) "
            "insert into t_lines (gl_djh,g_name,j_dj,j_sl,j_zje) select 'X','商品'||i,1,1,i from n");
    openQuery(lines, "select * from t_lines order by id");
    ListReport list;
    list.title = "明细";
    list.columns = {{"g_name", "商品名称"}, {"j_zje", "总金额", 0, GridFormat::Money, true}};
    Report r;
    r.setList(list);
    r.setDataSet(lines);
    const int pages = r.pageCount();
    EXPECT_GE(pages, 3);
    const QString pdf = home() + "/long.pdf";
    r.exportPdf(pdf);
    const QString text = pdfText(pdf);
    // Both %1 take the page count, so this is the last page's footer, e.g. 第3页/共3页.
    EXPECT_TRUE(text.contains(QString("第%1页/共%1页").arg(pages))) << text.toStdString();
    // Data rows read 商品1 to 商品150 and never hold the caption, so each occurrence is a repeated
    // header.
    EXPECT_EQ(text.count("商品名称"), pages);  // the caption row on every page
    EXPECT_TRUE(text.contains("商品150"));
    // 1 + ... + 150 = 11325; adding 124.005 gives 11449.005, rounded as in the receipt.
    EXPECT_TRUE(text.contains(QString::fromUtf8("11449.01")));  // 100+9+15.005 + (1+...+150)
}

TEST_F(Reports, ExcelAndImageExports) {
    Report r = receipt();
    const QString xlsx = home() + "/cgjh.xlsx";
    r.exportXlsx(xlsx);
    const WorkbookData wb = readXlsxFile(xlsx);
    ASSERT_EQ(wb.sheets.size(), 1);
    const auto& rows = wb.sheets[0].rows;
    QStringList flat;
    for (const QStringList& row : rows) flat << row.join('|');
    EXPECT_TRUE(flat.contains("采购入库单"));
    EXPECT_TRUE(flat.contains("序号|商品名称|单价|数量|总金额|备注"));
    EXPECT_TRUE(flat.contains("1|苹果|12.5|8|100|红富士")) << flat.join('\n').toStdString();  // numbers as numbers
    EXPECT_TRUE(flat.contains("合计|||17|124.01|按时送货"));

    // Pages are written as <base>_<page><suffix>, with the suffix choosing the format. A4 at 100
    // dpi is 210 / 25.4 × 100 ≈ 827 by 297 / 25.4 × 100 ≈ 1169 pixels.
    const QStringList images = r.exportImages(home() + "/cgjh.png", 100);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0], home() + "/cgjh_1.png");
    QImage img(images[0]);
    ASSERT_FALSE(img.isNull());
    EXPECT_NEAR(img.width(), 827, 2);  // A4 at 100 dpi
    EXPECT_NEAR(img.height(), 1169, 2);
    // Something was drawn: not every pixel is white.
    bool ink = false;
    // Every third pixel in each direction is sampled, stopping at the first non-white one.
    for (int y = 0; y < img.height() && !ink; y += 3)
        for (int x = 0; x < img.width() && !ink; x += 3) ink = img.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(ink);
    const QStringList jpg = r.exportImages(home() + "/cgjh.jpg", 72);
    EXPECT_TRUE(jpg.value(0).endsWith("cgjh_1.jpg"));
    EXPECT_FALSE(QImage(jpg.value(0)).isNull());
}

TEST_F(Reports, PreviewAndPrintGoThroughTheHook) {
    QStringList seen;
    setReportOutputHook([&](const Report& r, bool printing) {
        seen << QString("%1:%2").arg(printing ? "print" : "preview", r.renderHtml().contains("苹果") ? "ok" : "empty");
        // Returning printing makes print() report true, as checked below.
        return printing;
    });
    Report r = receipt();
    r.preview();
    EXPECT_TRUE(r.print());
    EXPECT_EQ(seen, (QStringList{"preview:ok", "print:ok"}));
}

}  // namespace
