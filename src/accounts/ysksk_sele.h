/*
 * Declares the customer payment entry form; only a constructor is added to the base.
 */
#pragma once
#include "accounts/accounts_forms.h"

// "增加收款 / 修改收款".
class TF_Ysksk_Sele : public AccountEntryForm {
    Q_OBJECT
public:
    explicit TF_Ysksk_Sele(QWidget* parent = nullptr);
};
