#pragma once
#include "accountsets/ztgl_common.h"

// Copies the directory's current account set (QueryXtzt) to a backup file in a chosen folder.
class TF_Ztgl_BackUp : public ZtFileDialogBase {
    Q_OBJECT
public:
    explicit TF_Ztgl_BackUp(QWidget* parent = nullptr);
    QString lastBackupFile() const { return m_lastFile; }

public Q_SLOTS:
    void btnPathClick() override;
    void btnOKClick() override;

protected:
    void clearResult() override { m_lastFile.clear(); }

private:
    QString m_lastFile;
};
