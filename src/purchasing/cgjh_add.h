#pragma once
// The purchase goods picker: search the catalogue, collect goods with price and quantity in the
// operator's basket (jxc_tempspxf), and move the basket into the document in one step.
#include "documents/linedialogs.h"

class TF_Cgjh_Add : public DocLinePicker {
    Q_OBJECT
public:
    explicit TF_Cgjh_Add(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
    QDialog* lineForm() override;
    QDialog* newGoodsForm() override;
};

// The line description the purchase receipt's two dialogs share.
DocLineShape purchaseLineShape();
