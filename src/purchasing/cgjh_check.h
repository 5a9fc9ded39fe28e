#pragma once
// "单据审核确认" of the purchase receipt window: one pending receipt audited with the paid amount,
// settlement mode and note of the dialog.
#include "documents/auditdialog.h"

class TF_Cgjh_Check : public AuditDialog {
    Q_OBJECT
public:
    explicit TF_Cgjh_Check(QWidget* parent = nullptr);
};
