// The statistics windows over the stock ledger: the seven lists by partner, the kind filter, the list
// print, the cost right, the document previews, the summary and detail, gross profit and the charts.
// Every ledger row is booked by auditing documents through the document engine.
#include "support/fixtures.h"
#include "support/ledger_samples.h"
#include "support/operators.h"

#include "core/datagrid.h"
#include "core/gridtips.h"
#include "inventory/kccx.h"
#include "core/helpers.h"
#include "core/report.h"
#include "core/xlsxread.h"
#include "mainwindow/entries.h"
#include "purchasing/cgjh.h"
#include "sales/spxs.h"
#include "statistics/jxc.h"
#include "statistics/ledgerlists.h"
#include "statistics/statchart.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QValueAxis>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct Shown {
    QString base;
    QVariantMap vars;
    int rows = 0;
    QStringList djh;
    QStringList names;
    QStringList fields;
    QString html;
};

class Statistics : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        execSql("update jxc_xtcs set cs_xsws=2,cs_ys='1',cs_possk='1'");
        loadSystemParams();
        setShowFormHook([this](QDialog* d) {
            openedClasses << QString::fromLatin1(d->metaObject()->className());
            openedTitles << d->windowTitle();
            return int(QDialog::Accepted);
        });
        setReportOutputHook([this](const Report& r, bool) {
            Shown s;
            s.base = r.baseName();
            for (auto [k, v] : r.variables().asKeyValueRange()) s.vars.insert(k, v);
            if (DataQuery* q = r.dataSet(); q && q->isOpen()) {
                s.rows = q->recordCount();
                s.fields = q->fieldNames();
                for (int i = 0; i < q->recordCount(); ++i) {
                    if (q->hasField("gl_djh")) s.djh << q->valueAt(i, "gl_djh").toString();
                    if (q->hasField("g_name")) s.names << q->valueAt(i, "g_name").toString();
                }
            }
            s.html = r.renderHtml();
            reports << s;
            return true;
        });
    }
    void TearDown() override {
        setReportOutputHook({});
        setShowFormHook({});
        AppFixture::TearDown();
    }

    template <class T>
    T* open() {
        T* w = form<T>();
        activateForm(w);
        return w;
    }

    // Picks a partner through the panel by typing part of its name and confirming.
    void pick(LedgerListWindow* w, const QString& name) {
        w->tGhsName->setText(name.left(2));
        w->tGhsNameChange();
        DataQuery* q = w->cxGridGhsView->query();
        const QString col = w->shape().customers ? "kh_name" : "ghs_name";
        for (int row : w->cxGridGhsView->shownQueryRows())
            if (q->valueAt(row, col).toString() == name) w->cxGridGhsView->selectRow(row);
        w->btnGhsOKClick();
        ASSERT_EQ(w->tGhsName->text(), name);
    }
    static QString n(double v) { return numText(roundStored(v)); }
    static QString sum(DataGrid* g, const char* f) { return n(g->columnSum(f)); }

    // The grid's rows as "field=value" texts of the listed fields, in screen order.
    static QStringList rowsOf(DataGrid* g, const QStringList& fields) {
        QStringList out;
        DataQuery* q = g->query();
        for (int r : g->shownQueryRows()) {
            QStringList cells;
            for (const QString& f : fields) {
                const QVariant v = q->valueAt(r, f);
                cells << (isNumberVariant(v) ? n(v.toDouble()) : v.toString());
            }
            out << cells.join('/');
        }
        return out;
    }

    QStringList openedClasses, openedTitles;
    QList<Shown> reports;
};

// ---- The seven lists ----------------------------------------------------------------------------

// Goods G1 100 at 10; every document of March at cost 10 (the average stays 10), sales at 20.
// Supplier 普通供货商 and department 生产部 are both coded 100001; 普通客户 is customer 100001.
class Lists : public Statistics {
protected:
    void SetUp() override {
        Statistics::SetUp();
        makeSampleGoods("G1", "冰箱", 100, 10);
        other = makeSampleSupplier("华联电器");
        bookDocument(DocKindId::Cgjh, "100001", "2026-02-20", {{"G1", 9, 10}});  // before the period
        cj = bookDocument(DocKindId::Cgjh, "100001", "2026-03-02", {{"G1", 5, 10}});
        bookDocument(DocKindId::Cgjh, other, "2026-03-03", {{"G1", 7, 10}});
        ct = bookDocument(DocKindId::Cgth, "100001", "2026-03-04", {{"G1", 3, 10}});
        sc = bookDocument(DocKindId::Scrk, "100001", "2026-03-05", {{"G1", 4, 10}});
        st = bookDocument(DocKindId::Sctk, "100001", "2026-03-06", {{"G1", 1, 10}});
        xs = bookDocument(DocKindId::Spxs, "100001", "2026-03-07", {{"G1", 2, 20, "(赠品)"}});
        xt = bookDocument(DocKindId::Xsth, "100001", "2026-03-08", {{"G1", 1, 20}});
        ly = bookDocument(DocKindId::Bmly, "100001", "2026-03-09", {{"G1", 6, 10}});
        lt = bookDocument(DocKindId::Bmth, "100001", "2026-03-15", {{"G1", 2, 10}});
    }
    QString other, cj, ct, sc, st, xs, xt, ly, lt;
};

template <class T>
LedgerListWindow* openList() { return form<T>(); }

TEST_F(Lists, EachWindowByPartner) {
    struct Case {
        const char* window;
        std::function<LedgerListWindow*()> make;
        QString partner;  // "" none
        int rows;
        QString qty, amount;
    };
    const QString sup = "普通供货商", cus = "普通客户", dept = "生产部";
    const QList<Case> cases{
        {"入库", openList<TF_Rktj>, "", 3, "16", "160"},       {"入库", openList<TF_Rktj>, sup, 1, "5", "50"},
        {"入库", openList<TF_Rktj>, dept, 1, "4", "40"},       {"退货", openList<TF_Rkthtj>, "", 2, "-4", "-40"},
        {"退货", openList<TF_Rkthtj>, sup, 1, "-3", "-30"},    {"退货", openList<TF_Rkthtj>, dept, 1, "-1", "-10"},
        {"出库", openList<TF_Cktj>, "", 2, "8", "100"},        {"出库", openList<TF_Cktj>, cus, 1, "2", "40"},
        {"出库", openList<TF_Cktj>, dept, 1, "6", "60"},       {"退库", openList<TF_Cktktj>, "", 2, "-3", "-40"},
        {"退库", openList<TF_Cktktj>, cus, 1, "-1", "-20"},    {"退库", openList<TF_Cktktj>, dept, 1, "-2", "-20"},
        {"收货", openList<TF_Shdzd>, "", 5, "12", "120"},      {"收货", openList<TF_Shdzd>, sup, 2, "2", "20"},
        {"收货", openList<TF_Shdzd>, dept, 2, "3", "30"},      {"发货", openList<TF_Fhdzd>, "", 4, "5", "60"},
        {"发货", openList<TF_Fhdzd>, cus, 2, "1", "20"},       {"发货", openList<TF_Fhdzd>, dept, 2, "4", "40"},
        {"毛利", openList<TF_Xsmltj>, "", 2, "1", "20"},       {"毛利", openList<TF_Xsmltj>, cus, 2, "1", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.partner.toStdString());
        LedgerListWindow* w = c.make();
        activateForm(w);
        if (!c.partner.isEmpty()) pick(w, c.partner);
        EXPECT_EQ(w->cxGrid1View->shownRowCount(), c.rows);
        EXPECT_EQ(sum(w->cxGrid1View, "gl_sl"), c.qty);
        EXPECT_EQ(sum(w->cxGrid1View, "gl_zje"), c.amount);
        // Newest ledger row first; opening rows never.
        const QStringList ids = rowsOf(w->cxGrid1View, {"id"});
        for (int i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i - 1].toInt(), ids[i].toInt());
        EXPECT_FALSE(rowsOf(w->cxGrid1View, {"gl_djh"}).contains(""));
        // Typing alone does not choose; emptying the name and querying lists every partner again.
        w->tGhsName->clear();
        w->btnSearch2Click();
        EXPECT_EQ(w->partnerCode(), "");
    }
    // The gross-profit picker offers customers only.
    auto* m = form<TF_Xsmltj>();
    EXPECT_FALSE(m->cxGridGhsView->query()->locate("kh_name", "生产部"));
    // A purchase return as stored: −3 and −30; the supplier and the department told apart by the "d".
    auto* s = open<TF_Shdzd>();
    pick(s, sup);
    EXPECT_EQ(rowsOf(s->cxGrid1View, {"gl_djh", "gl_sl", "gl_zje"}), (QStringList{ct + "/-3/-30", cj + "/5/50"}));
    EXPECT_EQ(s->partnerCode(), "100001");
    pick(s, dept);
    EXPECT_EQ(s->partnerCode(), "d100001");
    EXPECT_EQ(rowsOf(s->cxGrid1View, {"gl_djh"}), (QStringList{st, sc}));
}

TEST_F(Lists, GoodsTextSwallowsItsCharactersAndMatchesLiterally) {
    auto* w = open<TF_Rktj>();
    QTest::keyClicks(w->tKey, "G!1%?");
    EXPECT_EQ(w->tKey->text(), "G1");
    w->btnSearch2Click();
    EXPECT_EQ(w->cxGrid1View->shownRowCount(), 3);
    w->tKey->setText("g_");  // a wildcard of the operator's matches itself
    w->btnSearch2Click();
    EXPECT_EQ(w->cxGrid1View->shownRowCount(), 0);
}

TEST_F(Lists, KindFilterFootersPrintAndF2) {
    auto* w = open<TF_Shdzd>();
    w->setKindFilter("ct");
    EXPECT_EQ(rowsOf(w->cxGrid1View, {"gl_djh"}), QStringList{ct});
    EXPECT_EQ(sum(w->cxGrid1View, "gl_sl"), "-3");
    EXPECT_EQ(w->cxGrid1View->recordCountText(), "记录数：1");
    // The print covers every loaded row, whatever the filter.
    w->btn_PrinClick();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].base, "shdzd");
    EXPECT_EQ(reports[0].rows, 5);
    EXPECT_TRUE(reports[0].html.contains(sc) && reports[0].html.contains(cj));
    EXPECT_TRUE(reports[0].html.contains("收货对帐单"));
    EXPECT_EQ(reports[0].vars.value("date1"), "2026-03-01");
    EXPECT_EQ(reports[0].vars.value("date2"), "2026-03-15");
    QTest::keyClick(w, Qt::Key_F2);
    EXPECT_EQ(w->cxGrid1View->shownRowCount(), 5);
    EXPECT_EQ(sum(w->cxGrid1View, "gl_zje"), "120");
    // Opened as 发货成本统计, the delivered statement prints under that caption.
    openMainWindowEntry("fhcbtj");
    auto* f = form<TF_Fhdzd>();
    EXPECT_EQ(f->windowTitle(), "发货成本统计");
    f->btn_PrinClick();
    EXPECT_EQ(reports.last().vars.value("title"), "发货成本统计");
    EXPECT_TRUE(reports.last().html.contains("<h1>发货成本统计</h1>"));
    // Laid out narrow, a document number still stands on one line.
    QTextDocument doc;
    doc.setHtml(reports.last().html);
    doc.setTextWidth(480);
    doc.size();  // laid out
    const QTextCursor at = doc.find(xs);
    ASSERT_FALSE(at.isNull());
    EXPECT_EQ(at.block().layout()->lineCount(), 1);
}

// Previews use the template of the document's own window: per prefix; nothing without a row.
TEST_F(Lists, PreviewTemplatePerPrefix) {
    struct Case {
        std::function<LedgerListWindow*()> make;
        QString djh, base;
    };
    const QList<Case> cases{{openList<TF_Shdzd>, cj, "cgjh"},  {openList<TF_Shdzd>, ct, "cgth"},
                            {openList<TF_Shdzd>, sc, "scrkd"}, {openList<TF_Shdzd>, st, "sctkd"},
                            {openList<TF_Fhdzd>, xs, "spxs"},  {openList<TF_Fhdzd>, xt, "xsth"},
                            {openList<TF_Fhdzd>, ly, "bmlyd"}, {openList<TF_Fhdzd>, lt, "bmthd"},
                            {openList<TF_Xsmltj>, xt, "xsth"}, {openList<TF_Rkthtj>, st, "sctkd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.djh.toStdString());
        LedgerListWindow* w = c.make();
        activateForm(w);
        reports.clear();
        ASSERT_TRUE(w->cxGrid1View->query()->locate("gl_djh", c.djh));
        w->cxGrid1View->selectRow(w->cxGrid1View->query()->recNo());
        w->btn_ChaKanClick();
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports[0].base, c.base);
        EXPECT_EQ(reports[0].rows, 1);
    }
    // A sale: the name with its gift mark and the discounted price.
    EXPECT_EQ(reports.size(), 1);
    auto* f = open<TF_Fhdzd>();
    f->cxGrid1View->query()->locate("gl_djh", xs);
    f->cxGrid1View->selectRow(f->cxGrid1View->query()->recNo());
    f->btn_ChaKanClick();
    EXPECT_EQ(reports.last().names, QStringList{"冰箱(赠品)"});
    EXPECT_TRUE(reports.last().fields.contains("sj"));
    // No current row: nothing.
    reports.clear();
    f->tKey->setText("没有这种商品");
    f->btnSearch2Click();
    f->btn_ChaKanClick();
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Lists, WithoutTheCostRight) {
    const QString role = makeRole("录入员", {{"qtcz", rightsString(13, {1, 2, 3})}});
    makeOperator("张三", role);
    actAs("张三");
    auto* w = open<TF_Rktj>();
    EXPECT_TRUE(w->cxGrid1View->isColumnHidden("gl_dj"));
    EXPECT_TRUE(w->cxGrid1View->isColumnHidden("gl_zje"));
    EXPECT_FALSE(w->cxGrid1View->isColumnHidden("gl_sl"));
    EXPECT_FALSE(w->btn_Prin->isEnabled());
    const QString path = home() + "/rktj.xlsx";
    msgs.fileAnswers.enqueue(path);
    w->btn_ExportClick();
    const WorkbookData book = readXlsxFile(path);
    ASSERT_FALSE(book.sheets.isEmpty());
    const QStringList captions = book.sheets[0].rows.value(0);
    EXPECT_TRUE(captions.contains("数量"));
    EXPECT_FALSE(captions.contains("单价"));
    EXPECT_FALSE(captions.contains("总金额"));
    EXPECT_EQ(book.sheets[0].rows.size(), 4);
    // A receipt is previewed without its costs.
    w->cxGrid1View->query()->locate("gl_djh", cj);
    w->cxGrid1View->selectRow(w->cxGrid1View->query()->recNo());
    w->btn_ChaKanClick();
    EXPECT_EQ(reports.last().base, "cgjh2");
    // Gross profit: the cost columns hidden, the chart without 毛利; the summary's amounts hidden.
    auto* m = open<TF_Xsmltj>();
    for (const char* f : {"gl_pjjj", "glcbj", "xslr"}) EXPECT_TRUE(m->cxGrid1View->isColumnHidden(f)) << f;
    EXPECT_FALSE(m->cxGrid1View->isColumnHidden("gl_zje"));
    EXPECT_TRUE(m->chart->values("毛利").isEmpty());
    EXPECT_EQ(m->chart->values("销售额"), (QList<double>{20}));
    auto* hz = open<TF_Jxchz>();
    for (const char* f : {"rkzje", "ckzje", "glkczje"}) EXPECT_TRUE(hz->cxGrid1->isColumnHidden(f)) << f;
    EXPECT_FALSE(hz->cxGrid1->isColumnHidden("gl_kczje"));
    EXPECT_FALSE(hz->btn_Prin->isEnabled());
    auto* mx = open<TF_Jxcmx>();
    for (const char* f : {"rkdj", "rkje"}) EXPECT_TRUE(mx->cxGrid1->isColumnHidden(f)) << f;
    EXPECT_FALSE(mx->btn_Prin->isEnabled());
}

TEST_F(Lists, MainWindowEntriesOpenTheWindows) {
    const QList<std::pair<QString, QString>> entries{
        {"rktj", "TF_Rktj"},   {"rkthtj", "TF_Rkthtj"}, {"cktj", "TF_Cktj"},     {"cktktj", "TF_Cktktj"},
        {"jxcmx", "TF_Jxcmx"}, {"jxchz", "TF_Jxchz"},   {"shdzd", "TF_Shdzd"},   {"fhdzd", "TF_Fhdzd"},
        {"fhcbtj", "TF_Fhdzd"}, {"xsmltj", "TF_Xsmltj"}};
    for (const auto& [key, cls] : entries) {
        SCOPED_TRACE(key.toStdString());
        openedClasses.clear();
        openMainWindowEntry(key);
        ASSERT_EQ(openedClasses, QStringList{cls});
        EXPECT_EQ(openedTitles.last(), findMainWindowEntry(key)->caption);
    }
}

// ---- Summary and detail ---------------------------------------------------------------------------

// G1 opening 10 at 2; in March a purchase 5 at 2, a sale 3 at 5, a stock-take counting 11 of 12
// (−1 at 2). G2 opening 10 at 2, never moved.
class Jxc : public Statistics {
protected:
    void SetUp() override {
        Statistics::SetUp();
        makeSampleGoods("G1", "冰箱", 10, 2);
        makeSampleGoods("G2", "插头", 10, 2);
        cj = bookDocument(DocKindId::Cgjh, "100001", "2026-03-02", {{"G1", 5, 2}});
        xs = bookDocument(DocKindId::Spxs, "100001", "2026-03-05", {{"G1", 3, 5}});
        pd = bookStockTake("2026-03-10", {{"G1", 11}});
    }
    QString cj, xs, pd;
    const QStringList hzFields{"g_sn", "gl_kc", "gl_kczje", "rksl", "rkzje", "cksl", "ckzje", "glkc", "glkczje"};
};

// The manual's example (统计报表, 进销存汇总表): opening 10 at 2 = 20; in March a purchase of 5 at 2, a sale of
// 3 at the selling price 5, a stock-take of 11 against 12 (a loss of 1 at the cost 2). 本期入库 5 − 1 = 4 and
// 10 − 2 = 8 (the loss is a negative inbound); 本期出库 3 and 3 × 5 = 15 (the selling price); 期末 11 and
// 11 × 2 = 22. The quantities add up (10 + 4 − 3 = 11), the amounts do not (20 + 8 − 15 = 13).
TEST_F(Jxc, SummaryWorkedExample) {
    auto* w = open<TF_Jxchz>();
    EXPECT_TRUE(w->chkBq->isChecked());
    EXPECT_EQ(rowsOf(w->cxGrid1, hzFields), QStringList{"G1/10/20/4/8/3/15/11/22"});
    w->chkBq->setChecked(false);  // re-queries
    EXPECT_EQ(rowsOf(w->cxGrid1, hzFields), (QStringList{"G1/10/20/4/8/3/15/11/22", "G2/10/20/0/0/0/0/10/20"}));
    EXPECT_EQ(sum(w->cxGrid1, "glkc"), "21");
    // The chart: the goods that went out most first, bars of inbound and outbound quantities.
    EXPECT_EQ(w->chart->categories(), (QStringList{"冰箱", "插头"}));
    EXPECT_EQ(w->chart->values("本期出库"), (QList<double>{3, 0}));
    EXPECT_EQ(w->chart->values("本期入库"), (QList<double>{4, 0}));
    // The balance brought forward equals the closing stock of a period ending the day before.
    w->tdate1->setDate(QDate(2026, 2, 1));
    w->tdate2->setDate(QDate(2026, 2, 28));
    w->btnSearch2Click();
    EXPECT_EQ(rowsOf(w->cxGrid1, {"g_sn", "glkc", "glkczje"}), (QStringList{"G1/10/20", "G2/10/20"}));
    // The goods text.
    w->tdate1->setDate(QDate(2026, 3, 1));
    w->tdate2->setDate(QDate(2026, 3, 15));
    w->tKey->setText("插");
    w->btnSearch2Click();
    EXPECT_EQ(rowsOf(w->cxGrid1, {"g_sn"}), QStringList{"G2"});
    // Print and export: landscape, with the period.
    w->btn_PrinClick();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].html.contains("进销存汇总表"));
    EXPECT_TRUE(reports[0].html.contains("landscape"));
    // The print shows what the window shows: the balance brought forward as well.
    EXPECT_TRUE(reports[0].html.contains("上期结存数量") && reports[0].html.contains("上期结存金额"));
    const QString path = home() + "/hz.xlsx";
    msgs.fileAnswers.enqueue(path);
    w->btn_ExportClick();
    const WorkbookData book = readXlsxFile(path);
    ASSERT_FALSE(book.sheets.isEmpty());
    EXPECT_TRUE(book.sheets[0].rows.value(0).contains("上期结存 数量"));
    EXPECT_EQ(book.sheets[0].rows.value(1).value(0), "G2");
}

// A second query draws the chart anew: it holds one bar series with the last query's two sets, one
// category axis with the last query's goods and one value axis, and nothing of the first query is
// left in the picture.
TEST_F(Jxc, SecondQueryRedrawsTheChart) {
    auto* w = open<TF_Jxchz>();
    w->show();  // laid out, so that the axes make their labels
    w->chkBq->setChecked(false);  // both goods: 冰箱 and 插头
    QCoreApplication::processEvents();
    ASSERT_EQ(w->chart->categories(), (QStringList{"冰箱", "插头"}));
    w->tKey->setText("插");
    w->btnSearch2Click();
    QCoreApplication::processEvents();
    QChart* c = w->chart->chart();
    ASSERT_EQ(c->series().size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(c->series().first());
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->count(), 2);
    for (QBarSet* set : bars->barSets()) EXPECT_EQ(set->count(), 1) << set->label().toStdString();
    const auto x = c->axes(Qt::Horizontal), y = c->axes(Qt::Vertical);
    ASSERT_EQ(x.size(), 1);
    ASSERT_EQ(y.size(), 1);
    EXPECT_EQ(qobject_cast<QBarCategoryAxis*>(x.first())->categories(), QStringList{"插头"});
    // What the view paints: no label of the first query's goods anywhere in its scene.
    auto* view = w->chart->findChild<QChartView*>("chartView");
    ASSERT_TRUE(view);
    QStringList painted;
    for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item)) painted << t->text();
        if (auto* t = dynamic_cast<QGraphicsTextItem*>(item)) painted << t->toPlainText();
    }
    EXPECT_TRUE(painted.filter("冰箱").isEmpty()) << painted.join("|").toStdString();
    EXPECT_FALSE(painted.filter("插头").isEmpty()) << painted.join("|").toStdString();
    w->hide();
}

TEST_F(Jxc, DetailWorkedExample) {
    auto* w = open<TF_Jxcmx>();
    const QStringList f{"gl_djh", "rkdj", "rksl", "rkje", "ckdj", "cksl", "ckje", "gl_kc", "gl_pjjj", "gl_kczje"};
    EXPECT_EQ(rowsOf(w->cxGrid1, f), (QStringList{cj + "/2/5/10/0/0/0/15/2/30", xs + "/0/0/0/5/3/15/12/2/24",
                                                   pd + "/2/-1/-2/0/0/0/11/2/22"}));
    EXPECT_EQ(sum(w->cxGrid1, "rksl"), "4");
    EXPECT_EQ(sum(w->cxGrid1, "rkje"), "8");
    EXPECT_EQ(sum(w->cxGrid1, "cksl"), "3");
    EXPECT_EQ(sum(w->cxGrid1, "ckje"), "15");
    EXPECT_EQ(rowsOf(w->cxGrid1, {"dnote"}).last(), "库存盘点单");
    EXPECT_EQ(w->cxGrid1->bandOf("gl_kc"), "结存");
    // Unchecked: the goods that did not move show their balance line.
    w->chkBq->setChecked(false);
    EXPECT_EQ(rowsOf(w->cxGrid1, {"g_sn", "gl_djh", "gl_kc", "gl_kczje", "rksl"}).first(), "G2//10/20/0");
    EXPECT_EQ(w->cxGrid1->shownRowCount(), 4);
    EXPECT_EQ(sum(w->cxGrid1, "rksl"), "4");
}

// One goods item through the windows that show its cost. Opening 10 at 25, then on one day a purchase
// of 10 at 24, a return of 2 at 24, a sale of 2 at 30 (each audit walks the day's rows again): the
// average moves only on the receipt, (250+240)/20 = 24.5, and the return and the sale carry it; stock 16,
// value 16 × 24.5 = 392. The goods row is its last ledger row, so every window shows one cost:
// 库存查询's 成本价 24.5, 库存金额 392 and 核算金额 16 × 24.5 = 392; 进销存明细表 and 销售毛利 24.5
// (成本额 49, 毛利 60 − 49 = 11).
TEST_F(Statistics, EachWindowShowsTheCostItsRuleGives) {
    makeSampleGoods("G1", "冰箱", 10, 25);
    const QString sup = makeSampleSupplier("甲"), cus = makeSampleCustomer("乙");
    const QString cj = bookDocument(DocKindId::Cgjh, sup, "2026-03-02", {{"G1", 10, 24}});
    const QString ct = bookDocument(DocKindId::Cgth, sup, "2026-03-02", {{"G1", 2, 24}});
    const QString xs = bookDocument(DocKindId::Spxs, cus, "2026-03-02", {{"G1", 2, 30}});

    auto* kc = open<TF_Kccx>();
    EXPECT_EQ(rowsOf(kc->cxGridView, {"g_sn", "g_kc", "g_pjjj", "g_hyj", "hsje"}), QStringList{"G1/16/24.5/392/392"});
    auto* mx = open<TF_Jxcmx>();
    EXPECT_EQ(rowsOf(mx->cxGrid1, {"gl_djh", "rksl", "cksl", "gl_kc", "gl_pjjj", "gl_kczje"}),
              (QStringList{cj + "/10/0/20/24.5/490", ct + "/0/2/18/24.5/441", xs + "/0/2/16/24.5/392"}));
    auto* ml = open<TF_Xsmltj>();
    EXPECT_EQ(rowsOf(ml->cxGrid1View, {"gl_djh", "gl_sl", "gl_pjjj", "glcbj", "gl_zje", "xslr"}),
              QStringList{xs + "/2/24.5/49/60/11"});
    for (const auto& [grid, field] : {std::pair{kc->cxGridView, "g_pjjj"}, std::pair{kc->cxGridView, "g_hyj"},
                                      std::pair{kc->cxGridView, "hsje"}, std::pair{mx->cxGrid1, "gl_pjjj"},
                                      std::pair{ml->cxGrid1View, "gl_pjjj"}})
        EXPECT_FALSE(columnTip(grid, field).isEmpty()) << field;
    EXPECT_NE(columnTip(kc->cxGridView, "g_pjjj"), columnTip(mx->cxGrid1, "gl_pjjj"));
}

// ---- Gross profit --------------------------------------------------------------------------------

TEST_F(Statistics, GrossProfitWorkedExamples) {
    execSql("update jxc_xtcs set cs_xsjgts='1'");
    loadSystemParams();
    makeSampleGoods("G1", "冰箱", 10, 15);
    const QString sale = bookDocument(DocKindId::Spxs, "100001", "2026-02-10", {{"G1", 4, 25}});
    const QString ret = bookDocument(DocKindId::Xsth, "100001", "2026-03-02", {{"G1", 1, 25}});
    const QString settled = bookDocument(DocKindId::Spxs, "100001", "2026-03-03", {{"G1", 4, 25}}, 95.0, 0);
    auto* w = open<TF_Xsmltj>();
    w->setPeriod(7);  // all time
    const QStringList f{"gl_djh", "g_sn", "gl_sl", "gl_zje", "glcbj", "xslr"};
    const QStringList rows = rowsOf(w->cxGrid1View, f);
    EXPECT_TRUE(rows.contains(sale + "/G1/4/100/60/40"));
    EXPECT_TRUE(rows.contains(ret + "/G1/-1/-25/-15/-10"));
    EXPECT_TRUE(rows.contains(settled + "/00000000/0/-5/0/-5"));
    EXPECT_EQ(sum(w->cxGrid1View, "xslr"), "65");  // 40 − 10 + 40 − 5
    // One bar per month: the monthly sums of the shown rows.
    EXPECT_EQ(w->chart->categories(), (QStringList{"2026-02", "2026-03"}));
    EXPECT_EQ(w->chart->values("销售额"), (QList<double>{100, 70}));
    EXPECT_EQ(w->chart->values("毛利"), (QList<double>{40, 25}));
    // The kind filter redraws it from the rows it shows.
    w->setKindFilter("xt");
    EXPECT_EQ(w->chart->values("销售额"), (QList<double>{-25}));
    // The list print: landscape, every loaded row.
    w->btn_PrinClick();
    EXPECT_EQ(reports.last().rows, 4);
    EXPECT_TRUE(reports.last().html.contains("销售毛利统计表"));
}

// A list longer than its first screenfuls is shown from its first rows; its footer, chart and print come
// with the last row and hold every row.
TEST_F(Statistics, ALongListIsWholeOnceRead) {
    makeSampleGoods("G1", "冰箱", 1000, 15);
    QList<SampleLine> lines;
    for (int i = 0; i < 600; ++i) lines.append({"G1", 1, 25});
    bookDocument(DocKindId::Spxs, "100001", "2026-03-03", lines);
    auto* w = open<TF_Xsmltj>();
    w->setPeriod(7);  // all time
    EXPECT_GE(w->cxGrid1View->model()->rowCount(), DataQuery::kFirstRows);
    QElapsedTimer t;
    t.start();
    while (w->cxGrid1View->query()->isLoading() && t.elapsed() < 20000) QCoreApplication::processEvents();
    EXPECT_EQ(w->cxGrid1View->recordCountText(), "记录数：600");
    EXPECT_EQ(sum(w->cxGrid1View, "xslr"), "6000");  // 600 × (25 − 15)
    EXPECT_EQ(w->chart->values("销售额"), (QList<double>{15000}));
    EXPECT_EQ(w->chart->values("毛利"), (QList<double>{6000}));
    w->btn_PrinClick();
    EXPECT_EQ(reports.last().rows, 600);
}

// The period lists come in id order as a sort of the period gave them: backdated documents (a high id
// for an early date) inside and outside the period, a one-row period whose row has the highest id,
// periods without rows. Each list is compared with the plain statement over the same parameters.
class PeriodLists : public Statistics {
protected:
    void SetUp() override {
        Statistics::SetUp();
        makeSampleGoods("G1", "冰箱", 100, 10);
        makeSampleGoods("G2", "插头", 100, 10);
        bookDocument(DocKindId::Cgjh, "100001", "2026-03-10", {{"G1", 5, 10}});
        bookDocument(DocKindId::Spxs, "100001", "2026-03-12", {{"G1", 2, 20}});
        bookDocument(DocKindId::Cgjh, "100001", "2026-02-05", {{"G2", 4, 10}});  // backdated, alone in February
        bookDocument(DocKindId::Cgjh, "100001", "2026-03-20", {{"G1", 1, 10}, {"G2", 2, 10}});
        bookDocument(DocKindId::Spxs, "100001", "2026-01-15", {{"G1", 3, 20}});  // backdated, alone in January
        bookDocument(DocKindId::Cgjh, "100001", "2026-03-01", {{"G2", 6, 10}});  // backdated to the month's start
        bookDocument(DocKindId::Bmly, "100001", "2026-03-11", {{"G1", 1, 10}});
        bookDocument(DocKindId::Cgjh, "100001", "2026-04-01", {{"G1", 1, 10}});
    }
    // The ids of the statement's rows in its order, over the window's own parameters.
    static QStringList idsOf(const QString& sql, const QVariantMap& params) {
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(sql);
        q.setParams(params);
        q.open();
        QStringList ids;
        for (q.first(); !q.eof(); q.next()) ids << q.asString(QStringLiteral("id"));
        return ids;
    }
    static QStringList shownIds(DataGrid* g) {
        g->query()->fetchAll();
        return rowsOf(g, {"id"});
    }
};

TEST_F(PeriodLists, SameRowsInTheSameOrderAsTheSortedStatement) {
    struct Period {
        QDate from, to;
        int purchases;  // rows of 入库统计表 (purchase receipts and production receipts)
    };
    const QList<Period> periods{{{2026, 3, 1}, {2026, 3, 31}, 4},  {{2026, 2, 1}, {2026, 2, 28}, 1},
                                {{2026, 1, 1}, {2026, 1, 31}, 0},  {{2025, 6, 1}, {2025, 6, 30}, 0},
                                {{2000, 1, 1}, {2026, 12, 31}, 6}, {{2026, 3, 11}, {2026, 3, 11}, 0}};
    const QList<std::function<LedgerListWindow*()>> lists{openList<TF_Rktj>,   openList<TF_Rkthtj>, openList<TF_Cktj>,
                                                         openList<TF_Cktktj>, openList<TF_Shdzd>,  openList<TF_Fhdzd>,
                                                         openList<TF_Xsmltj>};
    // The fixture does what the walk must survive: in March a later id holds an earlier date, and the
    // February receipt's id lies between March's.
    const QString march = "select id from jxc_goodslist where gl_flag='cj' and gl_kdrq>='2026-03-01' and "
                          "gl_kdrq<='2026-03-31 23:59:59' order by ";
    const QStringList byDate = idsOf(march + "gl_kdrq,id", {}), byId = idsOf(march + "id", {});
    ASSERT_EQ(byId.size(), 4);
    EXPECT_NE(byDate.join(','), byId.join(','));
    const QString february = getSqlValue("select id from jxc_goodslist where gl_flag='cj' and gl_kdrq like '2026-02%'");
    EXPECT_GT(february.toInt(), byId.first().toInt());
    EXPECT_LT(february.toInt(), byId.last().toInt());
    for (const Period& p : periods) {
        SCOPED_TRACE(p.from.toString(Qt::ISODate).toStdString() + " .. " + p.to.toString(Qt::ISODate).toStdString());
        for (const auto& make : lists) {
            LedgerListWindow* w = make();
            SCOPED_TRACE(w->shape().caption.toStdString());
            activateForm(w);
            w->tdate1->setDate(p.from);
            w->tdate2->setDate(p.to);
            w->btnSearch2Click();
            QStringList kinds;
            for (const QString& k : w->shape().tradingKinds + w->shape().deptKinds) kinds << "'" + k + "'";
            const QStringList expected = idsOf(
                "select id from jxc_goodslist where gl_djh<>'' and gl_kdrq>=:d1 and gl_kdrq<=:d2 and gl_flag in (" +
                    kinds.join(',') + ") order by id desc",
                w->cxGrid1View->query()->params());
            EXPECT_EQ(shownIds(w->cxGrid1View).join(','), expected.join(','));
            if (w->shape().formName == "F_Rktj") EXPECT_EQ(expected.size(), p.purchases);
        }
        // The detail views of the purchase and the sale windows, oldest row first.
        for (DocumentWindow* d : {static_cast<DocumentWindow*>(form<TF_Cgjh>()), static_cast<DocumentWindow*>(form<TF_Spxs>())}) {
            SCOPED_TRACE(d->metaObject()->className());
            activateForm(d);
            d->cxPageControl1->setCurrentIndex(2);
            d->tdate1->setDate(p.from);
            d->tdate2->setDate(p.to);
            d->rMxb->setChecked(true);
            d->rMxbClick();
            const QString partners = d->metaObject()->className() == QByteArray("TF_Cgjh") ? "jxc_ghsxx b where a.ghs_sn=b.ghs_sn"
                                                                                            : "jxc_khxx b where a.ghs_sn=b.kh_sn";
            const QStringList expected = idsOf("select a.id from jxc_goodslist a," + partners +
                                                   " and a.gl_flag=:f and a.gl_djh<>'' and a.gl_kdrq>=:d1 and "
                                                   "a.gl_kdrq<=:d2 order by a.id",
                                               d->cxGrid35View->query()->params());
            EXPECT_EQ(shownIds(d->cxGrid35View).join(','), expected.join(','));
        }
    }
}

// 进销存明细表 lists by date, then id, each kind read along its own index and merged: the same rows in the
// same order as a plain sort, with several kinds on one day whose ids interleave, backdated rows, balance
// lines of the goods that did not move, and an item whose only row is an empty opening.
TEST_F(PeriodLists, JxcDetailIsInDateThenIdOrder) {
    bookDocument(DocKindId::Spxs, "100001", "2026-03-20", {{"G1", 1, 20}});
    bookDocument(DocKindId::Cgjh, "100001", "2026-03-20", {{"G2", 1, 10}});
    bookDocument(DocKindId::Bmly, "100001", "2026-03-10", {{"G2", 1, 10}});  // backdated into a busy day
    makeSampleGoods("G3", "插座", 0, 10);
    const QList<std::pair<QDate, QDate>> periods{{{2026, 3, 1}, {2026, 3, 31}}, {{2026, 3, 20}, {2026, 3, 20}},
                                                 {{2026, 2, 1}, {2026, 2, 28}}, {{2025, 6, 1}, {2025, 6, 30}},
                                                 {{2000, 1, 1}, {2026, 12, 31}}};
    auto* w = form<TF_Jxcmx>();
    activateForm(w);
    for (const auto& [from, to] : periods) {
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString() + " .. " + to.toString(Qt::ISODate).toStdString());
        w->tdate1->setDate(from);
        w->tdate2->setDate(to);
        for (const bool periodOnly : {true, false}) {
            SCOPED_TRACE(periodOnly ? "本期" : "all goods");
            {
                const QSignalBlocker b(w->chkBq);
                w->chkBq->setChecked(periodOnly);
            }
            w->btnSearch2Click();
            const QVariantMap params = w->cxGrid1->query()->params();
            const QStringList moves = idsOf(
                "select id from jxc_goodslist where g_sn<>'00000000' and gl_kdrq>=:d1 and gl_kdrq<=:d2 and "
                "(gl_flag<>'qc' or gl_sl<>0) order by gl_kdrq,id",
                params);
            const QStringList balances =
                periodOnly ? QStringList()
                           : idsOf("select (select x.id from jxc_goodslist x where x.g_sn=n.g_sn and x.gl_kdrq<=:d2 "
                                   "order by x.gl_kdrq desc,x.id desc limit 1) as id from jxc_goods n where "
                                   "n.g_sn<>'00000000' and not exists (select 1 from jxc_goodslist p where "
                                   "p.g_sn=n.g_sn and p.gl_kdrq>=:d1 and p.gl_kdrq<=:d2) order by 1",
                                   params);
            EXPECT_EQ(shownIds(w->cxGrid1).join(','), (balances + moves).join(','));
            if (from == QDate(2026, 3, 20) && periodOnly) EXPECT_EQ(moves.size(), 4);
            if (from == QDate(2026, 3, 1) && !periodOnly) EXPECT_EQ(balances.size(), 1);  // G3
        }
    }
}

// The value axis of a chart ticks at round steps, its ends on whole steps with 0 inside: figures
// from −7 to 30 give −10 … 30 by 10 (not −7, 3, 12, 22, 32).
TEST_F(Statistics, ChartAxisTicksAtRoundSteps) {
    const struct {
        double lo, hi, min, max, step;
    } cases[] = {{-7, 30, -10, 30, 10}, {0, 100, 0, 100, 20},   {0, 0, 0, 1, 0.2},    {0, 3, 0, 3, 1},
                 {-25, 0, -25, 0, 5},   {0, 1234, 0, 1500, 500}, {0, 0.7, 0, 0.8, 0.2}, {5, 12, 0, 15, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        const AxisSteps a = roundAxis(c.lo, c.hi);
        EXPECT_DOUBLE_EQ(a.min, c.min);
        EXPECT_DOUBLE_EQ(a.max, c.max);
        EXPECT_DOUBLE_EQ(a.step, c.step);
    }
    StatBarChart chart(QStringLiteral("出库"));
    chart.setFigures({"甲", "乙"}, {{QStringLiteral("销售额"), {-7, 30}}});
    const auto axes = chart.chart()->axes(Qt::Vertical);
    ASSERT_EQ(axes.size(), 1);
    auto* y = qobject_cast<QValueAxis*>(axes.first());
    ASSERT_TRUE(y);
    EXPECT_EQ(y->min(), -10);
    EXPECT_EQ(y->max(), 30);
    EXPECT_EQ(y->tickCount(), 5);
    EXPECT_EQ(y->labelFormat(), "%.0f");
}

}  // namespace
