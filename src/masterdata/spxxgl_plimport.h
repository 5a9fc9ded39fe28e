#pragma once
// The ingredient lines of the goods item being edited (its code in PassResult), read from a workbook
// of two columns: goods code and quantity.
#include "documents/lineimport.h"

class TF_Spxxgl_PlImport : public LineImportDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_PlImport(QWidget* parent = nullptr);
    static LineImportShape shape();
};
