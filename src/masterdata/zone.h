#pragma once
#include "masterdata/partner_dict.h"

// Zones shared by suppliers and customers: "基本资料设置", tab "所属地区设置".
class TF_Zone : public PartnerDictForm {
    Q_OBJECT
public:
    explicit TF_Zone(QWidget* parent = nullptr);

protected:
    void refillCaller(const QString& caller, const QString& name) override;
};
