/*
 * Declares the supplier modify form and its type and zone window hooks.
 */
#pragma once
#include "masterdata/partner_forms.h"

// "修改供货商".
class TF_Ghsgl_Modi : public PartnerEditForm {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Modi(QWidget* parent = nullptr);

protected:
    QDialog* typeWindow() override;
    QDialog* zoneWindow() override;
};
