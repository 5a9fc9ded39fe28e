#pragma once
// The line dialog of both department windows: the quantity of one goods item at its current average
// cost; a requisition may not take more than the stock.
#include "documents/linedialogs.h"

class TF_Bmly_Sele : public DocLineDialog {
    Q_OBJECT
public:
    explicit TF_Bmly_Sele(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
    void openHistory(const QString& goods, const QString& partner) override;
    double proposedPrice(DataQuery* goods) override;
    bool acceptQuantity(double q) override;
};
