#pragma once
// The purchase return window: goods sent back to a supplier. The shared document window with the
// return's data: negative stored amounts, a fixed settlement (the rest stays on the supplier's
// account), no barcode, new goods or import, and the supplier fixed once the return has lines.
#include "documents/docwindow.h"

class TF_Cgth : public DocumentWindow {
    Q_OBJECT
public:
    explicit TF_Cgth(QWidget* parent = nullptr);

    // F2 searches the query tab from any tab, F5 saves, F9 modifies the selected supplier, Esc hides
    // the supplier panel or closes.

protected:
    QDialog* pickerForm() override;
    QDialog* lineForm() override;
    QDialog* partnerModifyForm() override;
    void addSaveFields(QVariantMap& fields) override;
    void openAuditedLines(const QString& djh) override;
};
