/*
 * Declares the add-role dialog built on the shared role editor.
 */
#pragma once
#include "security/role_edit.h"

// Adds a role.
class TF_Role_Add : public RoleEditor {
    Q_OBJECT
public:
    explicit TF_Role_Add(QWidget* parent = nullptr);

public Q_SLOTS:
    void FormActivate();
    void btnOKClick() override;
};
