#pragma once
#include "core/uikit.h"

class DataGrid;
class QLabel;
class QPushButton;
class QStackedWidget;

// The stock-take import ("盘点数据导入"): step 1 reads a workbook (column 1 the count, column 2 the
// goods code) into the operator's basket with a status per row; step 2 shows it and imports the
// importable rows into the stock-take named by `targetNumber`.
class TF_Kcpd_Import : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Kcpd_Import(QWidget* parent = nullptr);

    QString targetNumber;  // the new stock-take the rows go into (set by the caller)

    QStackedWidget* steps;
    QLabel* urlExcel;
    QPushButton* btnOpen;
    QPushButton* btnNext3;
    QPushButton* btnExit3;
    DataGrid* cxGrid4View;
    QPushButton* btnPrev4;
    QPushButton* btnImport;
    QPushButton* btnExit4;

    int rowCount() const { return m_rows; }
    int failureCount() const { return m_failures; }

public Q_SLOTS:
    void FormActivate();
    void btnOpenClick();
    bool readWorkbook(const QString& path);  // false (and the message) when it is no workbook
    void btnNext3Click();
    void btnPrev4Click();
    void btnImportClick();
    void urlExcelClick();

protected:

private:
    int m_rows = 0, m_failures = 0;
};
