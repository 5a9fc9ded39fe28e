#pragma once
// The line dialog of both department windows: the quantity of one goods item at its current average
// cost; a requisition may not take more than the stock.
#include "movements/deptwindow.h"

class TF_Bmly_Sele : public AverageCostLineDialog {
    Q_OBJECT
public:
    explicit TF_Bmly_Sele(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
    bool acceptQuantity(double q) override;
};
