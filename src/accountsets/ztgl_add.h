#pragma once
#include "accountsets/ztgl_common.h"
#include "core/uikit.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// New account set: a directory row and its database, either a file (a copy of the default account
// set's file) or an empty database on a PostgreSQL server, given every table and seed row.
class TF_Ztgl_Add : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Ztgl_Add(QWidget* parent = nullptr);

    QLineEdit* tname;
    QLineEdit* tnote;
    QRadioButton* rbFile;    // "本机文件"
    QRadioButton* rbServer;  // "数据库服务器"
    QGroupBox* gbServer;
    QLineEdit* tHost;
    QSpinBox* tPort;
    QLineEdit* tDb;
    QLineEdit* tUser;
    QLineEdit* tPwd;  // used to make the set, never stored
    ServerTlsFields tls;  // follows the host (require off this machine) until the operator picks a mode
    QPushButton* btnOK;
    QPushButton* btnCancel;

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();
    void btnCancelClick();
    void kindChange();

private:
    bool m_tlsChosen = false;
    bool addFileSet(const QString& sn, const QString& name);
    bool addServerSet(const QString& sn, const QString& name);
};
