#pragma once
#include <QDialog>

class DataGrid;
class DataQuery;

// Customer levels "客户类型": the six fixed price levels, which can only be renamed.
class TF_Khgl_Type : public QDialog {
    Q_OBJECT
public:
    explicit TF_Khgl_Type(QWidget* parent = nullptr);
    DataQuery* rows() const;
    DataGrid* grid() const { return m_grid; }
    bool selectSn(const QString& ktSn);

public Q_SLOTS:
    void FormActivate();
    void btnModiClick();  // "修改": the rename dialog
    void btnOKClick();    // "确定": hands the level to the calling dialog
    void btnExitClick();

private:
    void reload();
    DataGrid* m_grid = nullptr;
};
