/*
 * Sets up the purchase return window by adjusting the shared DocumentWindow's standard supplier
 * shape and then calling build. The shape turns off barcode, new goods, import and adding
 * suppliers, and fixes the settlement. It renames the quantity and amount fields of the movement
 * grids and sets the titles, captions and query names. After build, it rebinds F2, F5, F9 and Esc,
 * and it supplies the return's picker, line and supplier dialogs, its fixed save fields and its
 * SQL for audited lines.
 */
#include "purchasing/cgth.h"
#include "core/keytable.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "masterdata/ghsgl_modi.h"
#include "purchasing/cgth_add.h"
#include "purchasing/cgth_sele.h"
#include "security/rights.h"

#include <QFrame>
#include <QTabWidget>

namespace {

using F = GridFormat;

// The return's lines under a number, in entry order.
const QList<GridColumn> kLineColumns{{"gl_djh", "单据号", F::Text, 130}, {"g_sn", "商品编号", F::Text, 90},
                                     {"g_name", "商品名称", F::Text, 150}, {"gg_name", "规格型号", F::Text, 90},
                                     {"color_name", "颜色", F::Text, 60},  {"dw_name", "单位", F::Text, 50},
                                     {"th_dj", "单价", F::Money, 80},       {"th_sl", "数量", F::Quantity, 70},
                                     {"th_zje", "总金额", F::Money, 90},    {"t_ph", "备注", F::Text, 100}};

}  // namespace

TF_Cgth::TF_Cgth(QWidget* parent) : DocumentWindow(parent) {
    // Starts from the standard document layout with the supplier as partner; every later
    // assignment only overrides parts of it.
    DocWindowShape s = DocWindowShape::standard(DocKindId::Cgth, DocPartnerShape::supplier());
    s.base = QStringLiteral("cgth");
    s.objectName = QStringLiteral("F_Cgth");
    s.title = QStringLiteral("采购退货");
    s.tabCaptions = {QStringLiteral("采购退货"), QStringLiteral("退货审核"), QStringLiteral("退货查询")};
    s.size = QSize(974, 569);
    s.dateCaption = QStringLiteral("退货日期：");
    s.addOldCaption = QStringLiteral("添加商品(F2)");
    s.payableCaption = QStringLiteral("应收金额：");
    s.paidCaption = QStringLiteral("实收金额：");
    s.settleText = QStringLiteral("余款记入应付帐款");
    s.fixedSettle = 1;
    s.barcode = false;
    s.newGoods = false;
    s.import = false;
    s.partnerAdd = false;
    s.partnerListPanel = false;
    s.partnerFixedWithLines = true;
    s.linesNeedPartner = true;
    s.queryKeyMatchesNumber = true;
    s.queryFromPreviousMonth = true;
    // Position of the audit right within the document's rights.
    s.auditRightPos = 4;
    s.lineQuery = QStringLiteral("Q_Thsp");
    s.auditedQuery = QStringLiteral("Q_Thd");
    s.auditedLinesQuery = QStringLiteral("Q_Thsp2");
    s.summaryMovesQuery = QStringLiteral("Q_GoodsListTh");
    s.summaryFlags = {QStringLiteral("ct")};
    s.queryTypeText = QStringLiteral("采购退货");
    s.pendingMenuExtras = false;
    s.pendingMenuDelete = false;
    s.pendingViewCaption = QStringLiteral("查看单据(&Y)");
    s.checkOneCaption = QStringLiteral("审核单据(&Z)");
    // The query tab shows the returned amounts positive; the goods rows count the returned quantity.
    s.auditedColumns.removeIf([](const GridColumn& c) { return c.field == QLatin1String("yhje"); });
    // Payable, paid and unpaid are totalled on the audited list.
    s.auditedSums = {"yfje", "sfje", "wfje"};
    s.auditedLineColumns = kLineColumns;
    s.auditedLineSums = {"th_sl", "th_zje"};
    // Inserting at index 8 puts the manufacturer column before the column that was ninth;
    // summaryColumns must already hold at least eight columns.
    s.summaryColumns.insert(8, {"g_sccs", "生产厂商", F::Text, 100});
    // The movement and detail grids of a return read plain sl and zje, so the shared gl_sl and
    // gl_zje columns are renamed in place; their sums are set to match just below.
    for (QList<GridColumn>* cols : {&s.summaryMoveColumns, &s.detailColumns})
        for (GridColumn& c : *cols) {
            if (c.field == QLatin1String("gl_sl")) c.field = QStringLiteral("sl");
            if (c.field == QLatin1String("gl_zje")) c.field = QStringLiteral("zje");
        }
    // The chained assignment gives both grids the same two sums.
    s.summaryMoveSums = s.detailSums = {"sl", "zje"};
    s.noLinesMessage = QStringLiteral("没有可保存的商品！");
    s.saveQuestion = QStringLiteral(
        "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
        "单据”面板中，进行修改及审核操作！");
    s.pendingListTitle = QStringLiteral("采购退货审核单据清单");
    s.auditedListTitle = QStringLiteral("采购退货单据表");
    s.summaryListTitle = QStringLiteral("商品采购退货汇总表");
    s.detailListTitle = QStringLiteral("商品采购退货明细表");
    // Each key appears once, but several names also occur as targets (btnSearch2 and btnSearch3
    // swap), so adding or removing a pair can change where another widget's name ends up.
    s.objectNames = {
        {"tyfje", "yfje"},
        {"tchkKey", "tSptxt"},
        {"btnSearch2", "btnSearch3"},
        {"btnSearch3", "btnSearch2"},
        {"tGhsname3", "tchkKey"},
        {"cxGrid2View", "cxGrid21View"},
        {"cxGrid3View", "cxGrid22View"},
        {"cxGrid1View", "cxGrid2View"},
        {"cxGrid11View", "cxGrid3View"},
        {"cxGrid21View", "cxGrid4View"},
        {"cxGrid22View", "cxGrid1View"},
        {"cxGrid35View", "cxGrid5View"},
        {"Label6", "gname"},
        {"gname", "gname2"},
        {"btn_ChaKan", "btn_ChaKan2"},
        {"btn_Exit", "btn_Exit2"},
        {"btn_Prin", "btn_Prin2"},
        {"btn_Chakan3", "btn_ChaKan"},
        {"btn_Exit3", "btn_Exit"},
        {"btn_Prin3", "btn_Prin"},
    };
    s.rightCheck = checkRight;
    s.rightRefusal = rightRefusalText;
    // build must run after every field above is set and before keyTable, whose handlers use
    // widgets such as RzPanelGhs.
    build(s);
    // Replaces the shared window's bindings for these four keys with labelled handlers.
    keyTable(this)
        ->replace(Qt::Key_F2, QStringLiteral("查询"), [this] { btnSearch3Click(); return true; })
        .replace(Qt::Key_F5, QStringLiteral("保存单据（供货商面板打开时：确定）"),
                 [this] {
                     // The panel's button carries F5 while it is shown.
                     if (!RzPanelGhs->isHidden()) btnGhsOKClick();
                     else btnOKClick();
                     return true;
                 })
        .replace(Qt::Key_F9, QStringLiteral("修改所选供货商"), [this] { btnGhsModiClick(); return true; })
        .replace(Qt::Key_Escape, QStringLiteral("关闭供货商面板，没有面板时关闭窗口"), [this] {
            // Esc hides an open supplier panel first; only with the panel hidden does it cancel
            // the window.
            if (!RzPanelGhs->isHidden()) RzPanelGhs->hide();
            else btnCancelClick();
            return true;
        });
}

// Each dialog comes from form<>, as the window that the shared DocumentWindow opens for picking
// goods, editing a line or modifying the supplier.
QDialog* TF_Cgth::pickerForm() { return form<TF_Cgth_Add>(); }
QDialog* TF_Cgth::lineForm() { return form<TF_Cgth_Sele>(); }
QDialog* TF_Cgth::partnerModifyForm() { return form<TF_Ghsgl_Modi>(); }

// Every saved return gets th_jsfs 1 and th_qk 0, in line with the fixed settlement set in the
// constructor.
void TF_Cgth::addSaveFields(QVariantMap& fields) {
    fields.insert(QStringLiteral("th_jsfs"), 1);
    fields.insert(QStringLiteral("th_qk"), 0);
}

// Joins the return's lines in jxc_thsp with jxc_goods for name, unit, spec, colour, manufacturer,
// stock and note, ordered by id (entry order). Because the join is inner, a line whose goods row
// is gone from jxc_goods is not shown. The number is bound as :n.
void TF_Cgth::openAuditedLines(const QString& djh) {
    openQuery(F_DataModule->query(shape().auditedLinesQuery),
              QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz "
                             "from jxc_thsp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=:n order by a.id"),
              {{QStringLiteral("n"), djh}});
}

