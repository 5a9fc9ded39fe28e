#pragma once
#include <QDialog>

class DataGrid;
class QLabel;
class QPushButton;
class QSpinBox;

// "年终结算": the year to settle, the settled years' summary rows, export.
class TF_Nzjs : public QDialog {
    Q_OBJECT
public:
    explicit TF_Nzjs(QWidget* parent = nullptr);
    QSpinBox* tyear;
    QLabel* lblPeriod;
    DataGrid* cxGrid1;
    QPushButton* btnOK;
    QPushButton* btnExport;
    QPushButton* btnExit;

public Q_SLOTS:
    void FormActivate();
    void tyearChange();
    void btnOKClick();
    void btnExportClick();

private:
    void reloadGrid();
};
