/*
 * Declares the supplier registration entry form; only a constructor is added to the base.
 */
#pragma once
#include "accounts/accounts_forms.h"

// "增加应付款 / 修改应付款".
class TF_Yfkdj_Sele : public AccountEntryForm {
    Q_OBJECT
public:
    explicit TF_Yfkdj_Sele(QWidget* parent = nullptr);
};
