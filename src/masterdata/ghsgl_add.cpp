/*
 * Supplier add form: PartnerEditForm with the supplier side and false. The type and zone hooks
 * open TF_Ghsgl_Type and TF_Zone.
 */
#include "masterdata/ghsgl_add.h"

#include "core/forms.h"
#include "masterdata/ghsgl_type.h"
#include "masterdata/zone.h"

TF_Ghsgl_Add::TF_Ghsgl_Add(QWidget* parent) : PartnerEditForm(PartnerSide::supplier(), false, parent) {
    setObjectName(QStringLiteral("F_Ghsgl_Add"));
}

QDialog* TF_Ghsgl_Add::typeWindow() { return form<TF_Ghsgl_Type>(); }
QDialog* TF_Ghsgl_Add::zoneWindow() { return form<TF_Zone>(); }
