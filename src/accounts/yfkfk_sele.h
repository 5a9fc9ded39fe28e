/*
 * Declares the supplier payment entry form; only a constructor is added to the base.
 */
#pragma once
#include "accounts/accounts_forms.h"

// "增加付款 / 修改付款".
class TF_Yfkfk_Sele : public AccountEntryForm {
    Q_OBJECT
public:
    explicit TF_Yfkfk_Sele(QWidget* parent = nullptr);
};
