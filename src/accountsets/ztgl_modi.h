#pragma once
#include "accountsets/ztgl_common.h"
#include "core/uikit.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Modify the name and remark of the directory's current row (QueryXtzt), and a server set's TLS settings
// (which are part of its key, zt_dbname: a changed mode gives the set a new key).
class TF_Ztgl_Modi : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Ztgl_Modi(QWidget* parent = nullptr);

    QLineEdit* tname;
    QLineEdit* tnote;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QGroupBox* gbServer;  // a server set only
    QLabel* lServer;      // the server, as the set names it
    ServerTlsFields tls;

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();
    void btnCancelClick();

protected:
};
