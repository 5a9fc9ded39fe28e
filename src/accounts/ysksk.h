/*
 * Declares the customer payment list; it overrides only entryDialog to supply its dialog.
 */
#pragma once
#include "accounts/accounts_forms.h"

// "收款登记".
class TF_Ysksk : public AccountEntryListForm {
    Q_OBJECT
public:
    explicit TF_Ysksk(QWidget* parent = nullptr);

protected:
    QDialog* entryDialog() override;
};
