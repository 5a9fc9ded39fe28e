#pragma once
// The line dialog of both production windows: cost, quantity and amount of one goods item.
#include "documents/linedialogs.h"

class TF_Scrk_Sele : public DocLineDialog {
    Q_OBJECT
public:
    explicit TF_Scrk_Sele(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
    void openHistory(const QString& goods, const QString& partner) override;
    double proposedPrice(DataQuery* goods) override;
};
