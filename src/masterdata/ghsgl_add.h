/*
 * Declares the supplier add form and its type and zone window hooks.
 */
#pragma once
#include "masterdata/partner_forms.h"

// "添加供货商".
class TF_Ghsgl_Add : public PartnerEditForm {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Add(QWidget* parent = nullptr);

protected:
    QDialog* typeWindow() override;
    QDialog* zoneWindow() override;
};
