/*
 * Declares the supplier type dictionary, which overrides refillCaller to refresh the supplier add
 * or modify form.
 */
#pragma once
#include "masterdata/partner_dict.h"

// Supplier types: "基本资料设置", tab "供货商类型设置".
class TF_Ghsgl_Type : public PartnerDictForm {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Type(QWidget* parent = nullptr);

protected:
    void refillCaller(const QString& caller, const QString& name) override;
};
