/*
 * Configures the shared entry form for supplier-side registration entries; the constructor adds
 * nothing beyond that.
 */
#include "accounts/yfkdj_sele.h"

TF_Yfkdj_Sele::TF_Yfkdj_Sele(QWidget* parent) : AccountEntryForm(AccountSide::supplier(), AccountSide::supplier().registration, parent) {
    setObjectName(QStringLiteral("F_Yfkdj_Sele"));
}
