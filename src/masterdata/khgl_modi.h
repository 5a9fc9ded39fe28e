/*
 * Declares the modify-customer dialog, which overrides only the type and zone windows.
 */
#pragma once
#include "masterdata/partner_forms.h"

// "修改客户".
class TF_Khgl_Modi : public PartnerEditForm {
    Q_OBJECT
public:
    explicit TF_Khgl_Modi(QWidget* parent = nullptr);

protected:
    QDialog* typeWindow() override;
    QDialog* zoneWindow() override;
};
