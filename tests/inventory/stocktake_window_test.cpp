// The stock-take through its window, picker and count dialog, by object name.
#include "inventory/stock_fixture.h"

#include "core/datagrid.h"
#include "core/forms.h"
#include "inventory/kcpd.h"
#include "inventory/kcpd_add.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

class StockTakeWindow : public StockFixture {
protected:
    TF_Kcpd* open(const QString& date) {
        auto* w = form<TF_Kcpd>();
        activateForm(w);
        w->dateCg->setDate(QDate::fromString(date, QStringLiteral("yyyy-MM-dd")));
        return w;
    }
    // "产品添加(F2)": the goods chosen in the picker, counted in the count dialog, moved in with 确定.
    // Returns the quantity the count dialog proposed.
    QString addCount(TF_Kcpd* w, const QString& goods, const QString& counted) {
        QString proposed;
        setShowFormHook([&](QDialog* d) {
            if (auto* p = qobject_cast<TF_Kcpd_Add*>(d)) {
                DataQuery* q = p->cxGridView->query();
                EXPECT_TRUE(q->locate(QStringLiteral("g_sn"), goods));
                p->cxGridView->selectRow(q->recNo());
                p->btnSeleClick();
                p->btnOKClick();
                return int(QDialog::Accepted);
            }
            if (auto* s = qobject_cast<TF_Kcpd_Sele*>(d)) {
                proposed = s->tsl->text();
                s->tsl->setText(counted);
                s->btnOKClick();
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(w->handleKey(Qt::Key_F2));
        setShowFormHook([](QDialog*) { return int(QDialog::Accepted); });
        return proposed;
    }
    void pendingTab(TF_Kcpd* w) {
        w->cxPageControl1->setCurrentIndex(1);
        w->enterPendingTab();
    }
    void queryTab(TF_Kcpd* w, const QString& from) {
        w->cxPageControl1->setCurrentIndex(2);
        w->enterQueryTab();
        w->tdate1->setDate(QDate::fromString(from, QStringLiteral("yyyy-MM-dd")));
        w->btnSearch3Click();
    }
    QString cell(DataGrid* g, int row, const char* field) {
        const QVariant v = g->query()->valueAt(row, QString::fromLatin1(field));
        bool isNumber = false;
        const double d = v.toDouble(&isNumber);
        return isNumber ? numText(d) : v.toString();
    }
};

// Book 10 at average cost 3, counted 8: the count dialog proposes 10; the lists show the difference
// −2 and the loss −6; the audit sets the stock to 8 with one "pd" row −2/−6; the un-audit gives the
// 10 back and removes the row.
TEST_F(StockTakeWindow, CountAuditAndUnaudit) {
    makeGoods("K1", "螺丝", 10, 3);
    TF_Kcpd* w = open("2024-04-30");
    EXPECT_EQ(w->objectName(), "F_Kcpd");
    EXPECT_EQ(w->findChild<QLabel*>("gldjh")->text().left(8), "PD240430");
    EXPECT_EQ(addCount(w, "K1", "8"), "10");
    EXPECT_EQ(w->findChild<QLineEdit*>("tkcsl")->text(), "10");
    EXPECT_EQ(w->findChild<QLineEdit*>("tpdsl")->text(), "8");
    EXPECT_TRUE(w->btnDel->isVisibleTo(w));
    w->tnote->setText("月末盘点");
    EXPECT_TRUE(w->handleKey(Qt::Key_F5));
    const QString pd = getSqlValue("select gl_djh from jxc_kcpd");
    EXPECT_EQ(num("select pd_sl from jxc_kcpd"), "8");
    EXPECT_EQ(num("select kc_sl from jxc_kcpd"), "10");
    EXPECT_EQ(getSqlValue("select pd_rq||'|'||pd_note||'|'||pd_status from jxc_kcpd"), "2024-04-30|月末盘点|0");
    EXPECT_EQ(getSqlValue("select log_note from jxc_log order by id desc limit 1"), QStringLiteral("增加库存盘点单%1，共1种商品").arg(pd));

    pendingTab(w);
    ASSERT_EQ(w->cxGrid2View->query()->recordCount(), 1);
    EXPECT_EQ(cell(w->cxGrid2View, 0, "cysl"), "-2");
    EXPECT_EQ(cell(w->cxGrid3View, 0, "cysl"), "-2");
    EXPECT_EQ(cell(w->cxGrid3View, 0, "ykje"), "-6");
    smsgs.clear();
    w->btn_CheckClick();
    EXPECT_EQ(smsgs.lastText(), "您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
    EXPECT_EQ(goodsField("K1", "g_kc"), "8");
    EXPECT_EQ(goodsField("K1", "g_pjjj"), "3");
    EXPECT_EQ(ledger(pd, "K1", "gl_flag"), "pd");
    EXPECT_EQ(ledger(pd, "K1", "gl_sl"), "-2");
    EXPECT_EQ(ledger(pd, "K1", "gl_zje"), "-6");
    EXPECT_EQ(ledger(pd, "K1", "gl_kc"), "8");
    EXPECT_EQ(num("select pd_status from jxc_kcpd"), "1");

    queryTab(w, "2024-04-01");
    ASSERT_EQ(w->cxGrid1View->objectName(), "cxGrid31View");
    ASSERT_EQ(w->cxGrid1View->query()->recordCount(), 1);
    EXPECT_EQ(cell(w->cxGrid11View, 0, "ykje"), "-6");
    w->findChild<QRadioButton*>("rMxb3")->click();
    EXPECT_EQ(w->findChild<QLabel*>("lDisp")->text(), "商品名称编号：");
    ASSERT_EQ(w->cxGrid35View->query()->recordCount(), 1);
    EXPECT_EQ(cell(w->cxGrid35View, 0, "pd_rq"), "2024-04-30");
    w->findChild<QRadioButton*>("rDjb3")->click();
    w->btn_UnChkClick();
    EXPECT_EQ(goodsField("K1", "g_kc"), "10");
    EXPECT_EQ(count("jxc_goodslist", "gl_flag='pd'"), 0);
    EXPECT_EQ(num("select pd_status from jxc_kcpd"), "0");
    w->hide();
}

// Opening 12 @ 2.5; a count of 11 saved for 04-30; a requisition of 2 of the same date audited
// afterwards; 审核数据 books count − stock at audit: book 10, row +1 / +2.5, stock 11, value 27.5.
TEST_F(StockTakeWindow, AuditBooksTheCountAgainstTheStockAtAudit) {
    makeGoods("K1", "螺丝", 12, 2.5);
    TF_Kcpd* w = open("2024-04-30");
    addCount(w, "K1", "11");
    w->btnOKClick();
    audit(DocKindId::Bmly, saveMovement(DocKindId::Bmly, "2024-04-30", {{"K1", 2, 2.5}}));
    pendingTab(w);
    w->btn_CheckClick();
    const QString pd = getSqlValue("select gl_djh from jxc_kcpd");
    EXPECT_EQ(num("select kc_sl from jxc_kcpdsp"), "10");
    EXPECT_EQ(ledger(pd, "K1", "gl_sl"), "1");
    EXPECT_EQ(ledger(pd, "K1", "gl_zje"), "2.5");
    EXPECT_EQ(goodsField("K1", "g_kc"), "11");
    EXPECT_EQ(goodsField("K1", "g_hyj"), "27.5");
    w->hide();
}

// Counts of 04-29 (T 10→9) and 04-30 (U 5→6) pending, listed newest first: 审核数据 audits both,
// oldest first, with no message. Then the save guards refuse and keep the lines.
TEST_F(StockTakeWindow, BulkAuditOldestFirstAndSaveGuards) {
    makeGoods("T1", "垫圈", 10, 1);
    makeGoods("U1", "螺母", 5, 2);
    saveStockTake("2024-04-29", {{"T1", 9}});
    TF_Kcpd* w = open("2024-04-30");
    addCount(w, "U1", "6");
    w->btnOKClick();
    pendingTab(w);
    ASSERT_EQ(w->cxGrid2View->query()->recordCount(), 2);
    EXPECT_EQ(cell(w->cxGrid2View, 0, "pd_rq"), "2024-04-30");
    smsgs.clear();
    w->btn_CheckClick();
    EXPECT_EQ(smsgs.shown.size(), 1);  // only the confirmation
    EXPECT_EQ(count("jxc_kcpd", "pd_status=1"), 2);
    EXPECT_EQ(goodsField("T1", "g_kc"), "9");
    EXPECT_EQ(goodsField("U1", "g_kc"), "6");

    w->cxPageControl1->setCurrentIndex(0);
    struct {
        const char* date;
        const char* movement;  // a requisition audited before the try, "" none
        const char* message;
    } const guards[] = {{"2024-04-29", "", "在【2024-04-29】日期之后已有盘点单，不能再次盘点！"},
                        {"2024-05-01", "2024-05-02", "在【2024-05-01】日期之后已发生业务，不能盘点！"}};
    for (const auto& g : guards) {
        SCOPED_TRACE(g.date);
        if (*g.movement) audit(DocKindId::Bmly, saveMovement(DocKindId::Bmly, g.movement, {{"T1", 1, 1}}));
        w->dateCg->setDate(QDate::fromString(QString::fromLatin1(g.date), QStringLiteral("yyyy-MM-dd")));
        if (count("jxc_kcpdsp", "pd_sl=7") == 0) addCount(w, "T1", "7");
        smsgs.clear();
        w->btnOKClick();
        EXPECT_EQ(smsgs.lastText(), QString::fromUtf8(g.message));
        EXPECT_EQ(count("jxc_kcpd"), 2);
        EXPECT_EQ(count("jxc_kcpdsp", "pd_sl=7"), 1);  // the line stays for another try
    }
    w->hide();
}

// A bulk audit where one count has a later movement audits the other and reports the refused one in
// one message; it stays pending.
TEST_F(StockTakeWindow, BulkAuditReportsTheVoidedCountInOneMessage) {
    makeGoods("T1", "垫圈", 10, 1);
    const QString older = saveStockTake("2024-04-20", {{"T1", 9}});
    audit(DocKindId::Bmly, saveMovement(DocKindId::Bmly, "2024-04-25", {{"T1", 1, 1}}));
    TF_Kcpd* w = open("2024-04-30");
    pendingTab(w);
    smsgs.clear();
    w->btn_CheckClick();
    EXPECT_EQ(smsgs.lastText(), QStringLiteral("在【2024-04-20】日期之后已发生业务，不能盘点，该盘点单 %1 已作废！\r\n\r\n").arg(older));
    EXPECT_EQ(count("jxc_kcpd", "pd_status=0"), 1);
    EXPECT_EQ(goodsField("T1", "g_kc"), "9");  // the requisition only
    w->hide();
}

// Tab 2 changes an unaudited count: a goods added through the picker, a count changed in the count
// dialog (the header totals follow), and deleting the last line deletes the count.
TEST_F(StockTakeWindow, PendingCountChanges) {
    makeGoods("K1", "螺丝", 10, 3);
    makeGoods("K2", "螺母", 4, 1);
    const QString pd = saveStockTake("2024-04-30", {{"K1", 8}});
    TF_Kcpd* w = open("2024-04-30");
    pendingTab(w);
    ASSERT_EQ(w->selectedPendingNumber(), pd);
    setShowFormHook([&](QDialog* d) {
        if (auto* p = qobject_cast<TF_Kcpd_Add*>(d)) {
            DataQuery* q = p->cxGridView->query();
            EXPECT_TRUE(q->locate(QStringLiteral("g_sn"), QStringLiteral("K2")));
            p->cxGridView->selectRow(q->recNo());
            p->btnSeleClick();
            p->btnOKClick();
        } else if (auto* s = qobject_cast<TF_Kcpd_Sele*>(d)) {
            s->tsl->setText(G.FormMode == QLatin1String("kcpd_add") ? "5" : "7");
            s->btnOKClick();
        }
        return int(QDialog::Accepted);
    });
    w->btnAddClick();
    EXPECT_EQ(num("select pd_sl from jxc_kcpdsp where g_sn='K2'"), "5");
    EXPECT_EQ(num("select kc_sl from jxc_kcpdsp where g_sn='K2'"), "4");
    EXPECT_EQ(num("select pd_sl from jxc_kcpd"), "13");
    EXPECT_EQ(num("select kc_sl from jxc_kcpd"), "14");
    DataQuery* lines = w->cxGrid3View->query();
    ASSERT_TRUE(lines->locate(QStringLiteral("g_sn"), QStringLiteral("K1")));
    w->cxGrid3View->selectRow(lines->recNo());
    w->btnTab2ModiClick();
    setShowFormHook([](QDialog*) { return int(QDialog::Accepted); });
    EXPECT_EQ(num("select pd_sl from jxc_kcpdsp where g_sn='K1'"), "7");
    EXPECT_EQ(num("select pd_sl from jxc_kcpd"), "12");
    w->btnDeleClick();
    w->btnDeleClick();
    EXPECT_EQ(count("jxc_kcpdsp"), 0);
    EXPECT_EQ(count("jxc_kcpd"), 0);
    w->hide();
}

// The new count's lines: "删除" removes every line of the goods; the count dialog takes 0 and refuses
// a negative count; keys act on the first tab only.
TEST_F(StockTakeWindow, LinesCountsAndKeys) {
    makeGoods("K1", "螺丝", 10, 3);
    makeGoods("K2", "螺母", 4, 1);
    TF_Kcpd* w = open("2024-04-30");
    addCount(w, "K1", "0");
    addCount(w, "K2", "4");
    execSql("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) values (:n,'K1',1,10,'admin')", {{"n", w->number()}});
    w->openGridViewData(w->number());
    EXPECT_EQ(num("select pd_sl from jxc_kcpdsp where g_sn='K1' order by id limit 1"), "0");
    w->cxGridView->selectRow(0);
    w->btnDelClick();
    EXPECT_EQ(count("jxc_kcpdsp", "g_sn='K1'"), 0);
    EXPECT_EQ(count("jxc_kcpdsp", "g_sn='K2'"), 1);
    EXPECT_EQ(w->findChild<QLineEdit*>("tpdsl")->text(), "4");

    G.FormMode = QStringLiteral("kcpd");
    G.PassGoodsSn = QStringLiteral("K2");
    auto* d = form<TF_Kcpd_Sele>();
    activateForm(d);
    EXPECT_EQ(d->tsl->text(), "4");
    d->tsl->setText("-1");
    smsgs.clear();
    d->btnOKClick();
    EXPECT_EQ(smsgs.lastText(), "数量不能为负数！");
    EXPECT_EQ(num("select pd_sl from jxc_kcpdsp where g_sn='K2'"), "4");
    // An empty or unreadable count is asked for, never stored as a count of 0.
    for (const char* typed : {"", " ", "1,2", "abc"}) {
        SCOPED_TRACE(typed);
        d->tsl->setText(QString::fromLatin1(typed));
        smsgs.clear();
        d->btnOKClick();
        EXPECT_EQ(smsgs.lastText(), "请输入盘点数量！");
        EXPECT_EQ(num("select pd_sl from jxc_kcpdsp where g_sn='K2'"), "4");
    }
    d->tsl->setText("3");
    d->btnOKClick();
    EXPECT_EQ(num("select pd_sl from jxc_kcpdsp where g_sn='K2'"), "3");
    G.FormMode.clear();

    w->cxPageControl1->setCurrentIndex(1);
    EXPECT_FALSE(w->handleKey(Qt::Key_F2));
    EXPECT_FALSE(w->handleKey(Qt::Key_F5));
    EXPECT_EQ(count("jxc_kcpd"), 0);
    w->cxPageControl1->setCurrentIndex(0);
    smsgs.answers.enqueue(MessageSeam::Answer::No);
    w->btnCancelClick();
    EXPECT_EQ(count("jxc_kcpdsp"), 0);
}

}  // namespace
