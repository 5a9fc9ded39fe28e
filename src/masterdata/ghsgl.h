#pragma once
#include "masterdata/partner_forms.h"

// Supplier list "供货商信息".
class TF_Ghsgl : public PartnerListForm {
    Q_OBJECT
public:
    explicit TF_Ghsgl(QWidget* parent = nullptr);
    // Criteria handed over by the search dialog.
    QString& ghsname = criteria[0];
    QString& ghslxr = criteria[1];
    QString& ghstele = criteria[2];
    QString& ghsaddress = criteria[3];

protected:
    QDialog* addDialog() override;
    QDialog* modiDialog() override;
    QDialog* searchDialog() override;
    void openImport() override;
};
