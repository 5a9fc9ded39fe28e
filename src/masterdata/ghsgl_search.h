#pragma once
#include "masterdata/partner_forms.h"

// "供货商查找": hands its criteria to the supplier list.
class TF_Ghsgl_Search : public PartnerSearchForm {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Search(QWidget* parent = nullptr);

protected:
    PartnerListForm* listForm() override;
};
