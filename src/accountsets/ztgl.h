#pragma once
#include <QDialog>

class DataGrid;
class DataQuery;
class QAction;
class QPushButton;
class QToolButton;

// The first thing a change to the account sets does (add, modify, delete, backup, restore): 帐套管理
// (qtcz 8), refused with its message. While the window is open the right it read on opening holds.
bool requireAccountSetRight();

// The account-set window: the directory jxc_xtzt with add, modify, backup/restore and delete.
// While it is open the current account set's database is disconnected; closing reconnects it.
class TF_Ztgl : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ztgl(QWidget* parent = nullptr);
    ~TF_Ztgl() override;

    DataGrid* cxGrid1;
    QPushButton* btnAdd;
    QPushButton* btnModi;
    QToolButton* btnBackup;  // drop-down: actBackup, actRestore
    QAction* actBackup;
    QAction* actRestore;
    QPushButton* btnDel;
    QPushButton* btnExit;

    bool isConnectedToDirectory() const { return m_opened; }
    // 帐套管理 (qtcz 8) as it was when the window opened: the role is read before the account set is
    // disconnected.
    bool rightGranted() const { return m_granted; }

public Q_SLOTS:
    void FormActivate();
    void FormClose();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnExitClick();
    void actBackupClick();
    void actRestoreClick();

protected:
    void done(int r) override;

private:
    DataQuery* xtzt() const;
    void reopen(const QVariant& keepId);
    void ensureDefaultZt();

    bool m_opened = false;
    bool m_granted = false;
    QString m_reconnectFile;  // the account set ADOConn had open when the window opened
};

// Text of a yes/no column as read from the directory: on unless empty, "0" or "False".
bool ztFlagOn(const QString& text);
