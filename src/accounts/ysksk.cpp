/*
 * Configures the shared entry list form for customer-side payment entries; its entry dialog comes
 * from form<TF_Ysksk_Sele>().
 */
#include "accounts/ysksk.h"

#include "accounts/ysksk_sele.h"
#include "core/forms.h"

TF_Ysksk::TF_Ysksk(QWidget* parent)
    : AccountEntryListForm(AccountSide::customer(), AccountSide::customer().payment, parent) {
    setObjectName(QStringLiteral("F_Ysksk"));
}

QDialog* TF_Ysksk::entryDialog() { return form<TF_Ysksk_Sele>(); }
