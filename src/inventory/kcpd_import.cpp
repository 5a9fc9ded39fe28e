/*
 * A two-step dialog in a stacked widget fills a new stock-take from a workbook. In step 1 the
 * operator picks a file; readWorkbook opens its first sheet through the XLSConn connection, checks
 * each non-blank row and writes it, with a status code and note, into the jxc_tempspxf basket
 * tagged with the current operator, all in one transaction, then enables Next. Step 2 shows that
 * basket through Q_JhImport with a status symbol. Import copies only the status-0 rows into
 * jxc_kcpdsp under targetNumber and clears the basket in the same transaction. m_rows and
 * m_failures are set by the read and reported by the import; FormActivate and Back reset them.
 */
#include "inventory/kcpd_import.h"
#include "core/keytable.h"

#include "core/xlsformulas.h"
#include "core/importtemplate.h"
#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/workbook.h"
#include "security/rights.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The three symbols stand for the basket status codes 0, 1 and 2 in btnNext3Click's CASE; this
// import only ever writes 0 or 2, so the warning symbol appears only in the legend.
const QString kOk = QStringLiteral("✔");
const QString kWarn = QStringLiteral("▲");
const QString kBad = QStringLiteral("✖");

// Makes a label owned by parent; a null style leaves the label's default look.
QLabel* line(QWidget* parent, const QString& text, const char* style = nullptr) {
    auto* l = new QLabel(text, parent);
    if (style) l->setStyleSheet(QString::fromLatin1(style));
    return l;
}

}  // namespace

TF_Kcpd_Import::TF_Kcpd_Import(QWidget* parent) : KeyedDialog(parent) {
    keyTable(this)
        ->on(Qt::Key_F2, QStringLiteral("打开文件"), [this] { btnOpenClick(); })
        .on(Qt::Key_N, QStringLiteral("下一步（第一步时）"), [this] {
            // N and P act only on their own step, so pressing one on the other page does nothing.
            if (steps->currentIndex() == 0) btnNext3Click();
        })
        .on(Qt::Key_P, QStringLiteral("上一步（第二步时）"), [this] {
            if (steps->currentIndex() == 1) btnPrev4Click();
        });

    // F5 is bound on both steps; btnImportClick itself refuses to run outside step 2.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("导入"), [this] { btnImportClick(); });
    setObjectName(QStringLiteral("F_Kcpd_Import"));
    setWindowTitle(QStringLiteral("盘点数据导入"));
    auto* main = new QVBoxLayout(this);
    steps = new QStackedWidget(this);
    main->addWidget(steps);

    // Step 1.
    auto* s1 = new QWidget(steps);
    s1->setObjectName(QStringLiteral("RzPanel3"));
    auto* l1 = new QVBoxLayout(s1);
    l1->addWidget(line(s1, QStringLiteral("第一步：准备导入数据"), "font-size: 14pt; font-weight: bold;"));
    l1->addWidget(line(s1, QStringLiteral("操作说明：")));
    auto* row = new QHBoxLayout;
    row->addWidget(line(s1, QStringLiteral("1、编辑处理您要导入的Excel文件。格式必须和")));
    urlExcel = new QLabel(QStringLiteral("<a href=\"#\">软件提供的Excel模板</a>"), s1);
    urlExcel->setObjectName(QStringLiteral("urlExcel"));
    row->addWidget(urlExcel);
    row->addWidget(line(s1, QStringLiteral("中的数据格式一致。")));
    row->addStretch();
    l1->addLayout(row);
    l1->addWidget(line(s1, QStringLiteral("否则，会导致导入操作失败。")));
    l1->addWidget(line(s1, QStringLiteral("注：只能导入商品编号准确的信息"), "color: #d00000;"));
    l1->addWidget(line(s1, QStringLiteral("Excel文件的第一列为盘点数量，第二列为商品编号，第一行为标题。")));
    l1->addStretch();
    auto* b1 = new QHBoxLayout;
    b1->addStretch();
    btnOpen = namedButton(s1, QStringLiteral("btnOpen"), QStringLiteral("打开文件(F2)"), QStyle::SP_DialogOpenButton);
    btnNext3 = namedButton(s1, QStringLiteral("btnNext3"), QStringLiteral("下一步(&N)"), QStyle::SP_ArrowForward);
    btnExit3 = namedButton(s1, QStringLiteral("btnExit3"), QStringLiteral("取消(Esc)"), QStyle::SP_DialogCancelButton);
    for (QPushButton* b : {btnOpen, btnNext3, btnExit3}) b1->addWidget(b);
    l1->addLayout(b1);
    steps->addWidget(s1);

    // Step 2.
    auto* s2 = new QWidget(steps);
    s2->setObjectName(QStringLiteral("RzPanel4"));
    auto* l2 = new QVBoxLayout(s2);
    l2->addWidget(line(s2, QStringLiteral("选择要导入的 数据"), "font-size: 14pt; font-weight: bold;"));
    auto* legend = new QHBoxLayout;
    legend->addWidget(line(s2, QStringLiteral("符号：")));
    legend->addWidget(line(s2, kOk + QStringLiteral(" 表示数据正确"), "color: #108010;"));
    legend->addWidget(line(s2, kWarn + QStringLiteral(" 表示数据存在问题，但可导入"), "color: #b07000;"));
    legend->addWidget(line(s2, kBad + QStringLiteral(" 表示不可导入"), "color: #d00000;"));
    legend->addWidget(line(s2, QStringLiteral("“提示信息”列有详细说明")));
    legend->addStretch();
    l2->addLayout(legend);
    cxGrid4View = new DataGrid(s2);
    cxGrid4View->setObjectName(QStringLiteral("cxGrid4View"));
    cxGrid4View->setQuickFilterVisible(false);
    // The grid shows Q_JhImport, which stays empty until btnNext3Click opens it on the basket.
    cxGrid4View->setQuery(F_DataModule->query(QStringLiteral("Q_JhImport")));
    cxGrid4View->setColumns({
        GridColumn(QStringLiteral("zt"), QString(), GridFormat::Text, 28),
        GridColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), GridFormat::Text, 90),
        GridColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), GridFormat::Text, 130),
        GridColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), GridFormat::Text, 44),
        GridColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), GridFormat::Text, 80),
        GridColumn(QStringLiteral("ts_dj"), QStringLiteral("单价"), GridFormat::Money, 64),
        GridColumn(QStringLiteral("ts_sl"), QStringLiteral("数量"), GridFormat::Quantity, 64),
        GridColumn(QStringLiteral("ts_note"), QStringLiteral("提示信息"), GridFormat::Text, 160),
    });
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_JhImport"));
    // Rows whose status in ghs_sn is "2" are drawn red; the lambda reads the same query the grid
    // shows.
    cxGrid4View->setCxStyleRed([q](int r) { return q->valueAt(r, QStringLiteral("ghs_sn")).toString() == QLatin1String("2"); });
    l2->addWidget(cxGrid4View, 1);
    auto* b2 = new QHBoxLayout;
    b2->addStretch();
    btnPrev4 = namedButton(s2, QStringLiteral("btnPrev4"), QStringLiteral("上一步(&P)"), QStyle::SP_ArrowBack);
    btnImport = namedButton(s2, QStringLiteral("btnImport"), QStringLiteral("导入(F5)"), QStyle::SP_DialogApplyButton);
    btnExit4 = namedButton(s2, QStringLiteral("btnExit4"), QStringLiteral("取消(Esc)"), QStyle::SP_DialogCancelButton);
    for (QPushButton* b : {btnPrev4, btnImport, btnExit4}) b2->addWidget(b);
    l2->addLayout(b2);
    steps->addWidget(s2);

    connect(btnOpen, &QPushButton::clicked, this, [this] { guarded([this] { btnOpenClick(); }); });
    connect(btnNext3, &QPushButton::clicked, this, [this] { guarded([this] { btnNext3Click(); }); });
    connect(btnPrev4, &QPushButton::clicked, this, [this] { guarded([this] { btnPrev4Click(); }); });
    connect(btnImport, &QPushButton::clicked, this, [this] { guarded([this] { btnImportClick(); }); });
    connect(btnExit3, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnExit4, &QPushButton::clicked, this, &QDialog::reject);
    connect(urlExcel, &QLabel::linkActivated, this, &TF_Kcpd_Import::urlExcelClick);
    resize(679, 350);
}

// Returning to step 1 disables Next again, so a workbook must be read before step 2 can be
// reached.
void TF_Kcpd_Import::FormActivate() {
    m_rows = m_failures = 0;
    steps->setCurrentIndex(0);
    btnNext3->setEnabled(false);
}

void TF_Kcpd_Import::btnOpenClick() {
    const QString path = chooseOpenFile(QStringLiteral("打开文件"), QString(),
                                        QStringLiteral("Excel文件 (*.xls *.xlsx)"));
    // Cancelling the file chooser leaves the basket and counters as they were.
    if (path.isEmpty()) return;
    readWorkbook(path);
}

bool TF_Kcpd_Import::readWorkbook(const QString& path) {
    QString sheet;
    try {
        // A file without sheets is turned into a DbError so it gets the same refusal as a failed
        // open; either failure returns false before the basket is touched.
        const QStringList sheets = workbookSheetNames(path);
        if (sheets.isEmpty()) throw DbError(QStringLiteral("no sheet"));
        sheet = sheets.first();
        connectXls(path);
    } catch (const DbError& e) {
        msgInfo(workbookRefusal(e.message(), QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！")));
        return false;
    } catch (const std::exception&) {
        msgInfo(QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！"));
        return false;
    }
    DataQuery* ex = F_DataModule->query(QStringLiteral("Q_Excel"));
    ex->setConnectionName(QStringLiteral("XLSConn"));
    // Double quotes in the sheet name are doubled and "$" is appended: a sheet named Sheet1 is
    // read as select * from "Sheet1$".
    ex->setSql(QStringLiteral("select * from \"%1$\"").arg(QString(sheet).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
    ex->open();

    // The counters start from zero on every read, so reading a second file reports only that
    // file's rows.
    const int sheetRows = ex->recordCount();
    m_rows = 0;
    m_failures = 0;
    {
        // Clearing the basket, the lookups and every insert run in one transaction committed after
        // the last row.
        DbTransaction tx;
        clearTempSpxf();
        // Goods already in the stock-take, then those earlier in the sheet, are not counted twice.
        QSet<QString> seen;
        DataQuery have(QStringLiteral("ADOConn"));
        have.setSql(QStringLiteral("select g_sn from jxc_kcpdsp where gl_djh=:n"));
        have.setParams({{QStringLiteral("n"), targetNumber}});
        have.open();
        // Goods already on the target stock-take are marked as seen, so the sheet cannot add them
        // a second time.
        for (have.first(); !have.eof(); have.next()) seen.insert(have.asString(QStringLiteral("g_sn")));
        const QStringList captions = ex->fieldNames();
        const int cols = captions.size();
        for (int r = 0; r < sheetRows; ++r) {
            QStringList cells;
            for (int c = 0; c < cols; ++c) {
                const QVariant v = ex->valueAt(r, c);
                // Null cells become empty, doubles go through numText and other values are trimmed
                // text, so the checks below see one string per column.
                cells << (v.isNull() ? QString() : v.typeId() == QMetaType::Double ? numText(v.toDouble()) : v.toString().trimmed());
            }
            // r counts data rows from 0 and row 1 of the sheet is the title, so r + 2 is the sheet
            // row: r = 0 is row 2.
            const QString unreadable = takeUnreadableCells(cells, captions, r + 2);
            const auto cell = [&](int c) { return cells.value(c); };
            // A blank row is no row, as in every other import.
            if (cells.join(QString()).isEmpty()) continue;
            ++m_rows;
            const QString qText = cell(0);
            const QString code = cell(1);
            // Each check overwrites the ones before it, so only the last failure's note is kept:
            // an empty count with an unknown code ends with the code's note, and an unreadable
            // cell's note wins over both.
            QString status = QStringLiteral("0"), note = QStringLiteral("可顺利导入");
            bool numeric = false;
            // Text such as "abc" leaves numeric false and qty 0, so it is refused as badly
            // formatted rather than taken as a zero count.
            const double qty = qText.toDouble(&numeric);
            if (qText.isEmpty()) {
                status = QStringLiteral("2");
                note = QStringLiteral("数量不能为空");
            } else if (!numeric) {
                status = QStringLiteral("2");
                note = QStringLiteral("数量格式不正确");
            } else if (qty < 0) {
                status = QStringLiteral("2");
                note = QStringLiteral("数量不能为负数");
            }
            DataQuery g(QStringLiteral("ADOConn"));
            g.setSql(QStringLiteral("select g_sn,g_sj,g_kc from jxc_goods where g_sn=:g"));
            g.setParams({{QStringLiteral("g"), code}});
            g.open();
            // The duplicate check runs only for goods that exist, so an unknown code is always
            // reported as unknown.
            if (g.isEmpty()) {
                status = QStringLiteral("2");
                note = QStringLiteral("商品编号不正确");
            } else if (seen.contains(code)) {
                status = QStringLiteral("2");
                note = QStringLiteral("该商品已加入，不能重复导入");
            }
            if (!unreadable.isEmpty()) {  // the row was not read as the sheet shows it
                status = QStringLiteral("2");
                note = unreadable;
            }
            // Only accepted codes join seen: if code A first fails with count -1 and comes again
            // with count 3, the second row is accepted, but a second valid A after that is
            // refused.
            if (status == QLatin1String("0")) seen.insert(code);
            // Every row not at status 0 counts as a failure, whatever its reason.
            if (status != QLatin1String("0")) ++m_failures;
            // The basket's columns are reused: ts_dj holds the goods' g_sj for the price column,
            // ts_zje holds the book stock g_kc read now, ts_sl the count rounded by roundStored
            // (null when not numeric) and ghs_sn the status.
            execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,ghs_sn,a_name) "
                                   "values (:sn,:dj,:sl,:zje,1,:note,:st,:a)"),
                    {{QStringLiteral("sn"), code},
                     {QStringLiteral("dj"), g.isEmpty() ? 0.0 : g.asFloat(QStringLiteral("g_sj"))},
                     {QStringLiteral("sl"), numeric ? QVariant(roundStored(qty)) : QVariant()},
                     {QStringLiteral("zje"), g.isEmpty() ? 0.0 : g.asFloat(QStringLiteral("g_kc"))},
                     {QStringLiteral("note"), note},
                     {QStringLiteral("st"), status},
                     {QStringLiteral("a"), G.CurrentAdmin}});
        }
        tx.commit();
    }
    // The workbook is closed only after the transaction has committed.
    closeXls();
    btnNext3->setEnabled(true);
    return true;
}

void TF_Kcpd_Import::btnNext3Click() {
    // Guards the N key, which reaches here even while the button is disabled.
    if (!btnNext3->isEnabled()) return;
    steps->setCurrentIndex(1);
    // Only the current operator's basket rows are shown, ordered by id, with the status code
    // turned into its symbol.
    openQuery(F_DataModule->query(QStringLiteral("Q_JhImport")),
              QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,case a.ghs_sn when '0' then '%1' "
                             "when '1' then '%2' else '%3' end as zt from jxc_tempspxf a left outer join jxc_goods b "
                             "on a.g_sn=b.g_sn where a.a_name=:a order by a.id")
                  .arg(kOk, kWarn, kBad),
              {{QStringLiteral("a"), G.CurrentAdmin}});
}

// Going back resets the counters and disables Next, so the file has to be read again before
// importing.
void TF_Kcpd_Import::btnPrev4Click() { FormActivate(); }

void TF_Kcpd_Import::btnImportClick() {
    // Counts go into the new stock-take: its entry (or audit) right, as its save asks.
    if (!requireRights({RightCheck{QStringLiteral("kcgl"), {1, 2}, QString()}})) return;
    // The right is checked before the step, so F5 on step 1 can still raise the refusal.
    if (steps->currentIndex() != 1) return;
    // A sheet whose data rows were all blank leaves m_rows at 0 and nothing is inserted.
    if (m_rows == 0) {
        msgInfo(QStringLiteral("模板中没有数据，不能进行导入操作！"));
        return;
    }
    {
        DbTransaction tx;
        // Only this operator's status-0 rows are copied; the count becomes pd_sl and the book
        // stock taken at read time becomes kc_sl.
        execSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) select :n,g_sn,ts_sl,ts_zje,"
                               "a_name from jxc_tempspxf where ghs_sn='0' and a_name=:a order by id"),
                {{QStringLiteral("n"), targetNumber}, {QStringLiteral("a"), G.CurrentAdmin}});
        // Clearing the basket in the same transaction means the copy and the clear either both
        // happen or neither does.
        clearTempSpxf();
        tx.commit();
    }
    // With 10 rows read and 3 failures the message reports 10 records, 7 imported and 3 failed.
    msgInfo(QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条")
                .arg(m_rows)
                .arg(m_rows - m_failures)
                .arg(m_failures));
    // The grid's query is closed and the counters zeroed before the dialog is accepted.
    F_DataModule->query(QStringLiteral("Q_JhImport"))->close();
    m_rows = m_failures = 0;
    accept();
}

void TF_Kcpd_Import::urlExcelClick() {
    // Opens the import template by its file name through the shared template helper.
    openImportTemplate(QStringLiteral("库存盘点模板.xls"));
}

