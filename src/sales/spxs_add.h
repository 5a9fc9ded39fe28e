#pragma once
// The sale's goods pickers on the shared picker: sold goods (TF_Spxs_Add) and gifts
// (TF_Spxs_Add2, gift goods only). Goods without stock are refused unless cs_kc allows it.
#include "documents/linedialogs.h"

class TF_Spxs_Add : public DocLinePicker {
    Q_OBJECT
public:
    explicit TF_Spxs_Add(QWidget* parent = nullptr);

protected:
    explicit TF_Spxs_Add(bool gifts, QWidget* parent);
    DocumentWindow* documentWindow() override;
    QDialog* lineForm() override;
    QDialog* newGoodsForm() override;
    bool acceptGoods(const QString& code) override;

private:
    bool m_gifts = false;
};

class TF_Spxs_Add2 : public TF_Spxs_Add {
    Q_OBJECT
public:
    explicit TF_Spxs_Add2(QWidget* parent = nullptr);
};
