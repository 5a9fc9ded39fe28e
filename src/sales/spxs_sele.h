#pragma once
// The sale's line dialogs on the shared line dialog: a sold line (price for the customer, discount
// rate, quantity, total; asks when the price after discount is not above the cost or the stock
// runs short) and a gift line (quantity and note only; price 0, rate 1, marked "(赠品)").
#include "documents/linedialogs.h"

class TF_Spxs_Sele : public DocLineDialog {
    Q_OBJECT
public:
    explicit TF_Spxs_Sele(QWidget* parent = nullptr);

protected:
    explicit TF_Spxs_Sele(bool gift, QWidget* parent);
    DocumentWindow* documentWindow() override;
    void openHistory(const QString& goods, const QString& partner) override;
    double proposedPrice(DataQuery* goods) override;
    bool confirmLine(double price, double rate, double qty) override;

private:
    bool m_gift = false;
};

class TF_Spxs_Sele2 : public TF_Spxs_Sele {
    Q_OBJECT
public:
    explicit TF_Spxs_Sele2(QWidget* parent = nullptr);
};
