/*
 * Configures the shared AuditDialog for sales documents: customer and receivable labels, tssje as
 * the paid edit and xs settlement. Its options balance at audit, reset the discount and write a
 * log line whose two placeholders are filled by the dialog.
 */
#include "sales/spxs_check.h"

namespace {
AuditDialogShape shape() {
    AuditDialogShape s;
    s.kind = DocKindId::Spxs;
    s.objectName = QStringLiteral("F_Spxs_Check");
    s.size = QSize(542, 303);
    s.partnerLabel = QStringLiteral("客户名称：");
    s.payableLabel = QStringLiteral("应收金额：");
    s.paidLabel = QStringLiteral("实收金额：");
    s.paidEdit = QStringLiteral("tssje");
    s.settleKind = QStringLiteral("xs");
    s.liteEscape = true;
    s.options.accountText = QStringLiteral("商品销售单审核");
    s.options.balanceAtAudit = true;
    s.options.resetDiscount = true;
    s.options.logText = QStringLiteral("销售单%1通过审核，共%2种商品");
    return s;
}
}  // namespace

TF_Spxs_Check::TF_Spxs_Check(QWidget* parent) : AuditDialog(shape(), parent) {}
