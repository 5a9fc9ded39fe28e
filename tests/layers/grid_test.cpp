#include "core/datagrid.h"
#include "core/xlsxread.h"
#include "layers_util.h"
#include "support/fixtures.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

namespace {

class Grid : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        G.cs_xsws = 2;
        G.cs_cbjs = 1;
        execSql("create table t_grid (id INTEGER PRIMARY KEY AUTOINCREMENT, g_sn TEXT, g_name TEXT, "
                "sl REAL, je REAL, note TEXT)");
        const QList<QVariantList> rows = {
            {"00012", "苹果", 2.0, 10.5, "红"},
            {"20000001", "香蕉", 3.25, 100.0, ""},
            {"20000002", "梨", -1.0, 1234.567, "退货"},
        };
        for (const auto& r : rows)
            execSql("insert into t_grid (g_sn,g_name,sl,je,note) values (:a,:b,:c,:d,:e)",
                    {{"a", r[0]}, {"b", r[1]}, {"c", r[2]}, {"d", r[3]}, {"e", r[4]}});
        q = new DataQuery("ADOConn", &owner);
        openQuery(q, "select * from t_grid order by id");
        grid = std::make_unique<DataGrid>();
        grid->setObjectName("cxGrid1");
        grid->setQuery(q);
        grid->setColumns({{"g_sn", "商品编号"},
                          {"g_name", "商品名称"},
                          {"sl", "数量", GridFormat::Quantity},
                          {"je", "总金额", GridFormat::Money},
                          {"note", "备注"}});
        grid->setSumColumns({"sl", "je"});
        grid->resize(800, 400);
    }
    void TearDown() override {
        grid.reset();
        AppFixture::TearDown();
    }
    QString cell(int shownRow, int column) {
        QAbstractItemModel* m = grid->view()->model();
        return m->data(m->index(shownRow, column)).toString();
    }

    QObject owner;
    DataQuery* q = nullptr;
    std::unique_ptr<DataGrid> grid;
};

TEST_F(Grid, ColumnsCaptionsFormatsAndFooter) {
    EXPECT_EQ(grid->visibleFields(), (QStringList{"g_sn", "g_name", "sl", "je", "note"}));  // id hidden
    EXPECT_TRUE(grid->isColumnHidden("id"));
    EXPECT_EQ(grid->captionOf("je"), "总金额");
    EXPECT_EQ(grid->view()->model()->headerData(q->fieldIndex("je"), Qt::Horizontal).toString(), "总金额");
    EXPECT_EQ(grid->displayText(2, "je"), "1234.57");
    EXPECT_EQ(grid->displayText(1, "sl"), "3.3");  // half away from zero on the shown decimals
    EXPECT_EQ(grid->displayText(0, "g_sn"), "00012");
    EXPECT_EQ(grid->recordCountText(), "记录数：3");
    EXPECT_DOUBLE_EQ(grid->columnSum("je"), 1345.067);
    EXPECT_EQ(grid->footerText("je"), "￥1,345.07");  // a money sum reads as money
    EXPECT_EQ(grid->footerText("sl"), "4.3");
    EXPECT_EQ(grid->footerText("g_name"), "");

    // The settings' decimals apply when they change.
    G.cs_xsws = 3;
    EXPECT_EQ(grid->displayText(2, "je"), "1234.567");

    // Column order on screen follows setColumns, hiding works by field name.
    grid->setColumnHidden("note", true);
    EXPECT_EQ(grid->visibleFields(), (QStringList{"g_sn", "g_name", "sl", "je"}));

    // Reopening the query recomputes the footer once.
    execSql("insert into t_grid (g_sn,g_name,sl,je) values ('9','桃',1,1)");
    openQuery(q, "select * from t_grid order by id");
    EXPECT_EQ(grid->recordCountText(), "记录数：4");
    EXPECT_DOUBLE_EQ(grid->columnSum("je"), 1346.067);
    EXPECT_EQ(grid->visibleFields(), (QStringList{"g_sn", "g_name", "sl", "je"}));
}

TEST_F(Grid, QuickFilterNarrowsRowsAndFooter) {
    struct Case {
        QString text;
        int rows;
        double sum;
    };
    const QList<Case> cases = {
        {"苹", 1, 10.5},          // Chinese text
        {"2000000", 2, 1334.567}, // part of a code
        {"1234.57", 1, 1234.567}, // the number as shown, not as stored
        {"退货", 1, 1234.567},
        {"nothing", 0, 0},
        {"", 3, 1345.067},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        grid->setFilterText(c.text);
        EXPECT_EQ(grid->shownRecordCount(), c.rows);
        EXPECT_EQ(grid->recordCountText(), QString("记录数：%1").arg(c.rows));
        EXPECT_NEAR(grid->columnSum("je"), c.sum, 1e-9);
        EXPECT_EQ(grid->filterEdit()->text(), c.text);
    }
    // Hidden columns are not searched.
    grid->setColumnHidden("note", true);
    grid->setFilterText("退货");
    EXPECT_EQ(grid->shownRecordCount(), 0);
    grid->setColumnHidden("note", false);
    grid->setFilterText("退货");
    EXPECT_EQ(grid->shownRecordCount(), 1);
    EXPECT_EQ(grid->queryRowAt(0), 2);

    // Typing in the filter box filters after a short pause.
    grid->filterEdit()->setText("香");
    EXPECT_EQ(grid->filterText(), "退货");  // not yet
    QTRY_COMPARE(grid->filterText(), QString("香"));
    EXPECT_EQ(grid->shownRecordCount(), 1);
    EXPECT_EQ(grid->queryRowAt(0), 1);
}

TEST_F(Grid, SortingKeepsRowsAddressedAsQueryRows) {
    grid->sortBy("je", Qt::DescendingOrder);
    EXPECT_EQ(grid->shownQueryRows(), (QVector<int>{2, 1, 0}));
    EXPECT_EQ(cell(0, q->fieldIndex("je")), "1234.57");
    grid->sortBy("sl", Qt::AscendingOrder);  // numbers sort as numbers: -1 < 2 < 3.25
    EXPECT_EQ(grid->shownQueryRows(), (QVector<int>{2, 0, 1}));
    // Opening the query again keeps the sort the operator chose.
    execSql("insert into t_grid (g_sn,g_name,sl,je) values ('9','桃',0,1)");
    openQuery(q, "select * from t_grid order by id");
    EXPECT_EQ(grid->shownQueryRows(), (QVector<int>{2, 3, 0, 1}));
    execSql("delete from t_grid where g_sn='9'");
    openQuery(q, "select * from t_grid order by id");
    // The quick filter keeps the sort too.
    grid->setFilterText("2000000");
    EXPECT_EQ(grid->shownQueryRows(), (QVector<int>{2, 1}));
    grid->setFilterText("");

    // Clicking a header sorts too.
    QHeaderView* h = grid->view()->horizontalHeader();
    grid->show();
    const int section = q->fieldIndex("g_name");
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(section) + 5, 5));
    EXPECT_EQ(h->sortIndicatorSection(), section);

    ASSERT_TRUE(grid->selectRow(1));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentValue("g_name").toString(), "香蕉");
    EXPECT_EQ(q->recNo(), 1);  // the query's cursor follows the grid
    EXPECT_EQ(q->asString("g_sn"), "20000001");
    EXPECT_FALSE(grid->selectRow(7));
    grid->setFilterText("香");
    EXPECT_EQ(grid->currentRow(), 1);  // the current row stays while it passes the filter
    grid->setFilterText("苹");
    EXPECT_EQ(grid->currentRow(), -1);
    EXPECT_FALSE(grid->selectRow(1));  // filtered out
}

TEST_F(Grid, RedRowsFollowThePredicate) {
    grid->setCxStyleRed([this](int row) { return q->valueAt(row, "sl").toDouble() < 0; });
    grid->sortBy("je", Qt::DescendingOrder);  // the red row moves to the top
    QAbstractItemModel* m = grid->view()->model();
    EXPECT_EQ(m->data(m->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m->data(m->index(1, 1), Qt::ForegroundRole).isValid());
    EXPECT_TRUE(grid->isRowRed(2));
    EXPECT_FALSE(grid->isRowRed(0));
}

TEST_F(Grid, CopyCellAndRowWithTheKeyboard) {
    grid->show();
    grid->selectRow(2);
    grid->view()->setCurrentIndex(grid->view()->model()->index(0, q->fieldIndex("g_name")));
    grid->view()->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(grid->view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "苹果");
    QTest::keyClick(grid->view(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "00012\t苹果\t2.0\t10.50\t红");
}

TEST_F(Grid, ExportWritesShownRowsWithNumbersAsNumbers) {
    grid->setFilterText("2000000");
    grid->sortBy("je", Qt::AscendingOrder);
    const QString path = home() + "/grid.xlsx";
    grid->exportXlsx(path);
    const WorkbookData wb = readXlsxFile(path);
    ASSERT_EQ(wb.sheets.size(), 1);
    const auto& rows = wb.sheets[0].rows;
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{"商品编号", "商品名称", "数量", "总金额", "备注"}));
    EXPECT_EQ(rows[1].mid(0, 4), (QStringList{"20000001", "香蕉", "3.25", "100"}));  // full values, not rounded
    EXPECT_EQ(rows[2], (QStringList{"20000002", "梨", "-1", "1234.567", "退货"}));

    // The button asks for the file and tells the operator.
    msgs.fileAnswers.enqueue(home() + "/按钮导出");
    grid->findChild<QPushButton*>("btnGridExport")->click();
    EXPECT_TRUE(QFileInfo(home() + "/按钮导出.xlsx").isFile());
    EXPECT_EQ(msgs.lastText(), "导出完成：" + QDir::toNativeSeparators(home() + "/按钮导出.xlsx"));
    // A typed ".xls" becomes ".xlsx", and the operator is told.
    msgs.fileAnswers.enqueue(home() + "/报价.xls");
    grid->exportToExcel();
    EXPECT_TRUE(QFileInfo(home() + "/报价.xlsx").isFile());
    EXPECT_FALSE(QFileInfo::exists(home() + "/报价.xls.xlsx"));
    EXPECT_FALSE(QFileInfo::exists(home() + "/报价.xls"));
    EXPECT_EQ(msgs.lastText(), "导出完成：" + QDir::toNativeSeparators(home() + "/报价.xlsx") +
                                   "\r\n\r\n只能导出为Excel 2007及以上的工作簿(.xlsx)，文件名已改为.xlsx。");
    // A folder that does not exist: a message, no file, the program goes on.
    msgs.fileAnswers.enqueue(home() + "/no/such/dir/x.xlsx");
    grid->exportToExcel();
    EXPECT_TRUE(msgs.lastText().startsWith("无法写入文件：")) << msgs.lastText().toStdString();
}

// Dates leave as date cells: the day number (2026-03-15 is day 46096 counted from 1899-12-30) under a
// yyyy-mm-dd format, so a spreadsheet sorts and filters them as dates; a date and time keeps its time.
// A text that only starts like a date stays text.
TEST_F(Grid, ExportWritesDatesAsDateCells) {
    execSql("create table t_dates (id INTEGER PRIMARY KEY, rq TEXT, djh TEXT, note TEXT)");
    execSql("insert into t_dates values (1,'2026-03-15','CG26031510001','2026-03-15 发货'), (2,'2026-03-15 08:30:00','',''),"
            " (3,'2026-02-30','','')");
    DataQuery dq("ADOConn");
    openQuery(&dq, "select * from t_dates order by id");
    DataGrid g;
    g.setQuery(&dq);
    g.setColumns({{"rq", "开单日期", GridFormat::Text}, {"djh", "单据号", GridFormat::Text}, {"note", "备注"}});
    const QString path = home() + "/dates.xlsx";
    g.exportXlsx(path);

    const QByteArray sheet = zipPart(path, "xl/worksheets/sheet1.xml");
    const QByteArray styles = zipPart(path, "xl/styles.xml");
    ASSERT_FALSE(sheet.isEmpty());
    // A cell's style index and number, or its text type, by reference.
    const auto cellXml = [&](const char* ref) {
        const QRegularExpression re(QStringLiteral(R"re(<c r="%1"[^>]*>.*?</c>)re").arg(QLatin1String(ref)));
        return re.match(QString::fromUtf8(sheet)).captured(0);
    };
    // The number format of a style index, through cellXfs and numFmts.
    const auto formatOf = [&](const QString& c) {
        const int s = QRegularExpression(QStringLiteral(R"re(s="(\d+)")re")).match(c).captured(1).toInt();
        const QString xml = QString::fromUtf8(styles);
        const QString xfs = xml.mid(xml.indexOf("<cellXfs"));
        const QRegularExpression xf(QStringLiteral(R"re(<xf [^>]*numFmtId="(\d+)")re"));
        auto it = xf.globalMatch(xfs);
        for (int i = 0; i < s && it.hasNext(); ++i) it.next();
        const QString id = it.hasNext() ? it.next().captured(1) : QString();
        return QRegularExpression(QStringLiteral(R"re(<numFmt numFmtId="%1" formatCode="([^"]*)")re").arg(id)).match(xml).captured(1);
    };
    const QString day = cellXml("A2"), dayTime = cellXml("A3");
    EXPECT_TRUE(day.contains("<v>46096</v>")) << day.toStdString();
    EXPECT_FALSE(day.contains("t=\"")) << day.toStdString();  // a number, not a (shared or inline) text
    EXPECT_EQ(formatOf(day), "yyyy-mm-dd");
    EXPECT_TRUE(dayTime.contains("<v>46096.354166666")) << dayTime.toStdString();  // 08:30 is 0.3541666 of a day
    EXPECT_EQ(formatOf(dayTime), "yyyy-mm-dd hh:mm:ss");
    for (const char* text : {"A4", "B2", "C2"}) EXPECT_TRUE(cellXml(text).contains("t=\"")) << text;  // no such day; not dates

    // The workbook reads back as the grid showed it.
    const WorkbookData wb = readXlsxFile(path);
    ASSERT_EQ(wb.sheets.size(), 1);
    EXPECT_EQ(wb.sheets[0].rows.value(1), (QStringList{"2026-03-15", "CG26031510001", "2026-03-15 发货"}));
    EXPECT_EQ(wb.sheets[0].rows.value(2).value(0), "2026-03-15 08:30:00");
}

TEST_F(Grid, LargeListsAreNotCopied) {
    execSql("create table t_big (id INTEGER PRIMARY KEY, v REAL)");
    execSql("with recursive n(i) as (select 1 union all select i+1 from n where i<20000) "
            "insert into t_big (id, v) select i, i*0.5 from n");
    DataQuery big("ADOConn");
    openQuery(&big, "select * from t_big");
    DataGrid g;
    g.setQuery(&big);
    g.setSumColumns({"v"});
    EXPECT_EQ(g.shownRecordCount(), 20000);
    EXPECT_DOUBLE_EQ(g.columnSum("v"), 0.5 * 20000 * 20001 / 2);
    // The grid reads the query's own rows: a change in the query shows at once.
    big.setValueAt(0, 1, 99.0);
    EXPECT_EQ(g.view()->model()->data(g.view()->model()->index(0, 1)).toString(), "99");
}


// A column is as wide as its caption or its widest formatted value, whichever is wider, also when the
// window asked for less; the last column is not cut by the grid's edge.
TEST_F(Grid, ColumnsShowTheirCaptionAndContent) {
    execSql("update t_grid set sl=5000.5 where g_sn='00012'");
    grid->setColumnWidth("sl", 20);  // a window's guess that is too narrow
    q->open();
    grid->show();
    QCoreApplication::processEvents();
    QTableView* v = grid->view();
    const QFontMetrics fm(v->font());
    auto width = [&](const char* field) {
        for (int c = 0; c < v->model()->columnCount(); ++c)
            if (v->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == field) return v->columnWidth(c);
        return -1;
    };
    EXPECT_GT(width("sl"), fm.horizontalAdvance(QStringLiteral("5000.5")));
    EXPECT_GT(width("je"), fm.horizontalAdvance(grid->displayText(2, "je")));
    EXPECT_GT(width("g_sn"), fm.horizontalAdvance(QStringLiteral("20000001")));
    EXPECT_GT(width("g_name"), QFontMetrics(v->horizontalHeader()->font()).horizontalAdvance(QStringLiteral("商品名称")));
    // The last visible column ends inside the view (the grid is wide enough for all of them).
    QHeaderView* h = v->horizontalHeader();
    const int last = h->logicalIndex(h->count() - 1 - [&] {
        int hiddenAtEnd = 0;
        for (int i = h->count() - 1; i >= 0 && h->isSectionHidden(h->logicalIndex(i)); --i) ++hiddenAtEnd;
        return hiddenAtEnd;
    }());
    EXPECT_LE(h->sectionViewportPosition(last) + h->sectionSize(last), v->viewport()->width());
}

}  // namespace
