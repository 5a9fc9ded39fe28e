#pragma once
// Pieces the account-set dialogs share.
#include "core/uikit.h"

#include <QDialog>
#include <QString>

class DataQuery;
class QComboBox;
class QFormLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The directory query the account-set window lists and its dialogs work on.
DataQuery* xtztQuery();
extern const char* const kXtztSelect;

// The backup and restore dialogs: group "帐套信息" with the current account set's name and remark,
// "备份位置：" with a browse button, "备份进度：" and "确定(F5)"/"退出(Esc)". A dialog adds what its
// two buttons do and the result it keeps.
class ZtFileDialogBase : public KeyedDialog {
    Q_OBJECT
public:
    QLabel* lblName;
    QLabel* lblNote;
    QLineEdit* tPath;
    QPushButton* btnPath;
    QProgressBar* ProgressBar1;
    QPushButton* btnOK;
    QPushButton* btnExit;

public Q_SLOTS:
    void FormActivate();
    virtual void btnPathClick() = 0;
    virtual void btnOKClick() = 0;
    void btnExitClick();

protected:
    ZtFileDialogBase(QWidget* parent, const QString& objectName, const QString& title);
    virtual void clearResult() = 0;  // forgets the last run's file
};

// The two edits ("帐套名称：" tname, "帐套备注：" tnote, 32 characters each) and "确定(F5)"/"取消(Esc)"
// of the add and modify dialogs.
void buildZtNameNoteDialog(QDialog* d, QLineEdit*& tname, QLineEdit*& tnote, QPushButton*& ok, QPushButton*& cancel);

// A server set's TLS fields: "加密方式：" (disable / require / verify-full, the mode as the item's data)
// and "根证书文件：" with a browse button, used for verify-full only. Shared by the add and modify dialogs.
struct ServerTlsFields {
    QComboBox* mode = nullptr;      // "cbSslMode"
    QLineEdit* caFile = nullptr;    // "tCaFile"
    QPushButton* browse = nullptr;  // "btnCaFile"

    void addTo(QFormLayout* form, QWidget* parent);
    // Shows a set's settings; an empty mode (a set recorded before the mode was kept) gets an item of its own.
    void show(const QString& sslMode, const QString& caFile);
    QString modeValue() const;
    QString caFileValue() const;
};
