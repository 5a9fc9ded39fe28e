/*
 * Builds the purchase receipt window on the shared document window with the supplier as partner,
 * setting its captions, settlement kinds, line query and rights. The overrides hand the window its
 * own dialogs: the goods picker, line dialog, new-goods dialog, supplier add and modify, import,
 * and audit. addSaveFields adds two fixed fields to every saved receipt.
 */
#include "purchasing/cgjh.h"

#include "core/forms.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_modi.h"
#include "purchasing/cgjh_add.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgjh_goods_add.h"
#include "purchasing/cgjh_import.h"
#include "purchasing/cgjh_sele.h"
#include "security/rights.h"


TF_Cgjh::TF_Cgjh(QWidget* parent) : DocumentWindow(parent) {
    // The standard shape with the supplier partner supplies everything not set below.
    DocWindowShape s = DocWindowShape::standard(DocKindId::Cgjh, DocPartnerShape::supplier());
    s.base = QStringLiteral("cgjh");
    s.objectName = QStringLiteral("F_Cgjh");
    s.title = QStringLiteral("采购入库");
    s.tabCaptions = {QStringLiteral("采购入库"), QStringLiteral("待审核采购单"), QStringLiteral("采购入库查询")};
    s.dateCaption = QStringLiteral("入库日期：");
    s.addOldCaption = QStringLiteral("老商品添加(F2)");
    // Settlement and balancing both use the "cg" kind, which the audit dialog's settleKind also
    // uses.
    s.settleKind = QStringLiteral("cg");
    s.balancingKind = QStringLiteral("cg");
    s.lineQuery = QStringLiteral("Q_Jhsp");
    s.queryTypeText = QStringLiteral("采购入库");
    // The summary takes lines flagged "cj" and "ct".
    s.summaryFlags = {QStringLiteral("cj"), QStringLiteral("ct")};
    // The partner grid gets a supplier-type column after the standard columns.
    s.partnerColumns.append({QStringLiteral("gt_name"), QStringLiteral("供货商类型"), GridFormat::Text, 100});
    s.saveQuestion = QStringLiteral(
        "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的采购单，可以在“待审核采\r\n\r\n"
        "购单”面板中，进行修改及审核操作！");
    s.pendingListTitle = QStringLiteral("采购审核单据清单");
    s.auditedListTitle = QStringLiteral("供货商采购业务单据表");
    s.summaryListTitle = QStringLiteral("商品采购进货汇总表");
    s.detailListTitle = QStringLiteral("商品采购进货明细表");
    s.rightCheck = checkRight;
    s.rightRefusal = rightRefusalText;
    build(s);
}

QDialog* TF_Cgjh::pickerForm() { return form<TF_Cgjh_Add>(); }
// The import is made once and kept; the audit dialog is made for each use (the window deletes it).
QDialog* TF_Cgjh::makeImportDialog() { return form<TF_Cgjh_Import>(); }
QDialog* TF_Cgjh::makeAuditDialog() { return new TF_Cgjh_Check(); }
QDialog* TF_Cgjh::lineForm() { return form<TF_Cgjh_Sele>(); }
QDialog* TF_Cgjh::newGoodsForm() { return form<TF_Cgjh_Goods_Add>(); }
QDialog* TF_Cgjh::partnerAddForm() { return form<TF_Ghsgl_Add>(); }
QDialog* TF_Cgjh::partnerModifyForm() { return form<TF_Ghsgl_Modi>(); }

// Every saved receipt is written with j_yhje 0.0 and j_th 0.
void TF_Cgjh::addSaveFields(QVariantMap& fields) {
    fields.insert(QStringLiteral("j_yhje"), 0.0);
    fields.insert(QStringLiteral("j_th"), 0);
}
