/*
 * Configures the shared entry list form for supplier-side registration entries; its entry dialog
 * comes from form<TF_Yfkdj_Sele>().
 */
#include "accounts/yfkdj.h"

#include "accounts/yfkdj_sele.h"
#include "core/forms.h"

TF_Yfkdj::TF_Yfkdj(QWidget* parent)
    : AccountEntryListForm(AccountSide::supplier(), AccountSide::supplier().registration, parent) {
    setObjectName(QStringLiteral("F_Yfkdj"));
}

QDialog* TF_Yfkdj::entryDialog() { return form<TF_Yfkdj_Sele>(); }
