#pragma once
#include "security/role_edit.h"

// Modifies the role under the cursor of Q_Role.
class TF_Role_Modi : public RoleEditor {
    Q_OBJECT
public:
    explicit TF_Role_Modi(QWidget* parent = nullptr);

public Q_SLOTS:
    void FormActivate();
    void btnOKClick() override;

private:
    QString m_id;
};
