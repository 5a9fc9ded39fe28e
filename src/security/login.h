#pragma once
#include "security/dialogkit.h"

#include <functional>

class QComboBox;
class QFormLayout;

// The login window: account set, operator and password. Opened at start-up and, with FormMode "hb",
// for an operator change from the main window.
class TF_Login : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Login(QWidget* parent = nullptr);

    // What the main window does once an operator is logged in (set by the main window, which sits
    // above this folder).
    static std::function<void()> loggedInHook;

    QComboBox* comZt;
    QComboBox* comAdmin;
    QLineEdit* tpwd;
    QLineEdit* tdbpwd;  // "数据库密码：", shown only for a set on a server
    QLabel* lMsg;
    QLabel* lConn;  // a server set: whether its connection is encrypted
    QPushButton* btnOK;
    QPushButton* btnCancel;

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();
    void btnCancelClick();
    void comZtChange();     // another account set picked: its operators
    void comAdminChange();  // another operator picked: the "初始密码为空" hint

protected:
    void reject() override;  // Esc and the close box are "取消"

public:
    // The chosen set's operators. `tried`: the operator asked to log in (a server set that cannot be
    // reached says why only then, under the fields).
    void loadOperators(bool tried = false);

private:
    bool booksWhole(const QString& file, bool crashed);
    bool operatorHasNoPassword();  // the chosen operator's
    bool connectServerSet(const QString& key, bool tried);  // false: the reason is shown when tried
    QFormLayout* m_form = nullptr;
    bool m_changeMode = false;  // opened for an operator change
    QString m_previousDb;       // the account set in use when an operator change began
};

// The skin of the operator who just logged in: his jxc_skin row, made with "iMaginary" when missing.
QString loginSkinName();
