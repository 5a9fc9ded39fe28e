/*
 * Builds the customer return window from the sales window shape, with its own captions, queries
 * and flags. It also builds the goods picker and line dialog, both on returnLineShape(), which
 * find the window again through form<TF_Xsth>(). The window reaches the picker, the line dialog
 * and the customer edit dialog through the three form overrides.
 */
#include "sales/xsth.h"

#include "books/salesrules.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "masterdata/khgl_modi.h"
#include "sales/salesdoc.h"

#include <QLineEdit>

using F = GridFormat;

TF_Xsth::TF_Xsth(QWidget* parent) : DocumentWindow(parent) {
    // Every field set below overrides what salesWindowShape gives the return kind.
    DocWindowShape s = salesWindowShape(DocKindId::Xsth);
    s.base = QStringLiteral("xsth");
    s.objectName = QStringLiteral("F_Xsth");
    s.title = QStringLiteral("顾客退货");
    s.tabCaptions = {QStringLiteral("销售退货"), QStringLiteral("待审核退货单"), QStringLiteral("退货查询")};
    s.dateCaption = QStringLiteral("收货日期：");
    s.addOldCaption = QStringLiteral("添加商品(F2)");
    s.settleText = QStringLiteral("余款记入应收帐款");
    s.fixedSettle = 1;
    s.barcode = false;
    s.partnerAdd = false;
    s.partnerListPanel = false;
    s.linesNeedPartner = true;
    s.queryKeyMatchesNumber = true;
    s.auditRightPos = 4;
    s.lineQuery = QStringLiteral("Q_Xsth");
    s.auditedQuery = QStringLiteral("Q_Xsthd");
    s.auditedLinesQuery = QStringLiteral("Q_Xsth2");
    s.summaryMovesQuery = QStringLiteral("Q_GoodsXsth");
    s.queryTypeText = QStringLiteral("销售退货");
    s.debtOfShownAmounts = true;
    s.pendingMenuExtras = false;
    s.pendingViewCaption = QStringLiteral("查看单据(&Y)");
    s.pendingMenuDelete = false;
    s.checkOneCaption = QStringLiteral("审核单据(&Z)");
    s.noLinesMessage = QStringLiteral("单据中没有发生业务，不能保存！");
    s.saveQuestion = QStringLiteral(
        "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
        "单据”面板中，进行修改及审核操作！");
    s.pendingListTitle = QStringLiteral("顾客退货审核单据清单");
    s.auditedListTitle = QStringLiteral("销售退货单据表");
    s.summaryListTitle = QStringLiteral("商品销售退货汇总表");
    s.detailListTitle = QStringLiteral("商品销售退货明细表");
    s.objectNames = {{QStringLiteral("jsn"), QStringLiteral("gldjh")},
                     {QStringLiteral("tghs"), QStringLiteral("tkh")},
                     {QStringLiteral("tyfje"), QStringLiteral("lysje")},
                     {QStringLiteral("RzPanelGhs"), QStringLiteral("RzPanelKh")},
                     {QStringLiteral("cxGrid2View"), QStringLiteral("cxGrid21")},
                     {QStringLiteral("cxGrid3View"), QStringLiteral("cxGrid22")}};
    // Called last, once every field of the shape is set.
    build(s);
}

QDialog* TF_Xsth::pickerForm() { return form<TF_Xsth_Add>(); }
QDialog* TF_Xsth::lineForm() { return form<TF_Xsth_Sele>(); }
QDialog* TF_Xsth::partnerModifyForm() { return form<TF_Khgl_Modi>(); }

// Each saved return writes th_qk, a bit column of jxc_xsthd, as 0.
void TF_Xsth::addSaveFields(QVariantMap& fields) { fields.insert(QStringLiteral("th_qk"), 0); }

TF_Xsth_Add::TF_Xsth_Add(QWidget* parent) : DocLinePicker(parent) { build(returnLineShape()); }

DocumentWindow* TF_Xsth_Add::documentWindow() { return form<TF_Xsth>(); }
QDialog* TF_Xsth_Add::lineForm() { return form<TF_Xsth_Sele>(); }

GoodsListSql TF_Xsth_Add::goodsListSql(bool classTab, const QString& classSn, const QString& search) {
    // On tab 2 the goods are those of the selected return's customer.
    return returnGoodsListSql(classTab, classSn, search, listPartner());
}

TF_Xsth_Sele::TF_Xsth_Sele(QWidget* parent) : DocLineDialog(parent) { build(returnLineShape()); }

DocumentWindow* TF_Xsth_Sele::documentWindow() { return form<TF_Xsth>(); }

// The base activation runs first, so this setEnabled has the last word. The price field tgpjjj can
// be edited only while cs_xgdj is on.
void TF_Xsth_Sele::FormActivate() {
    DocLineDialog::FormActivate();
    tgpjjj->setEnabled(G.isOn(QStringLiteral("cs_xgdj")));
}

void TF_Xsth_Sele::openHistory(const QString& goods, const QString& partner) { openSalesHistory(goods, partner); }

// This works as on the sale. The customer's quote counts only when FormMode is the shape's base
// plus "_add", that is, for a new line. An edited line gets the price with quote false.
double TF_Xsth_Sele::proposedPrice(DataQuery* goods) {
    const bool quote = G.FormMode == shape().base + QStringLiteral("_add");
    return saleLinePrice(linePartner(), goods->asString(QStringLiteral("g_sn")), quote);
}
