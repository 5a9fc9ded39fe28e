/*
 * Modifies a customer through the shared partner edit form. It differs from the add dialog only by
 * the true flag passed to the base.
 */
#include "masterdata/khgl_modi.h"

#include "core/forms.h"
#include "masterdata/khgl_type.h"
#include "masterdata/zone.h"

TF_Khgl_Modi::TF_Khgl_Modi(QWidget* parent) : PartnerEditForm(PartnerSide::customer(), true, parent) {
    setObjectName(QStringLiteral("F_Khgl_Modi"));
}

QDialog* TF_Khgl_Modi::typeWindow() { return form<TF_Khgl_Type>(); }
QDialog* TF_Khgl_Modi::zoneWindow() { return form<TF_Zone>(); }
