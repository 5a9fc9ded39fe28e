#pragma once
// "销售单数据导入": lines of the new sales document read from a workbook (code, name, …, price in
// column 6, discount rate in column 7, quantity in column 8). The document number is taken from
// PassResult, which the sales window sets before it opens the dialog.
#include "documents/lineimport.h"

class TF_Spxs_Import : public LineImportDialog {
    Q_OBJECT
public:
    explicit TF_Spxs_Import(QWidget* parent = nullptr);
    static LineImportShape shape();
};
