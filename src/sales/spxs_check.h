#pragma once
// "单据审核确认" of the sales window: one pending sales document audited with the received amount,
// settlement mode and remark of the dialog.
#include "documents/auditdialog.h"

class TF_Spxs_Check : public AuditDialog {
    Q_OBJECT
public:
    explicit TF_Spxs_Check(QWidget* parent = nullptr);
};
