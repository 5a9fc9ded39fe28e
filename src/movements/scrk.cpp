/*
 * Builds the production receipt window and the defective-goods return window from one constructor,
 * in which a flag picks department, date, quantity and cost captions, print base, right position
 * and kind. The shape starts from departmentShape, takes the suffixed widget names and the
 * production columns, and then goes to buildDept. pickerForm and lineForm write G.PassDocKind
 * ("sctk" or "scrk") before returning the shared dialogs, and those dialogs use it to resolve the
 * window and the line kind.
 */
#include "movements/scrk.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "movements/scrk_add.h"
#include "movements/scrk_sele.h"
#include "security/rights.h"

using F = GridFormat;

ProductionWindow::ProductionWindow(bool defectiveReturn, QWidget* parent)
    : DeptDocumentWindow(QStringLiteral("scrk"), parent), m_return(defectiveReturn) {
    const bool r = defectiveReturn;
    const QString dept = r ? QStringLiteral("返工部门") : QStringLiteral("生产部门");
    const QString day = r ? QStringLiteral("返工日期") : QStringLiteral("生产日期");
    const QString qty = r ? QStringLiteral("返工数量") : QStringLiteral("生产数量");
    const QString cost = r ? QStringLiteral("返工成本") : QStringLiteral("生产成本");
    // Unlike the department window, the partner caption here follows the kind, as "返工部门" or
    // "生产部门".
    DocWindowShape s = departmentShape(r ? DocKindId::Sctk : DocKindId::Scrk, dept);
    // Both windows share the picker and line dialog, whose modes carry this base.
    s.base = QStringLiteral("scrk");
    s.objectName = r ? QStringLiteral("F_Sctk") : QStringLiteral("F_Scrk");
    s.title = r ? QStringLiteral("次品返工") : QStringLiteral("生产入库");
    s.tabCaptions = r ? QStringList{QStringLiteral("次品返工"), QStringLiteral("待审核单据"), QStringLiteral("次品返工查询")}
                      : QStringList{QStringLiteral("生产入库单"), QStringLiteral("待审核入库单"), QStringLiteral("生产入库查询")};
    s.dateCaption = QStringLiteral("开单日期：");
    s.addOldCaption = QStringLiteral("产品添加(F2)");
    s.payableCaption = QStringLiteral("总成本：");
    s.paidCaption = QStringLiteral("总金额：");
    // Only the receipt scans barcodes.
    s.barcode = !r;
    s.printBase = r ? QStringLiteral("sctkd") : QStringLiteral("scrkd");
    s.newGoods = false;
    s.partnerFilterCaption = QStringLiteral("部门：");
    const QHash<QString, QString> suffixed = DocWindowShape::suffixedNames();
    // insert replaces existing keys, so any suffixed name overrides the rename that
    // departmentShape set for the same widget.
    for (auto it = suffixed.begin(); it != suffixed.end(); ++it) s.objectNames.insert(it.key(), it.value());
    s.auditRight = QStringLiteral("cggl");
    // Both kinds use the "cggl" right, at position 8 for the return and 6 for the receipt.
    s.auditRightPos = r ? 8 : 6;
    s.rightCheck = checkRight;
    s.rightRefusal = rightRefusalText;
    s.lineQuery = QStringLiteral("Q_Scrksp");
    s.queryTypeText = r ? QStringLiteral("退库单") : QStringLiteral("入库单");
    // The entry grid shows colour but no goods code, unlike the department window.
    s.entryColumns = {{"g_name", "商品名称", F::Text, 200}, {"dw_name", "单位", F::Text, 60},
                      {"gg_name", "规格型号", F::Text, 120}, {"color_name", "颜色", F::Text, 70},
                      {"sc_dj", "单价", F::Money, 90}, {"sc_sl", "数量", F::Quantity, 80},
                      {"sc_zje", "总成本", F::Money, 100}, {"t_ph", "备注", F::Text, 150}};
    s.pendingColumns = {{"gl_djh", "单据号", F::Text, 140}, {"sc_rq", day, F::Text, 85},
                        {"sc_yfje", cost, F::Money, 100}, {"de_name", dept, F::Text, 120},
                        {"a_name", "操作员", F::Text, 70}, {"sc_note", "备注", F::Text, 160}};
    s.pendingSums = {QStringLiteral("sc_yfje")};
    // Indexes 7 and 8 of the pending line columns, and 4 and 5 below, rely on the column order of
    // the standard shape.
    s.pendingLineColumns[7].caption = qty;
    s.pendingLineColumns[8].caption = QStringLiteral("总成本");
    s.auditedColumns = {{"djh", "单据号", F::Text, 140}, {"rq", day, F::Text, 85},
                        {"yfje", cost, F::Money, 100}, {"de_name", dept, F::Text, 120},
                        {"a_name", "操作员", F::Text, 70}, {"dnote", "备注", F::Text, 120},
                        {"sc_checker", "审核人", F::Text, 70}, {"sc_chkrq", "审核日期", F::Text, 85}};
    s.auditedSums = {QStringLiteral("yfje")};
    s.auditedLineColumns[4].caption = qty;
    s.auditedLineColumns[5].caption = cost;
    s.summaryColumns[3].caption = qty;
    s.summaryColumns[4].caption = QStringLiteral("总成本");
    // The ledger's partner columns hold the department.
    s.summaryMoveColumns[0] = {"ghs_name", dept, F::Text, 120};
    s.detailColumns[9] = {"ghs_name", dept, F::Text, 120};
    s.partnerColumns = {{"de_sn", "部门编号", F::Text, 90}, {"de_name", "部门名称", F::Text, 200}};
    s.partnerListColumns = s.partnerColumns;
    s.pendingListTitle = r ? QStringLiteral("次品返工待审核单据清单") : QStringLiteral("生产入库待审核单据清单");
    s.auditedListTitle = r ? QStringLiteral("次品返工单据表") : QStringLiteral("生产入库单据表");
    s.summaryListTitle = r ? QStringLiteral("返工商品汇总表") : QStringLiteral("生产入库商品汇总表");
    s.detailListTitle = r ? QStringLiteral("返工商品明细表") : QStringLiteral("生产入库商品明细表");
    // buildDept builds the window from the completed shape and then sets the department search
    // hint.
    buildDept(s);
}

QDialog* ProductionWindow::pickerForm() {
    // The shared picker and line dialog work for the window that opened them.
    G.PassDocKind = m_return ? QStringLiteral("sctk") : QStringLiteral("scrk");
    return form<TF_Scrk_Add>();
}

QDialog* ProductionWindow::lineForm() {
    G.PassDocKind = m_return ? QStringLiteral("sctk") : QStringLiteral("scrk");
    return form<TF_Scrk_Sele>();
}
