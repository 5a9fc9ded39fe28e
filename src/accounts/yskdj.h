/*
 * Declares the customer registration list; it overrides only entryDialog to supply its dialog.
 */
#pragma once
#include "accounts/accounts_forms.h"

// "应收款登记".
class TF_Yskdj : public AccountEntryListForm {
    Q_OBJECT
public:
    explicit TF_Yskdj(QWidget* parent = nullptr);

protected:
    QDialog* entryDialog() override;
};
