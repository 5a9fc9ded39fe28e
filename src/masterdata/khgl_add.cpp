/*
 * Adds a customer through the shared partner edit form, supplying the customer type and zone
 * windows.
 */
#include "masterdata/khgl_add.h"

#include "core/forms.h"
#include "masterdata/khgl_type.h"
#include "masterdata/zone.h"

TF_Khgl_Add::TF_Khgl_Add(QWidget* parent) : PartnerEditForm(PartnerSide::customer(), false, parent) {
    setObjectName(QStringLiteral("F_Khgl_Add"));
}

QDialog* TF_Khgl_Add::typeWindow() { return form<TF_Khgl_Type>(); }
QDialog* TF_Khgl_Add::zoneWindow() { return form<TF_Zone>(); }
