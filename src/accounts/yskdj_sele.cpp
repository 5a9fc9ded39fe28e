/*
 * Configures the shared entry form for customer-side registration entries; the constructor adds
 * nothing beyond that.
 */
#include "accounts/yskdj_sele.h"

TF_Yskdj_Sele::TF_Yskdj_Sele(QWidget* parent) : AccountEntryForm(AccountSide::customer(), AccountSide::customer().registration, parent) {
    setObjectName(QStringLiteral("F_Yskdj_Sele"));
}
