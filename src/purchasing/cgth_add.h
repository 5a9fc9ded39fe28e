#pragma once
// The purchase return's goods picker: the shared picker without new goods or filters, listing with
// cs_ct only goods bought from the return's supplier, and refusing goods without stock (unless cs_kc).
#include "documents/linedialogs.h"

class TF_Cgth_Add : public DocLinePicker {
    Q_OBJECT
public:
    explicit TF_Cgth_Add(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
    QDialog* lineForm() override;
    GoodsListSql goodsListSql(bool classTab, const QString& classSn, const QString& search) override;
    bool acceptGoods(const QString& code) override;
};

// The line description the purchase return's two dialogs share.
DocLineShape purchaseReturnLineShape();
