#pragma once
// "采购进货单导入": lines of the new receipt read from a workbook (code, name, …, price in column 6,
// quantity in column 7).
#include "documents/lineimport.h"

class TF_Cgjh_Import : public LineImportDialog {
    Q_OBJECT
public:
    explicit TF_Cgjh_Import(QWidget* parent = nullptr);
    static LineImportShape shape();
};
