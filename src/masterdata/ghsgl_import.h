#pragma once
#include "masterdata/partner_import.h"

// "导入供货商信息": suppliers into jxc_ghsxx.
class TF_Ghsgl_Import : public PartnerImportDialog {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Import(QWidget* parent = nullptr);
};
