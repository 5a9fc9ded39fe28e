#pragma once
#include "masterdata/partner_import.h"

// "导入客户数据": customers into jxc_khxx.
class TF_Khgl_Import : public PartnerImportDialog {
    Q_OBJECT
public:
    explicit TF_Khgl_Import(QWidget* parent = nullptr);
};
