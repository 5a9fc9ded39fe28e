#pragma once
// The customer return window, and its goods picker and line dialog, on the shared document window
// and line dialogs: amounts stored negative, goods offered from the sales, the price editable only
// with cs_xgdj.
#include "documents/docwindow.h"
#include "documents/linedialogs.h"

class TF_Xsth : public DocumentWindow {
    Q_OBJECT
public:
    explicit TF_Xsth(QWidget* parent = nullptr);

protected:
    QDialog* pickerForm() override;
    QDialog* lineForm() override;
    QDialog* partnerModifyForm() override;
    void addSaveFields(QVariantMap& fields) override;
};

class TF_Xsth_Add : public DocLinePicker {
    Q_OBJECT
public:
    explicit TF_Xsth_Add(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
    QDialog* lineForm() override;
    GoodsListSql goodsListSql(bool classTab, const QString& classSn, const QString& search) override;
};

class TF_Xsth_Sele : public DocLineDialog {
    Q_OBJECT
public:
    explicit TF_Xsth_Sele(QWidget* parent = nullptr);

public Q_SLOTS:
    void FormActivate();

protected:
    DocumentWindow* documentWindow() override;
    void openHistory(const QString& goods, const QString& partner) override;
    double proposedPrice(DataQuery* goods) override;
};
