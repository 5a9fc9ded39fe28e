#pragma once
// The goods picker and the count dialog of the stock-take: the shared line dialogs with a count in
// place of a priced line. A new count proposes the book stock; the basket keeps that stock (ts_dj)
// beside the count (ts_sl).
#include "documents/linedialogs.h"

class TF_Kcpd_Add : public DocLinePicker {
    Q_OBJECT
public:
    explicit TF_Kcpd_Add(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
    QDialog* lineForm() override;
};

class TF_Kcpd_Sele : public DocLineDialog {
    Q_OBJECT
public:
    explicit TF_Kcpd_Sele(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
    void openHistory(const QString& goods, const QString& partner) override;
    bool acceptQuantity(double q) override;  // 0 is a count; below 0 is refused
};

DocLineShape stockTakeLineShape();
