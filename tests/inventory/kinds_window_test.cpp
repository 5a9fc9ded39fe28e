// What every document kind's window does alike but for its kind's own data: the order of the
// pending list (and so of "审核数据"), the pending context menu, the debt column of 单据表, and the
// formats of the columns a kind computes.
#include "inventory/stock_fixture.h"

#include "core/datagrid.h"
#include "core/forms.h"
#include "inventory/kcpd.h"
#include "masterdata/khbj_sele.h"
#include "movements/bmly.h"
#include "movements/scrk.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgth.h"
#include "sales/spxs.h"
#include "sales/xsth.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QMap>
#include <algorithm>
#include <functional>

namespace {

struct KindWindow {
    DocKindId kind;
    std::function<DocumentWindow*()> open;
};

const QList<KindWindow>& kindWindows() {
    static const QList<KindWindow> all{
        {DocKindId::Cgjh, [] { return static_cast<DocumentWindow*>(form<TF_Cgjh>()); }},
        {DocKindId::Cgth, [] { return static_cast<DocumentWindow*>(form<TF_Cgth>()); }},
        {DocKindId::Spxs, [] { return static_cast<DocumentWindow*>(form<TF_Spxs>()); }},
        {DocKindId::Xsth, [] { return static_cast<DocumentWindow*>(form<TF_Xsth>()); }},
        {DocKindId::Scrk, [] { return static_cast<DocumentWindow*>(form<TF_Scrk>()); }},
        {DocKindId::Sctk, [] { return static_cast<DocumentWindow*>(form<TF_Sctk>()); }},
        {DocKindId::Bmly, [] { return static_cast<DocumentWindow*>(form<TF_Bmly>()); }},
        {DocKindId::Bmth, [] { return static_cast<DocumentWindow*>(form<TF_Bmth>()); }},
        {DocKindId::Kcpd, [] { return static_cast<DocumentWindow*>(form<TF_Kcpd>()); }},
    };
    return all;
}

class KindWindows : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        setNow(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        makeGoods("G1", "冰箱", 10, 10);
        execSql("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lwje,ghs_default,ghs_forbid) values ('200001','甲供货商','',0,0,0)");
        execSql("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lwje,kh_default,kh_forbid,kh_pl,kt_sn) values ('300001','乙客户','',0,0,0,0,'1000')");
    }

    // A saved document of one line of G1 (qty at price) on 2026-03-10, as its window saves it.
    QString save(DocKindId kind, double qty = 1, double price = 10, double paid = -1) {
        if (kind == DocKindId::Kcpd) return saveStockTake("2026-03-10", {{"G1", 10}});
        const DocKind& k = docKind(kind);
        const QString djh = getNewDjhForDate(k.headTable, "gl_djh", k.prefix, "2026-03-10");
        QStringList cols{"gl_djh", "g_sn", k.colPrice, k.colQty, k.colAmount, "a_name", "t_ph"};
        QStringList vals{":n", "'G1'", ":p", ":q", ":z", "'admin'", "''"};
        if (!k.lineFlagCol.isEmpty()) {
            cols << k.lineFlagCol;
            vals << QString::number(k.lineFlag);
        }
        if (!k.colRate.isEmpty()) {
            cols << k.colRate;
            vals << "1";
        }
        execSql("insert into " + k.lineTable + " (" + cols.join(',') + ") values (" + vals.join(',') + ")",
                {{"n", djh}, {"p", price}, {"q", qty}, {"z", qty * price}});
        const QString partner = k.partner == DocPartner::Supplier   ? "200001"
                                : k.partner == DocPartner::Customer ? "300001"
                                                                    : "100001";
        QVariantMap fields{{k.partnerCol, partner}, {k.colDate, "2026-03-10"}, {k.colNote, ""}, {"u_sn", ""}, {"ck_sn", ""}};
        fields[k.colPayable] = k.amountSign * qty * price;
        if (!k.colPaid.isEmpty()) fields[k.colPaid] = k.amountSign * (paid < 0 ? qty * price : paid);
        if (!k.colSettle.isEmpty()) fields[k.colSettle] = 1;
        const DocResult r = saveHeader(kind, djh, fields, 1);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return djh;
    }

    DocumentWindow* openPending(const KindWindow& kw) {
        DocumentWindow* w = kw.open();
        activateForm(w);
        w->cxPageControl1->setCurrentIndex(1);
        w->enterPendingTab();
        return w;
    }
    QStringList listed(DocumentWindow* w) {
        DataQuery* q = F_DataModule->query(w->shape().pendingQuery);
        QStringList out;
        for (int i = 0; i < q->recordCount(); ++i) out << q->valueAt(i, "gl_djh").toString();
        return out;
    }
    // The documents in the order their audits were logged.
    QStringList auditOrder(DocKindId kind, const QStringList& numbers) {
        QList<QPair<int, QString>> ids;
        for (const QString& n : numbers) {
            const QString id = value("select min(id) from jxc_log where log_note='" + docKind(kind).auditLog.arg(n).arg(1) + "'");
            if (!id.isEmpty()) ids.append({id.toInt(), n});
        }
        std::sort(ids.begin(), ids.end());
        QStringList out;
        for (const auto& p : ids) out << p.second;
        return out;
    }
};

// Two documents of one date per kind. Production and department documents are listed and audited
// oldest first (the first saved requisition takes the stock first); receipts, returns and sales
// newest first; the stock-take lists newest first and audits by date, then as saved. A document of
// the kind that shares the tables is never listed.
TEST_F(KindWindows, PendingOrderAndBulkAuditOrderOfEveryKind) {
    const QMap<DocKindId, DocKindId> sibling{{DocKindId::Scrk, DocKindId::Sctk}, {DocKindId::Sctk, DocKindId::Scrk},
                                              {DocKindId::Bmly, DocKindId::Bmth}, {DocKindId::Bmth, DocKindId::Bmly}};
    // Per kind: listed oldest first, audited oldest first.
    const QMap<DocKindId, QPair<bool, bool>> expected{
        {DocKindId::Cgjh, {false, false}}, {DocKindId::Cgth, {false, false}}, {DocKindId::Spxs, {false, false}},
        {DocKindId::Xsth, {false, false}}, {DocKindId::Scrk, {true, true}},    {DocKindId::Sctk, {true, true}},
        {DocKindId::Bmly, {true, true}},   {DocKindId::Bmth, {true, true}},    {DocKindId::Kcpd, {false, true}}};
    for (const KindWindow& kw : kindWindows()) {
        const DocKind& k = docKind(kw.kind);
        SCOPED_TRACE(k.name.toStdString());
        const auto [listedOldest, auditedOldest] = expected.value(kw.kind);
        const QString first = save(kw.kind);
        const QString second = save(kw.kind);
        const QString other = sibling.contains(kw.kind) ? save(sibling.value(kw.kind)) : QString();
        DocumentWindow* w = openPending(kw);
        const QStringList oldestFirst{first, second}, newestFirst{second, first};
        EXPECT_EQ(listed(w), listedOldest ? oldestFirst : newestFirst);
        w->btn_CheckClick();
        EXPECT_EQ(auditOrder(kw.kind, {first, second}), auditedOldest ? oldestFirst : newestFirst);
        EXPECT_TRUE(listed(w).isEmpty());
        if (!other.isEmpty()) {
            EXPECT_EQ(value("select count(*) from jxc_log where log_note like '%" + other + "通过审核%'"), "0");
            execSql("delete from " + k.lineTable + " where gl_djh=:n", {{"n", other}});
            execSql("delete from " + k.headTable + " where gl_djh=:n", {{"n", other}});
        }
    }
}

// A requisition of the whole stock saved first, then a second one: "审核数据" books the first and
// refuses the second.
TEST_F(KindWindows, BulkAuditOfRequisitionsTakesTheFirstSavedFirst) {
    const QString first = save(DocKindId::Bmly, 10);
    const QString second = save(DocKindId::Bmly, 10);
    DocumentWindow* w = openPending(kindWindows().at(6));
    w->btn_CheckClick();
    EXPECT_EQ(value("select ly_status from jxc_bmlyd where gl_djh='" + first + "'"), "1");
    EXPECT_EQ(value("select ly_status from jxc_bmlyd where gl_djh='" + second + "'"), "0");
    EXPECT_EQ(smsgs.lastText(), "商品：G1--冰箱\r\n\r\n领用数量大于库存数量，不能领用！");
}

// The pending context menus as each kind's window gives them.
TEST_F(KindWindows, PendingContextMenus) {
    const struct {
        int window;
        QStringList items;
    } cases[] = {
        {2, {"单据审核(&W)", "查看单据(&X)", "删除单据(&Y)", "导出Excel表(&E)", "打印(&Z)"}},
        {1, {"查看单据(&Y)", "审核单据(&Z)"}},
        {3, {"查看单据(&Y)", "审核单据(&Z)"}},
        {8, {"查看单据(&X)", "删除单据(&Y)", "审核单据(&Z)"}},
    };
    for (const auto& c : cases) {
        DocumentWindow* w = kindWindows().at(c.window).open();
        SCOPED_TRACE(w->objectName().toStdString());
        QStringList items;
        for (QAction* a : w->menuPending->actions()) items << a->text();
        EXPECT_EQ(items, c.items);
    }
    // The customer return's "审核单据(&Z)" asks and audits the selected return.
    const QString xt = save(DocKindId::Xsth);
    DocumentWindow* w = openPending(kindWindows().at(3));
    w->menuPending->actions().at(1)->trigger();
    EXPECT_EQ(smsgs.lastText(), "您确定要审核当前选中的单据吗！");
    EXPECT_EQ(value("select th_status from jxc_xsthd where gl_djh='" + xt + "'"), "1");
}

// 单据表 of the returns: 135 owed and 35 paid back. The customer return shows the debt of the
// amounts as shown (100.00), the purchase return the stored difference (−100.00).
TEST_F(KindWindows, ReturnDebtInTheQueryTab) {
    const struct {
        int window;
        const char* debt;
    } cases[] = {{3, "100.00"}, {1, "-100.00"}};
    for (const auto& c : cases) {
        const KindWindow& kw = kindWindows().at(c.window);
        SCOPED_TRACE(docKind(kw.kind).name.toStdString());
        const QString djh = save(kw.kind, 1, 135, 35);
        audit(kw.kind, djh);
        DocumentWindow* w = kw.open();
        activateForm(w);
        w->cxPageControl1->setCurrentIndex(2);
        w->enterQueryTab();
        w->setPeriod(7);
        DataQuery* q = w->cxGrid1View->query();
        ASSERT_TRUE(q->locate("gl_djh", djh));
        EXPECT_EQ(w->cxGrid1View->displayText(q->recNo(), "yfje"), "135.00");
        EXPECT_EQ(w->cxGrid1View->displayText(q->recNo(), "sfje"), "35.00");
        EXPECT_EQ(w->cxGrid1View->displayText(q->recNo(), "wfje"), c.debt);
    }
}

// Columns shown in the formats their windows give: the sale's discount rate "0.0000", the profit
// rate of 明细表 "0.00", a quotation's price in the money format from the start, money footers "￥,0.00".
TEST_F(KindWindows, ComputedColumnsAndFootersInTheirFormats) {
    // A sale of 3 @ 15 of goods costing 10: profit 15 of 45, 33.33 %.
    const QString xs = save(DocKindId::Spxs, 3, 15);
    audit(DocKindId::Spxs, xs);
    auto* sale = form<TF_Spxs>();
    activateForm(sale);
    execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,a_name,ls_dzl,ls_zhje,t_ph,t_zp) "
            "values (:n,'G1',1234.5,1,1234.5,'admin',1,1234.5,'','')",
            {{"n", sale->number()}});
    sale->openGridViewData(sale->number());
    sale->cxPageControl1->setCurrentIndex(2);
    sale->enterQueryTab();
    sale->setPeriod(7);
    sale->rMxb->setChecked(true);
    sale->rMxbClick();

    G.PassGoodsSn = QStringLiteral("G1");
    G.FormMode = QStringLiteral("add");
    auto* quote = form<TF_Khbj_Sele>();
    activateForm(quote);

    const struct {
        const char* what;
        std::function<QString()> shown;
        const char* expected;
    } cases[] = {
        {"折扣", [&] { return sale->cxGridView->displayText(0, "ls_dzl"); }, "1.0000"},
        {"利润率", [&] { return sale->cxGrid35View->displayText(0, "lrl"); }, "33.33"},
        {"利润", [&] { return sale->cxGrid35View->displayText(0, "lr"); }, "15.00"},
        {"商品价格", [&] { return quote->tbj->text(); }, "10.00"},
        {"总金额 footer", [&] { return sale->cxGridView->footerText("ls_zje"); }, "￥1,234.50"},
        {"利润 footer", [&] { return sale->cxGrid35View->footerText("lr"); }, "￥15.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown(), QString::fromUtf8(c.expected)) << c.what;
}

}  // namespace
