#pragma once
// The kit picker: chooses a kit goods item (g_tssp) and a number of sets. The sale's kit outbound
// shows the retail price; the department requisition (FormMode "bmly") shows the cost instead.
// Closing with "确定(F5)" leaves PassResult "ok"; the caller reads gsn, gname and sets().
#include "core/uikit.h"

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_Spxs_Clsele : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Spxs_Clsele(QWidget* parent = nullptr);

    QLineEdit* tkey = nullptr;
    DataGrid* cxGrid = nullptr;   // kits, on Q_Goods3
    DataGrid* cxGrid1 = nullptr;  // the chosen kit's components, on Q_Plxx
    QLabel* gsn = nullptr;
    QLabel* gname = nullptr;
    QLineEdit* tsl = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    double sets() const;

public Q_SLOTS:
    void FormActivate();
    void openKits();       // the kit list, filtered by tkey
    void chooseKit(int row);
    void btnOKClick();

protected:
    void done(int r) override;
};
