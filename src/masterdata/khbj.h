/*
 * Declares the window that lists one customer's quotations, with public grids, a goods-picking
 * panel with its own edit and buttons, and slots for adding, changing, deleting and exporting
 * quotations, plus private helpers that load them and open the edit dialog.
 */
#pragma once
// "客户报价--<customer>": the agreed prices of the customer in PassKhSn, kept by hand.
#include "core/uikit.h"

class DataGrid;
class QFrame;
class QLineEdit;

class TF_Khbj : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Khbj(QWidget* parent = nullptr);

    DataGrid* cxGrid1View;
    DataGrid* cxGridGoods;
    QFrame* RzPanel_Goods;
    QLineEdit* edGoods;
    QPushButton *btnDel, *btnExit, *btnAdd, *btnModi, *btnExport, *btnGoods, *btnOK2, *btnExit2;

public Q_SLOTS:
    void FormActivate();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnExportClick();
    void btnOK2Click();

protected:
    void f5Pressed();
    void done(int r) override;

private:
    void openQuotations();
    void showDialog(const QString& mode, const QString& goods);
};
