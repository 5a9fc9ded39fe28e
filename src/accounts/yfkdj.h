/*
 * Declares the supplier registration list; it overrides only entryDialog to supply its dialog.
 */
#pragma once
#include "accounts/accounts_forms.h"

// "应付款登记".
class TF_Yfkdj : public AccountEntryListForm {
    Q_OBJECT
public:
    explicit TF_Yfkdj(QWidget* parent = nullptr);

protected:
    QDialog* entryDialog() override;
};
