/*
 * Declares the supplier payment list; it overrides only entryDialog to supply its dialog.
 */
#pragma once
#include "accounts/accounts_forms.h"

// "付款登记".
class TF_Yfkfk : public AccountEntryListForm {
    Q_OBJECT
public:
    explicit TF_Yfkfk(QWidget* parent = nullptr);

protected:
    QDialog* entryDialog() override;
};
