#pragma once
#include "accountsets/ztgl_common.h"

// Replaces the directory's current account set (QueryXtzt) by a chosen backup file.
class TF_Ztgl_Restore : public ZtFileDialogBase {
    Q_OBJECT
public:
    explicit TF_Ztgl_Restore(QWidget* parent = nullptr);
    QString lastSafetyCopy() const { return m_safety; }

public Q_SLOTS:
    void btnPathClick() override;
    void btnOKClick() override;

protected:
    void clearResult() override { m_safety.clear(); }

private:
    QString m_safety;
};
