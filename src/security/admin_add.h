/*
 * An AdminEditor whose OK inserts a new jxc_admin row.
 */
#pragma once
#include "security/admin_edit.h"

// Adds an operator.
class TF_Admin_Add : public AdminEditor {
    Q_OBJECT
public:
    explicit TF_Admin_Add(QWidget* parent = nullptr);

public Q_SLOTS:
    void FormActivate();
    void btnOKClick() override;
};
