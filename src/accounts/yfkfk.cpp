/*
 * Configures the shared entry list form for supplier-side payment entries; its entry dialog comes
 * from form<TF_Yfkfk_Sele>().
 */
#include "accounts/yfkfk.h"

#include "accounts/yfkfk_sele.h"
#include "core/forms.h"

TF_Yfkfk::TF_Yfkfk(QWidget* parent)
    : AccountEntryListForm(AccountSide::supplier(), AccountSide::supplier().payment, parent) {
    setObjectName(QStringLiteral("F_Yfkfk"));
}

QDialog* TF_Yfkfk::entryDialog() { return form<TF_Yfkfk_Sele>(); }
