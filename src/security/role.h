#pragma once
#include "security/dialogkit.h"

class DataGrid;
class DataQuery;

// The roles and their rights (shared query Q_Role).
class TF_Role : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Role(QWidget* parent = nullptr);

    DataGrid* cxGrid1;
    QPushButton* btnAdd;
    QPushButton* btnModi;
    QPushButton* btnDel;
    QPushButton* btnExit;

    bool selectRole(const QString& rSn);  // puts the grid on the role with this code

public Q_SLOTS:
    void FormActivate();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnExitClick();

protected:
    void done(int r) override;

private:
    DataQuery* roles() const;
    int currentRow() const;
};
