/*
 * Declares the customer registration entry form; only a constructor is added to the base.
 */
#pragma once
#include "accounts/accounts_forms.h"

// "增加应收款 / 修改应收款".
class TF_Yskdj_Sele : public AccountEntryForm {
    Q_OBJECT
public:
    explicit TF_Yskdj_Sele(QWidget* parent = nullptr);
};
