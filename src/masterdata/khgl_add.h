/*
 * Declares the add-customer dialog, which overrides only the type and zone windows.
 */
#pragma once
#include "masterdata/partner_forms.h"

// "增加客户".
class TF_Khgl_Add : public PartnerEditForm {
    Q_OBJECT
public:
    explicit TF_Khgl_Add(QWidget* parent = nullptr);

protected:
    QDialog* typeWindow() override;
    QDialog* zoneWindow() override;
};
