/*
 * Builds the department requisition window and the department return window from one constructor,
 * in which a flag picks the captions, print base, audit-right position and document kind before
 * the finished shape goes to buildDept. Only the requisition gets the kit action. F3 and the
 * repurposed new-goods button both call kitRequisition. It opens the kit picker, checks component
 * stock and rewrites the current document's lines in one transaction, then refreshes the grid and
 * totals. pickerForm and lineForm write G.PassDocKind before returning the shared dialogs, and
 * those dialogs read it to find which of the two windows opened them.
 */
#include "movements/bmly.h"
#include "core/keytable.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "movements/bmly_add.h"
#include "movements/bmly_sele.h"
#include "documents/spxs_clsele.h"
#include "security/rights.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using F = GridFormat;

DepartmentWindow::DepartmentWindow(bool departmentReturn, QWidget* parent)
    : DeptDocumentWindow(QStringLiteral("bmly"), parent), m_return(departmentReturn) {
    const bool r = departmentReturn;
    const QString dept = r ? QStringLiteral("退回部门") : QStringLiteral("领用部门");
    const QString day = r ? QStringLiteral("退回日期") : QStringLiteral("领用日期");
    const QString qty = r ? QStringLiteral("退回数量") : QStringLiteral("领用数量");
    // The partner caption passed here is the requisition's text for both kinds; the return's words
    // reach only the column captions set below.
    DocWindowShape s = departmentShape(r ? DocKindId::Bmth : DocKindId::Bmly, QStringLiteral("领用部门"));
    // Both kinds keep the base "bmly", so they share the same picker and line dialog.
    s.base = QStringLiteral("bmly");
    s.objectName = r ? QStringLiteral("F_Bmth") : QStringLiteral("F_Bmly");
    s.title = r ? QStringLiteral("部门退回") : QStringLiteral("部门领用");
    s.tabCaptions = r ? QStringList{QStringLiteral("部门退回单"), QStringLiteral("待审核退回单"), QStringLiteral("部门退回查询")}
                      : QStringList{QStringLiteral("部门领用单"), QStringLiteral("待审核领用单"), QStringLiteral("部门领用查询")};
    s.dateCaption = QStringLiteral("开单日期：");
    s.addOldCaption = r ? QStringLiteral("退回商品添加(F2)") : QStringLiteral("领用商品添加(F2)");
    s.payableCaption = QStringLiteral("总金额：");
    s.paidCaption = QStringLiteral("总成本：");
    s.barcode = !r;
    s.printBase = r ? QStringLiteral("bmthd") : QStringLiteral("bmlyd");
    s.newGoods = !r;  // its button becomes the kit requisition
    s.partnerComboStartsEmpty = false;  // the first department is chosen
    s.partnerFilterCaption = QStringLiteral("领用部门：");
    s.auditRight = QStringLiteral("xsgl");
    // Both kinds check the same "xsgl" right but at different positions: 8 for the return and 6
    // for the requisition.
    s.auditRightPos = r ? 8 : 6;
    s.rightCheck = checkRight;
    s.rightRefusal = rightRefusalText;
    s.lineQuery = QStringLiteral("Q_Bmlysp");
    s.queryTypeText = r ? QStringLiteral("退回单") : QStringLiteral("领用单");
    // The entry columns are the same for both kinds, including the "领用数量" caption on the quantity
    // column.
    s.entryColumns = {{"g_sn", "商品编号", F::Text, 90},        {"g_name", "商品名称", F::Text, 180},
                      {"dw_name", "单位", F::Text, 60},         {"gg_name", "规格型号", F::Text, 110},
                      {"ly_dj", "单价", F::Money, 90},          {"ly_sl", QStringLiteral("领用数量"), F::Quantity, 80},
                      {"ly_zje", "总成本", F::Money, 100},      {"t_ph", "备注", F::Text, 150}};
    s.pendingColumns = {{"gl_djh", "单据号", F::Text, 140}, {"ly_rq", "开单日期", F::Text, 85},
                        {"ly_zje", "总金额", F::Money, 100}, {"de_name", "部门名称", F::Text, 120},
                        {"a_name", "操作员", F::Text, 70},   {"ly_note", "备注", F::Text, 160}};
    s.pendingSums = {QStringLiteral("ly_zje")};
    s.auditedColumns = {{"djh", "单据号", F::Text, 140}, {"rq", day, F::Text, 85},
                        {"yfje", "总成本", F::Money, 100}, {"de_name", dept, F::Text, 120},
                        {"a_name", "操作员", F::Text, 70}, {"dnote", "备注", F::Text, 120},
                        {"ly_checker", "审核人", F::Text, 70}, {"ly_chkrq", "审核日期", F::Text, 85}};
    s.auditedSums = {QStringLiteral("yfje")};
    // Indexes 4 and 5 rely on the column order of the standard shape; if that order changes, these
    // lines retitle the wrong columns.
    s.auditedLineColumns[4].caption = qty;
    s.auditedLineColumns[5].caption = QStringLiteral("总成本");
    s.summaryColumns[3].caption = QStringLiteral("总数量");
    s.summaryColumns[4].caption = QStringLiteral("总成本");
    // In the ledger views the partner column ghs_name holds the department, so it takes the
    // department caption.
    s.summaryMoveColumns[0] = {"ghs_name", dept, F::Text, 120};
    s.detailColumns[9] = {"ghs_name", dept, F::Text, 120};
    s.partnerColumns = {{"de_sn", "部门编号", F::Text, 90}, {"de_name", "部门名称", F::Text, 200}};
    s.partnerListColumns = s.partnerColumns;
    // Both kinds use the same pending-list title.
    s.pendingListTitle = QStringLiteral("部门领用待审核单据清单");
    s.auditedListTitle = r ? QStringLiteral("部门退回单据表") : QStringLiteral("部门领用单据表");
    s.summaryListTitle = r ? QStringLiteral("部门退回商品汇总表") : QStringLiteral("部门领用商品汇总表");
    s.detailListTitle = r ? QStringLiteral("部门退回商品明细表") : QStringLiteral("部门领用商品明细表");
    // The key-table edits below come after buildDept, so they change the keys of the window that
    // is already built.
    buildDept(s);
    keyTable(this)->remove(Qt::Key_F9);  // no new goods here
    if (!r)
        keyTable(this)->replace(Qt::Key_F3, QStringLiteral("录入页：材料套料领用"), [this] {
            if (cxPageControl1->currentWidget() == cxTabSheet1) kitRequisition();
            return true;
        });
    if (!r) {
        btnAddNew->setText(QStringLiteral("材料套料领用(F3)"));
        // disconnect drops the click handler that build attached, so a click now runs only the kit
        // requisition.
        btnAddNew->disconnect();
        connect(btnAddNew, &QPushButton::clicked, this, [this] { guarded([this] { kitRequisition(); }); });
    }
}

void DepartmentWindow::kitRequisition() {
    // Return windows never take a kit, and kitMayReplaceLines can refuse before any dialog opens.
    if (m_return || !kitMayReplaceLines()) return;
    // The kit picker sees FormMode "bmly" only while it is open. PassResult is cleared first so
    // that a leftover "ok" cannot count as a confirmation.
    G.FormMode = QStringLiteral("bmly");
    G.PassResult.clear();
    auto* kit = form<TF_Spxs_Clsele>();
    openChild(kit);
    G.FormMode.clear();
    // Any result other than "ok" means the picker was cancelled, and the lines are left as they
    // were.
    if (G.PassResult != QLatin1String("ok")) return;
    G.PassResult.clear();
    const QString code = kit->gsn->text();
    const double sets = kit->sets();
    const QVariantMap k{{QStringLiteral("k"), code}, {QStringLiteral("n"), sets}};
    // A row comes back if any component's stock minus its per-set quantity times the number of
    // sets goes below zero. For example, stock 5, 2 per set and 3 sets gives 5 − 6 = −1, so the
    // user is asked whether to go ahead with negative stock.
    if (!getSqlValue(QStringLiteral("select a.g_sn from jxc_goods a,jxc_plxx b where a.g_sn=b.pl_gsn and b.g_sn=:k "
                                    "and a.g_kc-b.pl_sl*:n<0 limit 1"),
                     k)
             .isEmpty() &&
        !msgConfirm(QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?")))
        return;
    {
        // The delete and the insert are committed together at tx.commit().
        DbTransaction tx;
        // The kit replaces every line of the new requisition: one line per component at its average cost.
        execSql(QStringLiteral("delete from jxc_bmlysp where gl_djh=:d"), {{QStringLiteral("d"), number()}});
        // Each component line gets quantity pl_sl×n and the price g_pjjj, with amount
        // g_pjjj×pl_sl×n. For example, 2 per set, 3 sets and an average cost of 4.5 give quantity
        // 6 and amount 27. Lines are flagged 1 and inserted in component id order.
        execSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,ly_sl,ly_dj,ly_zje,g_sn,a_name,ly_flag,t_ph) "
                               "select :d,c.pl_sl*:n,b.g_pjjj,b.g_pjjj*c.pl_sl*:n,c.pl_gsn,:a,1,'' from jxc_goods b,"
                               "jxc_plxx c where b.g_sn=c.pl_gsn and c.g_sn=:k order by c.id"),
                {{QStringLiteral("d"), number()}, {QStringLiteral("n"), sets}, {QStringLiteral("a"), G.CurrentAdmin},
                 {QStringLiteral("k"), code}});
        tx.commit();
    }
    // The document note records the kit name and the number of sets issued.
    tnote->setText(kit->gname->text() + QStringLiteral("：【数量：") + numText(sets) + QStringLiteral("】  配料领用出库。"));
    // The grid, the line buttons and the bottom totals are reloaded from the rewritten document.
    openGridViewData(number());
    setLineButtons();
    updateBottomJe();
}

QDialog* DepartmentWindow::pickerForm() {
    // PassDocKind must be set before the dialog is returned, because the shared dialog's
    // documentWindow reads it to pick this window ("bmth" for the return).
    G.PassDocKind = m_return ? QStringLiteral("bmth") : QStringLiteral("bmly");
    return form<TF_Bmly_Add>();
}

QDialog* DepartmentWindow::lineForm() {
    G.PassDocKind = m_return ? QStringLiteral("bmth") : QStringLiteral("bmly");
    return form<TF_Bmly_Sele>();
}
