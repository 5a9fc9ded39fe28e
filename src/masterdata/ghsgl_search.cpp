/*
 * Supplier search form. listForm returns the TF_Ghsgl instance that receives the entered criteria.
 */
#include "masterdata/ghsgl_search.h"

#include "core/forms.h"
#include "masterdata/ghsgl.h"

TF_Ghsgl_Search::TF_Ghsgl_Search(QWidget* parent) : PartnerSearchForm(PartnerSide::supplier(), parent) {
    setObjectName(QStringLiteral("F_Ghsgl_Search"));
}

PartnerListForm* TF_Ghsgl_Search::listForm() { return form<TF_Ghsgl>(); }
