/*
 * Imports goods lines from the first sheet of an Excel workbook in two steps. Step one reads the
 * sheet through the XLSConn connection and matches each non-blank row's code against jxc_goods. It
 * runs the shape's checks and writes every row into the operator's basket jxc_tempspxf inside one
 * transaction, each with a level of 0, 1 or 2 and a note. Step two shows that basket with a symbol
 * per level. The import then moves it into a document through the document engine, or elsewhere
 * through the shape's copySql, and empties the basket. m_rows links the steps: readWorkbook sets
 * it, goBack and a finished import clear it, and runImport refuses while it is 0.
 */
#include "documents/lineimport.h"
#include "core/keytable.h"

#include "core/xlsformulas.h"
#include "core/importtemplate.h"
#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/dialect.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/progress.h"
#include "core/prompts.h"
#include "core/sqlrun.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QString kNotExcel = QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！");
const QString kNoData = QStringLiteral("模板中没有数据，不能进行导入操作！");
const QString kCancelled = QStringLiteral("导入已取消，没有导入任何数据！");

// Accepts only text that converts to a finite double, so text such as "inf" or "nan" counts as not
// a number.
bool asNumber(const QString& text, double& v) {
    bool ok = false;
    v = text.toDouble(&ok);
    return ok && std::isfinite(v);
}

QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}
}  // namespace

LineImportDialog::LineImportDialog(const LineImportShape& shape, QWidget* parent) : KeyedDialog(parent), m_shape(shape) {
    // The binding reports false off the first page, so F2 acts only while the operator is choosing
    // a file.
    keyTable(this)->onWhen(Qt::Key_F2, QStringLiteral("打开文件（第一步时）"), [this] {
        if (pages->currentIndex() != 0) return false;
        btnOpen->click();
        return true;
    });

    // The import runs only from the second page; f5Pressed ignores the key elsewhere.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("导入"), [this] { f5Pressed(); });
    setObjectName(shape.objectName);
    setWindowTitle(shape.caption);
    resize(681, 350);
    auto* lay = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    lay->addWidget(pages);

    auto* p1 = new QWidget(pages);
    auto* l1 = new QVBoxLayout(p1);
    l1->addWidget(new QLabel(QStringLiteral("第一步：准备导入数据"), p1));
    l1->addWidget(new QLabel(QStringLiteral("操作说明："), p1));
    auto* link = wrapped(QStringLiteral("1、编辑处理您要导入的Excel文件。格式必须和<a href=\"t\">软件提供的Excel模板</a>中的数据格式一致。"
                                        "否则，会导致导入操作失败。"),
                         p1);
    link->setObjectName(QStringLiteral("urlExcel"));
    connect(link, &QLabel::linkActivated, this, [this] {
        openImportTemplate(m_shape.templateFile);
    });
    l1->addWidget(link);
    l1->addWidget(wrapped(QStringLiteral("2、点击“打开文件”按钮，浏览打开整理好的Excel数据文件，点击“下一步”按钮，进入下个操作步骤的面板。"), p1));
    l1->addWidget(wrapped(QStringLiteral("3、在该面板上，每行数据第一列的符号，将标示出哪些数据记录可以导入，哪些是有问题的。"
                                         "此时，用户可以点击“上一步”按钮，返回本面板重新编辑数据文件，或者点击“导入”按钮导入正确的数据记录。"),
                          p1));
    l1->addWidget(wrapped(QStringLiteral("4、导入操作完成。点击“完成”按钮，结束当前导入操作。"), p1));
    l1->addStretch();
    auto* b1 = new QHBoxLayout;
    b1->addStretch();
    btnOpen = namedButton(p1, QStringLiteral("btnOpen"), QStringLiteral("打开文件(F2)"));
    btnNext3 = namedButton(p1, QStringLiteral("btnNext3"), QStringLiteral("下一步(&N)"));
    btnExit3 = namedButton(p1, QStringLiteral("btnExit3"), QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {btnOpen, btnNext3, btnExit3}) b1->addWidget(b);
    l1->addLayout(b1);
    pages->addWidget(p1);

    auto* p2 = new QWidget(pages);
    auto* l2 = new QVBoxLayout(p2);
    l2->addWidget(new QLabel(shape.stepTwoTitle, p2));
    l2->addWidget(new QLabel(QStringLiteral("符号：  ✔ 表示数据正确    ! 表示数据存在问题，但可导入    ✖ 表示不可导入    “提示信息”列有详细说明"), p2));
    cxGrid4View = new DataGrid(p2);
    cxGrid4View->setObjectName(QStringLiteral("cxGrid4View"));
    cxGrid4View->setQuickFilterVisible(false);
    QList<GridColumn> cols{{QStringLiteral("zt"), QStringLiteral(" "), GridFormat::Text, 26},
                           {QStringLiteral("g_sn"), QStringLiteral("商品编号"), GridFormat::Text, 80},
                           {QStringLiteral("g_name"), QStringLiteral("商品名称"), GridFormat::Text, 110},
                           {QStringLiteral("dw_name"), QStringLiteral("单位"), GridFormat::Text, 50},
                           {QStringLiteral("gg_name"), QStringLiteral("规格型号"), GridFormat::Text, 70}};
    // The price column is shown only when the shape reads a price from the sheet (colPrice of 0 or
    // more).
    if (shape.colPrice >= 0) cols.append({QStringLiteral("ts_dj"), QStringLiteral("单价"), GridFormat::Money, 70});
    cols.append({QStringLiteral("ts_sl"), QStringLiteral("数量"), GridFormat::Quantity, 60});
    cols.append({QStringLiteral("ts_note"), QStringLiteral("提示信息"), GridFormat::Text, 140});
    cxGrid4View->setColumns(cols);
    l2->addWidget(cxGrid4View);
    auto* b2 = new QHBoxLayout;
    b2->addStretch();
    btnPrev4 = namedButton(p2, QStringLiteral("btnPrev4"), QStringLiteral("上一步(&P)"));
    btnImport = namedButton(p2, QStringLiteral("btnImport"), QStringLiteral("导入(F5)"));
    btnExit4 = namedButton(p2, QStringLiteral("btnExit4"), QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {btnPrev4, btnImport, btnExit4}) b2->addWidget(b);
    l2->addLayout(b2);
    pages->addWidget(p2);

    connect(btnOpen, &QPushButton::clicked, this, [this] {
        const QString path = chooseOpenFile(QStringLiteral("打开"), {}, QStringLiteral("Excel (*.xls *.xlsx)"));
        if (!path.isEmpty()) guarded([&] { readWorkbook(path); });
    });
    connect(btnNext3, &QPushButton::clicked, this, [this] { guarded([&] { goNext(); }); });
    connect(btnPrev4, &QPushButton::clicked, this, [this] { goBack(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { guarded([&] { runImport(); }); });
    connect(btnExit3, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnExit4, &QPushButton::clicked, this, &QDialog::reject);
}

void LineImportDialog::FormActivate() { goBack(); }

void LineImportDialog::goBack() {
    // Every visit of the first step starts a new read.
    m_rows = m_failures = 0;
    pages->setCurrentIndex(0);
    // Next stays disabled until readWorkbook completes a full read, so the second page never shows
    // a half-built basket.
    btnNext3->setEnabled(false);
}

void LineImportDialog::f5Pressed() {
    if (pages->currentIndex() == 1) guarded([&] { runImport(); });
}

bool LineImportDialog::readWorkbook(const QString& path) {
    m_rows = m_failures = 0;
    btnNext3->setEnabled(false);
    try {
        // A refused connection is reported through workbookRefusal, built from the error text and
        // kNotExcel.
        connectXls(path);
    } catch (const DbError& e) {
        msgInfo(workbookRefusal(e.message(), kNotExcel));
        return false;
    }
    // The first sheet, by position.
    QVector<QStringList> sheet;
    QStringList unreadable;  // per row: the formula cell it cannot read, named
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("XLSConn"));
        QSqlQuery names(db);
        if (names.exec(QStringLiteral("select name from sqlite_master where type='table' order by rowid")) && names.next()) {
            QSqlQuery q(db);
            // The sheet's table name is bracket-quoted with every ']' doubled, so a name
            // containing ']' still forms valid SQL.
            if (q.exec(QStringLiteral("select * from [%1]").arg(names.value(0).toString().replace(QLatin1Char(']'), QStringLiteral("]]"))))) {
                ok = true;
                const int n = q.record().count();
                QStringList captions;
                for (int c = 0; c < n; ++c) captions << q.record().fieldName(c);
                while (q.next()) {
                    QStringList r;
                    for (int c = 0; c < n; ++c) r << (q.isNull(c) ? QString() : q.value(c).toString().trimmed());
                    // The number passed counts the caption row as sheet row 1, so the first data
                    // row is reported as row 2.
                    unreadable << takeUnreadableCells(r, captions, int(sheet.size()) + 2);
                    sheet << r;
                }
            }
        }
    }
    closeXls();
    // A sheet with captions but no rows still counts as read: rows stays 0 and runImport later
    // refuses with kNoData.
    if (!ok) {
        msgInfo(kNotExcel);
        return false;
    }
    // A column index below 0 (a column the shape does not read) or past the row's end yields an
    // empty cell.
    const auto at = [](const QStringList& r, int c) { return c >= 0 && c < r.size() ? r.at(c) : QString(); };
    int rows = 0;
    // The basket is cleared and refilled in this one transaction, which is committed only after
    // every row was read. A cancelled read returns before the commit.
    DbTransaction tx;
    clearTempSpxf();
    m_failures = 0;
    QSet<QString> seen;
    ProgressRun progress(QStringLiteral("正在读取数据…"), sheet.size());
    for (int i = 0; i < sheet.size(); ++i) {
        const QStringList& cells = sheet.at(i);
        if (!progress.step()) break;
        // Blank rows are skipped without being counted, so they never reach m_rows or the final
        // total.
        if (cells.join(QString()).trimmed().isEmpty()) continue;  // a blank row is no row
        ++rows;
        const Row r{at(cells, m_shape.colCode), at(cells, m_shape.colName), at(cells, m_shape.colPrice),
                    at(cells, m_shape.colRate), at(cells, m_shape.colQty), unreadable.at(i)};
        // Codes match without case; the line carries the catalogue's code.
        QString catCode, catName;
        // An empty code and the balancing goods are never looked up, so they count as not found
        // and keep the typed code.
        if (!r.code.isEmpty() && r.code != kBalancingGoods) {
            DataQuery g(QStringLiteral("ADOConn"));
            g.setSql(QStringLiteral("select g_sn,g_name from jxc_goods where %1 and g_sn<>'00000000' limit 1")
                         .arg(equalNoCase(QStringLiteral("g_sn"), QStringLiteral(":c"))));
            g.setParams({{QStringLiteral("c"), r.code}});
            g.open();
            if (!g.isEmpty()) {
                catCode = g.asString(QStringLiteral("g_sn"));
                catName = g.asString(QStringLiteral("g_name"));
            }
        }
        checkAndStore(r, catCode, catName, seen);
    }
    if (progress.cancelled()) {
        msgInfo(kCancelled);
        m_failures = 0;
        return false;  // the basket as it was
    }
    tx.commit();
    m_rows = rows;
    btnNext3->setEnabled(true);
    return true;
}

void LineImportDialog::checkAndStore(const Row& r, const QString& catCode, const QString& catName, QSet<QString>& seen) {
    const QString target = m_shape.target ? m_shape.target() : QString();
    const bool found = !catCode.isEmpty();
    const QString code = found ? catCode : r.code;
    double qty = 0, price = 0, rate = 1;
    const bool qtyOk = asNumber(r.qty, qty);
    const bool priceOk = asNumber(r.price, price);
    // Without a rate column rate stays 1, so RateNotPositive can only fire for a typed rate of 0
    // or below.
    if (m_shape.colRate >= 0 && !asNumber(r.rate, rate)) rate = 1;  // empty or not a number: no discount
    int level = 0;
    QString note = QStringLiteral("可顺利导入");
    const auto finding = [&](bool hit, int lv, const QString& text) {
        if (!hit) return;
        level = lv;
        note = text;
    };
    // Checks run in the shape's order, and each hit overwrites level and note, so the last check
    // that hits decides the row. For example, a row with an unknown code and an empty quantity
    // reports whichever of GoodsMissing and QtyEmpty comes later.
    for (LineCheck c : m_shape.checks) {
        switch (c) {
        case LineCheck::NameMismatch:
            finding(found && catName != r.name, m_shape.nameMismatchLevel, QStringLiteral("商品名称和编号不一致"));
            break;
        case LineCheck::GoodsMissing: finding(!found, 2, QStringLiteral("商品不存在")); break;
        case LineCheck::QtyEmpty: finding(r.qty.isEmpty(), 2, QStringLiteral("数量不能为空")); break;
        case LineCheck::QtyNotNumber: finding(!r.qty.isEmpty() && !qtyOk, 2, QStringLiteral("数量必须为数字")); break;
        case LineCheck::QtyNotPositive: finding(qtyOk && qty <= 0, 2, QStringLiteral("数量不能为零或负数")); break;
        case LineCheck::PriceEmpty: finding(r.price.isEmpty(), 2, QStringLiteral("单价不能为空")); break;
        case LineCheck::PriceNotNumber: finding(!r.price.isEmpty() && !priceOk, 2, QStringLiteral("单价必须为数字")); break;
        case LineCheck::PriceNotPositive: finding(priceOk && price <= 0, 2, QStringLiteral("单价不能为零或负数")); break;
        case LineCheck::RateNotPositive: finding(rate <= 0, 2, QStringLiteral("打折率错误")); break;
        case LineCheck::SelfIngredient:
            finding(!code.isEmpty() && code.compare(target, Qt::CaseInsensitive) == 0, 2, QStringLiteral("配料不能是商品本身"));
            break;
        case LineCheck::OnTarget: {
            bool on = false;
            if (found) {
                // For a document kind the count comes from that kind's line table for the target
                // document. Otherwise onTargetSql is run with the same target and goods
                // parameters.
                const QString sql = m_shape.documentKind
                                        ? QStringLiteral("select count(*) from %1 where gl_djh=:target and g_sn=:g")
                                              .arg(docKind(*m_shape.documentKind).lineTable)
                                        : m_shape.onTargetSql;
                on = getSqlValue(sql, {{QStringLiteral("target"), target}, {QStringLiteral("g"), code}}).toInt() > 0;
            }
            finding(on, 2, m_shape.onTargetText);
            break;
        }
        // seen is filled only after the checks, so the first occurrence of a code passes and only
        // later ones are flagged. Codes are compared lower-cased, so "A01" repeats "a01".
        case LineCheck::Repeat: finding(seen.contains(code.toLower()), 2, m_shape.repeatText); break;
        }
    }
    finding(!r.unreadable.isEmpty(), 2, r.unreadable);  // before any other finding: the row was not read
    seen.insert(code.toLower());
    // A warning row (level 1) counts as a failure here as well as a refused one.
    if (level != 0) ++m_failures;
    // When the status column is ts_dzl, the level takes the rate's place there and ghs_sn stays
    // null. Otherwise the level goes into ghs_sn as text and ts_dzl keeps the rate.
    const bool levelInRate = m_shape.statusColumn == QLatin1String("ts_dzl");
    // The amount uses 0 for an unreadable price or quantity: price 12.5, quantity 4 and rate 0.9
    // store 45. An empty quantity is stored null, and a non-numeric one is stored as 0.
    execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,ghs_sn,a_name) values "
                           "(:sn,:dj,:sl,:zje,:dzl,:note,:ghssn,:aname)"),
            {{QStringLiteral("sn"), code},
             {QStringLiteral("dj"), priceOk ? roundStored(price) : 0.0},
             {QStringLiteral("sl"), qtyOk ? QVariant(roundStored(qty)) : (r.qty.isEmpty() ? QVariant() : QVariant(0.0))},
             {QStringLiteral("zje"), roundStored(rate * (qtyOk ? qty : 0) * (priceOk ? price : 0))},
             {QStringLiteral("dzl"), levelInRate ? double(level) : roundStored(rate)},
             {QStringLiteral("note"), note},
             {QStringLiteral("ghssn"), levelInRate ? QVariant() : QVariant(QString::number(level))},
             {QStringLiteral("aname"), G.CurrentAdmin}});
}

void LineImportDialog::goNext() {
    pages->setCurrentIndex(1);
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_JhImport"));
    // numberOf turns the status column into a number, since ghs_sn holds the level as text. A null
    // status falls to 2 and shows ✖.
    const QString s = numberOf(QStringLiteral("a.") + m_shape.statusColumn);
    openQuery(q,
              QStringLiteral("select a.*,case when coalesce(%1,2)=0 then '✔' when coalesce(%1,2)=1 then '!' else '✖' end as zt,"
                             "b.g_name,dw_name,gg_name,color_name from jxc_tempspxf a left outer join jxc_goods b on a.g_sn=b.g_sn "
                             "where a.a_name=:op order by a.id")
                  .arg(s),
              {{QStringLiteral("op"), G.CurrentAdmin}});
    cxGrid4View->setQuery(q);
}

void LineImportDialog::runImport() {
    // Without a mayImport hook nothing is imported. The hook is expected to show its own refusal,
    // since none is shown here.
    if (!m_shape.mayImport || !m_shape.mayImport()) return;
    if (m_rows == 0) {
        msgInfo(kNoData);
        return;
    }
    const QString target = m_shape.target ? m_shape.target() : QString();
    int added = 0;
    {
        DbTransaction tx;
        if (m_shape.documentKind) {
            // Only the operator's importable rows move; the engine skips goods the document has.
            execSql(QStringLiteral("delete from jxc_tempspxf where a_name=:op and coalesce(%1,2)<>0").arg(numberOf(m_shape.statusColumn)),
                    {{QStringLiteral("op"), G.CurrentAdmin}});
            // added receives the number of lines the engine actually wrote, which can be fewer
            // than the rows left in the basket.
            const DocResult r = moveBasketToDocument(*m_shape.documentKind, target, &added);
            // Returning here skips the commit, so neither the deletion nor any move is committed
            // and the basket is not cleared.
            if (!r.ok) {
                msgInfo(r.message);
                return;
            }
        } else {
            execSql(m_shape.copySql, {{QStringLiteral("target"), target}, {QStringLiteral("op"), G.CurrentAdmin}});
            // Without a document kind, added is the row count changed by the copySql statement
            // just run.
            added = int(SqlRun().changes());
        }
        clearTempSpxf();
        tx.commit();
    }
    F_DataModule->query(QStringLiteral("Q_JhImport"))->close();
    // Failures are reported as rows read minus rows added, so refused rows and rows the engine or
    // copySql skipped all count. For example, 10 rows read and 7 added reports 3 failed.
    msgInfo(QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条").arg(m_rows).arg(added).arg(m_rows - added) +
            m_shape.doneSuffix);
    m_rows = m_failures = 0;
    // The counters are reset before closing so that a later activation cannot import without a new
    // read.
    accept();
}
