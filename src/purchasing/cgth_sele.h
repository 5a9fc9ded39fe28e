#pragma once
// The purchase return's line dialog: return price, quantity and note of one goods item with its
// recent purchases; the amount is price × quantity.
#include "documents/linedialogs.h"

class TF_Cgth_Sele : public DocLineDialog {
    Q_OBJECT
public:
    explicit TF_Cgth_Sele(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
};
