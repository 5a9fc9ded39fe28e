/*
 * Declares the customer-side report form; only a constructor is added to its base.
 */
#pragma once
#include "accounts/accounts_forms.h"

// "应收款管理".
class TF_Yskgl : public AccountReportForm {
    Q_OBJECT
public:
    explicit TF_Yskgl(QWidget* parent = nullptr);
};
