#pragma once
// The purchase receipt window: entry of a new receipt, the unaudited receipts with their audit, and
// the audited receipts with their un-audit. Everything but the receipt's own data is the shared
// document window.
#include "documents/docwindow.h"

class TF_Cgjh : public DocumentWindow {
    Q_OBJECT
public:
    explicit TF_Cgjh(QWidget* parent = nullptr);

protected:
    QDialog* pickerForm() override;
    QDialog* lineForm() override;
    QDialog* newGoodsForm() override;
    QDialog* partnerAddForm() override;
    QDialog* partnerModifyForm() override;
    QDialog* makeImportDialog() override;
    QDialog* makeAuditDialog() override;
    void addSaveFields(QVariantMap& fields) override;
};
