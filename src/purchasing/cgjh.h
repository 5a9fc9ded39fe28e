#pragma once
// The purchase receipt window: entry of a new receipt, the unaudited receipts with their audit, and
// the audited receipts with their un-audit. Everything but the receipt's own data is the shared
// document window.
#include "documents/docwindow.h"

#include <functional>

class TF_Cgjh : public DocumentWindow {
    Q_OBJECT
public:
    explicit TF_Cgjh(QWidget* parent = nullptr);

    // Dialogs of other parts this window opens, supplied where those are built: the document import,
    // and the single-document audit dialog (made for each use and deleted afterwards). Unset: the
    // import does nothing, and "单据审核(&W)" asks and audits the selected document as stored.
    static std::function<QDialog*()> importDialogHook;
    static std::function<QDialog*()> auditDialogHook;

protected:
    QDialog* pickerForm() override;
    QDialog* lineForm() override;
    QDialog* newGoodsForm() override;
    QDialog* partnerAddForm() override;
    QDialog* partnerModifyForm() override;
    QDialog* makeImportDialog() override { return importDialogHook ? importDialogHook() : nullptr; }
    QDialog* makeAuditDialog() override { return auditDialogHook ? auditDialogHook() : nullptr; }
    void addSaveFields(QVariantMap& fields) override;
};
