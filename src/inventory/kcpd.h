#pragma once
// The stock-take ("库存盘点"): the shared document window for a kind without a partner and without
// money. Lines carry the counted and the book quantity; the audit sets each goods item's stock to
// its count, and the date guards of the engine's stock-take kind keep counts and movements apart.
#include "documents/docwindow.h"

class TF_Kcpd : public DocumentWindow {
    Q_OBJECT
public:
    explicit TF_Kcpd(QWidget* parent = nullptr);

    // Keys only while the first tab is shown: F2 adds goods, F5 saves, Esc closes.

protected:
    QDialog* pickerForm() override;
    QDialog* lineForm() override;
    QDialog* makeImportDialog() override;
};
