/*
 * Customer search on the shared partner search form; its criteria go to the TF_Khgl window that
 * form<>() returns.
 */
#include "masterdata/khgl_search.h"

#include "core/forms.h"
#include "masterdata/khgl.h"

TF_Khgl_Search::TF_Khgl_Search(QWidget* parent) : PartnerSearchForm(PartnerSide::customer(), parent) {
    setObjectName(QStringLiteral("F_Khgl_Search"));
}

PartnerListForm* TF_Khgl_Search::listForm() { return form<TF_Khgl>(); }
