/*
 * Configures the shared entry form for supplier-side payment entries; the constructor adds nothing
 * beyond that.
 */
#include "accounts/yfkfk_sele.h"

TF_Yfkfk_Sele::TF_Yfkfk_Sele(QWidget* parent) : AccountEntryForm(AccountSide::supplier(), AccountSide::supplier().payment, parent) {
    setObjectName(QStringLiteral("F_Yfkfk_Sele"));
}
