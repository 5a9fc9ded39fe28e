/*
 * Describes the purchase receipt's audit dialog as a shape, and the constructor passes that shape
 * to AuditDialog. The shape sets the dialog size, labels, the paid-amount edit, the "cg"
 * settlement kind and a note limit of 100. The options set the account text and ask for the
 * handler to be copied, the balance to be applied at audit and the discount to be reset.
 */
#include "purchasing/cgjh_check.h"

namespace {
AuditDialogShape shape() {
    AuditDialogShape s;
    s.kind = DocKindId::Cgjh;
    s.objectName = QStringLiteral("F_Cgjh_Check");
    s.size = QSize(542, 300);
    s.partnerLabel = QStringLiteral("供  货  商：");
    s.payableLabel = QStringLiteral("应付金额：");
    s.paidLabel = QStringLiteral("实付金额：");
    s.paidEdit = QStringLiteral("tsfje");
    s.settleKind = QStringLiteral("cg");
    // Notes longer than 100 are cut off or refused, depending on AuditDialog.
    s.noteLimit = 100;
    s.options.accountText = QStringLiteral("采购进货单审核");
    s.options.copyHandler = true;
    s.options.balanceAtAudit = true;
    s.options.resetDiscount = true;
    return s;
}
}  // namespace

TF_Cgjh_Check::TF_Cgjh_Check(QWidget* parent) : AuditDialog(shape(), parent) {}
