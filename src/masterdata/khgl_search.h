#pragma once
#include "masterdata/partner_forms.h"

// "客户查找": hands its criteria to the customer list.
class TF_Khgl_Search : public PartnerSearchForm {
    Q_OBJECT
public:
    explicit TF_Khgl_Search(QWidget* parent = nullptr);

protected:
    PartnerListForm* listForm() override;
};
