#pragma once
// The purchase line dialog: one goods item with its recent purchases; takes price, quantity,
// amount and note, and writes a basket row or a document line according to FormMode.
#include "documents/linedialogs.h"

class TF_Cgjh_Sele : public DocLineDialog {
    Q_OBJECT
public:
    explicit TF_Cgjh_Sele(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
};
