#pragma once
// The line dialog of both production windows: cost, quantity and amount of one goods item.
#include "movements/deptwindow.h"

class TF_Scrk_Sele : public AverageCostLineDialog {
    Q_OBJECT
public:
    explicit TF_Scrk_Sele(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
};
