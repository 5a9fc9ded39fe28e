/*
 * Builds the stock-take window by filling one DocWindowShape and handing it to the shared
 * DocumentWindow's build, then changes its keys. The shape names the queries, grid columns, sums
 * and print columns of the three tabs (entry, pending, audited query), and the SQL extras add two
 * computed columns: the difference cysl and the profit-or-loss amount ykje. After build the in/out
 * button becomes the import button, F9 is dropped and F2, F5 and Esc are wrapped to act on the
 * entry tab only. The picker, the count dialog and the import dialog come in through the three
 * overrides at the end; the import dialog is handed this window's number each time it is made.
 */
#include "inventory/kcpd.h"
#include "core/keytable.h"

#include "books/stocktake.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "inventory/kcpd_add.h"
#include "inventory/kcpd_import.h"
#include "security/rights.h"

#include <QPushButton>
#include <QTabWidget>

using F = GridFormat;

TF_Kcpd::TF_Kcpd(QWidget* parent) : DocumentWindow(parent) {
    // The partner part of the shape is left default-built, as this kind has no partner.
    DocWindowShape s = DocWindowShape::standard(DocKindId::Kcpd, DocPartnerShape{});
    s.base = QStringLiteral("kcpd");
    s.objectName = QStringLiteral("F_Kcpd");
    s.title = QStringLiteral("库存盘点");
    s.tabCaptions = {QStringLiteral("库存盘点单"), QStringLiteral("待审核盘点单"), QStringLiteral("库存盘点查询")};
    s.dateCaption = QStringLiteral("开单日期：");
    s.addOldCaption = QStringLiteral("产品添加(F2)");
    // The window's money captions carry quantities here: bottomSums lists the book stock before
    // the count, in the same order as these two captions.
    s.payableCaption = QStringLiteral("库存数量：");
    s.paidCaption = QStringLiteral("盘点数量：");
    s.bottomSums = {QStringLiteral("kc_sl"), QStringLiteral("pd_sl")};
    s.barcode = false;
    s.newGoods = false;
    s.partnerAdd = false;
    s.partnerListPanel = false;
    s.summaryView = false;
    s.auditRight = QStringLiteral("kcgl");
    // Auditing checks position 2 of the kcgl right; the import dialog accepts position 1 or 2 of
    // the same right.
    s.auditRightPos = 2;
    s.rightCheck = checkRight;
    s.rightRefusal = rightRefusalText;
    s.costRight.clear();  // counts are shown to everyone
    s.lineQuery = QStringLiteral("Q_Kcpdsp");
    s.pendingQuery = QStringLiteral("Q_Kcpd");
    s.pendingLinesQuery = QStringLiteral("Q_Kcpdsp2");
    s.auditedQuery = QStringLiteral("Q_Kcpdcx");
    s.auditedLinesQuery = QStringLiteral("Q_Kcpdcx1");
    s.detailQuery = QStringLiteral("Q_Kcpdcx2");
    s.pendingKeyCaption = QStringLiteral("单据编号：");
    s.queryDateCaption = QStringLiteral("查询日期：");
    // The head rows get only the difference; with 8 counted against 10 in stock, cysl is 8 - 10 =
    // -2.
    s.headExtra = QStringLiteral(",a.pd_sl-a.kc_sl as cysl");
    // The lines also price the difference at the goods' g_pjjj: for cysl -2 and g_pjjj 5.5, ykje
    // is 5.5 * -2 = -11, a loss; a positive cysl gives a gain.
    s.lineExtra = QStringLiteral(",a.pd_sl-a.kc_sl as cysl,b.g_pjjj,b.g_pjjj*(a.pd_sl-a.kc_sl) as ykje");
    s.linesNewestFirst = true;
    s.deleteRemovesGoods = true;
    s.checkOneCaption = QStringLiteral("审核单据(&Z)");
    s.pendingMenuExtras = false;
    s.bulkAudit = auditStockTakes;  // oldest first: a newer count audited first would void the older
    s.bulkUnaudit = unauditStockTakes;
    s.printBase = QStringLiteral("kcpdd");
    s.saveQuestion = QStringLiteral(
        "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！");
    s.explanation = {QStringLiteral("“待审核”的盘点单只有变成“已审核”状态后，"),
                     QStringLiteral("才会使库存量发生变化。“已审核”状态的单"),
                     QStringLiteral("据不允许再修改，“待审核”的单据允许修改")};
    // These three computed columns are shared by the pending, audited and detail grids, so their
    // captions, formats and widths stay the same in each.
    const GridColumn cysl{"cysl", "差异数量", F::Quantity, 80};
    const GridColumn pjjj{"g_pjjj", "核算单价", F::Money, 80};
    const GridColumn ykje{"ykje", "盈亏金额", F::Money, 90};
    s.entryColumns = {{"g_sn", "商品编号", F::Text, 100},  {"g_name", "商品名称", F::Text, 200},
                      {"dw_name", "单位", F::Text, 60},    {"gg_name", "规格型号", F::Text, 120},
                      {"color_name", "颜色", F::Text, 70}, {"pd_sl", "盘点数量", F::Quantity, 90},
                      {"kc_sl", "库存数量", F::Quantity, 90}};
    s.entrySums = {QStringLiteral("pd_sl"), QStringLiteral("kc_sl")};
    s.pendingColumns = {{"gl_djh", "单据号", F::Text, 140}, {"pd_rq", "盘点日期", F::Text, 85},
                        {"pd_sl", "盘点数量", F::Quantity, 80}, {"kc_sl", "库存数量", F::Quantity, 80}, cysl,
                        {"a_name", "操作员", F::Text, 70}, {"pd_note", "备注", F::Text, 160}};
    s.pendingSums = {QStringLiteral("pd_sl"), QStringLiteral("kc_sl"), QStringLiteral("cysl")};
    s.pendingLineColumns = {{"gl_djh", "单据号", F::Text, 130}, {"g_sn", "商品编号", F::Text, 90},
                            {"g_name", "商品名称", F::Text, 150}, {"gg_name", "规格型号", F::Text, 90},
                            {"color_name", "颜色", F::Text, 60}, {"dw_name", "单位", F::Text, 50},
                            {"pd_sl", "盘点数量", F::Quantity, 70}, {"kc_sl", "库存数量", F::Quantity, 70}, cysl, pjjj, ykje};
    s.pendingLineSums = {QStringLiteral("pd_sl"), QStringLiteral("kc_sl"), QStringLiteral("cysl"), QStringLiteral("ykje")};
    s.auditedColumns = {{"gl_djh", "单据号", F::Text, 140}, {"pd_rq", "盘点日期", F::Text, 85},
                        {"pd_sl", "盘点数量", F::Quantity, 80}, {"kc_sl", "库存数量", F::Quantity, 80}, cysl,
                        {"a_name", "操作员", F::Text, 70}, {"pd_checker", "审核人", F::Text, 70},
                        {"pd_chkrq", "审核日期", F::Text, 85}, {"pd_note", "备注", F::Text, 140}};
    s.auditedSums = {QStringLiteral("pd_sl"), QStringLiteral("kc_sl"), QStringLiteral("cysl")};
    s.auditedLineColumns = {{"g_sn", "商品编号", F::Text, 90}, {"g_name", "商品名称", F::Text, 160},
                            {"gg_name", "规格型号", F::Text, 100}, {"dw_name", "单位", F::Text, 50},
                            {"pd_sl", "盘点数量", F::Quantity, 70}, {"kc_sl", "库存数量", F::Quantity, 70}, cysl, pjjj, ykje};
    s.auditedLineSums = {QStringLiteral("pd_sl"), QStringLiteral("kc_sl"), QStringLiteral("cysl"), QStringLiteral("ykje")};
    s.detailColumns = {{"gl_djh", "单据号", F::Text, 130},   {"pd_rq", "盘点日期", F::Text, 85},
                       {"g_sn", "商品编号", F::Text, 90},     {"g_name", "商品名称", F::Text, 150},
                       {"dw_name", "单位", F::Text, 50},      {"gg_name", "规格型号", F::Text, 90},
                       {"pd_sl", "盘点数量", F::Quantity, 70}, {"kc_sl", "库存数量", F::Quantity, 70}, cysl, pjjj, ykje,
                       {"color_name", "颜色", F::Text, 60},   {"a_name", "操作员", F::Text, 70},
                       {"pd_checker", "审核人", F::Text, 70}, {"pd_chkrq", "审核日期", F::Text, 85}};
    s.detailSums = {QStringLiteral("pd_sl"), QStringLiteral("kc_sl"), QStringLiteral("cysl"), QStringLiteral("ykje")};
    s.pendingListTitle = QStringLiteral("待审核库存盘点单");
    s.auditedListTitle = QStringLiteral("库存盘点单据表");
    s.detailListTitle = QStringLiteral("库存盘点明细表");
    const ReportColumn pq{"pd_sl", "盘点数量", 10, F::Quantity, true}, kq{"kc_sl", "库存数量", 10, F::Quantity, true},
        cq{"cysl", "差异数量", 10, F::Quantity, true};
    s.pendingPrintColumns = {{"gl_djh", "单据号", 16}, {"pd_rq", "盘点日期", 10}, pq, kq, cq,
                             {"pd_note", "备注", 14}, {"a_name", "操作员", 8}};
    // The audited print layout is the pending one with the checker column appended at the end.
    s.auditedPrintColumns = s.pendingPrintColumns;
    s.auditedPrintColumns << ReportColumn{"pd_checker", "审核人", 8};
    s.detailPrintColumns = {{"gl_djh", "单据号", 14}, {"pd_rq", "日期", 9},  {"g_name", "商品名称", 14},
                            {"dw_name", "单位", 5},   {"gg_name", "规格型号", 9}, {"color_name", "颜色", 5}, pq, kq,
                            {"g_sn", "商品编号", 10}, {"pd_chkrq", "审核日期", 9}, cq,
                            {"a_name", "操作员", 7},  {"pd_checker", "审核人", 7}};
    // The names this window's controls are known by.
    s.objectNames = DocWindowShape::suffixedNames();
    // The two total controls that the shared window names for money get stock-quantity names here,
    // matching the payable and paid captions reused above.
    s.objectNames.insert(QStringLiteral("tyfje"), QStringLiteral("tkcsl"));
    s.objectNames.insert(QStringLiteral("tsfje"), QStringLiteral("tpdsl"));
    build(s);
    btnInOut->setText(QStringLiteral("盘点数据导入"));
    // The keys work on the new stock-take only; there is no new goods entry here.
    KeyTable* keys = keyTable(this);
    keys->remove(Qt::Key_F9);
    // The bindings for a key are copied into base before any replace, so the loop never walks the
    // table it is changing.
    for (int key : {Qt::Key_F2, Qt::Key_F5, Qt::Key_Escape}) {
        QList<KeyBinding> base;
        for (const KeyBinding& b : keys->bindings())
            if (b.key == key) base << b;
        for (const KeyBinding& b : base) {
            // The old action is captured by value, so the new binding calls the shared window's
            // action rather than itself.
            const auto run = b.run;
            // The && short-circuits: off the entry tab the old action never runs and the lambda
            // yields false; on it, the lambda yields whatever the old action returns.
            keys->replace(key, key == Qt::Key_F2   ? QStringLiteral("录入页：添加盘点商品")
                               : key == Qt::Key_F5 ? QStringLiteral("录入页：保存盘点单")
                                                   : QStringLiteral("录入页：关闭窗口"),
                          [this, run] { return cxPageControl1->currentWidget() == cxTabSheet1 && run(); });
        }
    }
}


QDialog* TF_Kcpd::pickerForm() { return form<TF_Kcpd_Add>(); }
QDialog* TF_Kcpd::lineForm() { return form<TF_Kcpd_Sele>(); }

// targetNumber is set on every call, so the dialog always writes into the number this window holds
// when the import is opened.
QDialog* TF_Kcpd::makeImportDialog() {
    auto* w = form<TF_Kcpd_Import>();
    w->targetNumber = number();
    return w;
}
