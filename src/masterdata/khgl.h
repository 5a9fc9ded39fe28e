#pragma once
#include "masterdata/partner_forms.h"

// Customer list "客户信息".
class TF_Khgl : public PartnerListForm {
    Q_OBJECT
public:
    explicit TF_Khgl(QWidget* parent = nullptr);
    // Criteria handed over by the search dialog.
    QString& strname = criteria[0];
    QString& strlxr = criteria[1];
    QString& strtele = criteria[2];
    QString& straddress = criteria[3];

public Q_SLOTS:
    void btnBjClick();  // "报价": the current customer's quotations

protected:
    QDialog* addDialog() override;
    QDialog* modiDialog() override;
    QDialog* searchDialog() override;
    void openImport() override;
};
