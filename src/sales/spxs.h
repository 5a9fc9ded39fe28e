#pragma once
// The sales window: the shared document window with what a sale does besides: the customer's
// price on barcode lines, kit outbound (F3), gifts, and the profit columns of the query tab.
#include "documents/docwindow.h"

class TF_Spxs : public DocumentWindow {
    Q_OBJECT
public:
    explicit TF_Spxs(QWidget* parent = nullptr);

    QPushButton* btnZpAdd = nullptr;   // 添加赠品 (entry tab)
    QPushButton* btnZpAdd2 = nullptr;  // 添加赠品 (pending tab)


public Q_SLOTS:
    void FormActivate();
    void kitOutbound();    // 材料套料出库(F3)
    void btnZpAddClick();  // gifts on the new document
    void btnZpAdd2Click(); // gifts on the selected unaudited document
    void barcodeEntry();   // Enter in tSptm

protected:
    QDialog* pickerForm() override;
    QDialog* lineForm() override;
    QDialog* partnerAddForm() override;
    QDialog* partnerModifyForm() override;
    QDialog* makeImportDialog() override;
    QDialog* makeAuditDialog() override;
    void addSaveFields(QVariantMap& fields) override;
};
