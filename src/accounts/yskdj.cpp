/*
 * Configures the shared entry list form for customer-side registration entries; its entry dialog
 * comes from form<TF_Yskdj_Sele>().
 */
#include "accounts/yskdj.h"

#include "accounts/yskdj_sele.h"
#include "core/forms.h"

TF_Yskdj::TF_Yskdj(QWidget* parent)
    : AccountEntryListForm(AccountSide::customer(), AccountSide::customer().registration, parent) {
    setObjectName(QStringLiteral("F_Yskdj"));
}

QDialog* TF_Yskdj::entryDialog() { return form<TF_Yskdj_Sele>(); }
