/*
 * Declares the supplier-side report form; only a constructor is added to its base.
 */
#pragma once
#include "accounts/accounts_forms.h"

// "应付款管理".
class TF_Yfkgl : public AccountReportForm {
    Q_OBJECT
public:
    explicit TF_Yfkgl(QWidget* parent = nullptr);
};
