#pragma once
#include "security/admin_edit.h"

// Modifies the operator under the cursor of Q_Admin. The stored password is never shown: empty
// password edits keep it.
class TF_Admin_Modi : public AdminEditor {
    Q_OBJECT
public:
    explicit TF_Admin_Modi(QWidget* parent = nullptr);

public Q_SLOTS:
    void FormActivate();
    void btnOKClick() override;

private:
    QString m_id;
    QString m_oldName;
};
