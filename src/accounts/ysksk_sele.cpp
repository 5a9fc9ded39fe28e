/*
 * Configures the shared entry form for customer-side payment entries; the constructor adds nothing
 * beyond that.
 */
#include "accounts/ysksk_sele.h"

TF_Ysksk_Sele::TF_Ysksk_Sele(QWidget* parent) : AccountEntryForm(AccountSide::customer(), AccountSide::customer().payment, parent) {
    setObjectName(QStringLiteral("F_Ysksk_Sele"));
}
