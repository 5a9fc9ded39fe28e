/*
 * Supplier modify form, set up like the add form except that PartnerEditForm receives true. The
 * type and zone hooks return TF_Ghsgl_Type and TF_Zone.
 */
#include "masterdata/ghsgl_modi.h"

#include "core/forms.h"
#include "masterdata/ghsgl_type.h"
#include "masterdata/zone.h"

TF_Ghsgl_Modi::TF_Ghsgl_Modi(QWidget* parent) : PartnerEditForm(PartnerSide::supplier(), true, parent) {
    setObjectName(QStringLiteral("F_Ghsgl_Modi"));
}

QDialog* TF_Ghsgl_Modi::typeWindow() { return form<TF_Ghsgl_Type>(); }
QDialog* TF_Ghsgl_Modi::zoneWindow() { return form<TF_Zone>(); }
