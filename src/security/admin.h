#pragma once
#include "security/dialogkit.h"

class DataGrid;
class DataQuery;
class QAction;
class QMenu;

// Reopens the shared query Q_Admin with the operator window's search, on the row with `keepId` when given.
void reopenAdminQuery(const QString& keepId = QString());

// The operators of the current account set (shared query Q_Admin).
class TF_Admin : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Admin(QWidget* parent = nullptr);

    DataGrid* cxGrid1;
    QLabel* lblCount;  // "数量：" + rows
    QLineEdit* tkey;
    QPushButton* btnSearch;
    QPushButton* btnAdd;
    QPushButton* btnModi;
    QPushButton* btnDel;
    QPushButton* btnExit;
    QMenu* popMenu;
    QAction* actAdd;
    QAction* actModi;
    QAction* actDel;
    QAction* actCopy;
    QAction* actPaste;

    bool hasCopy() const { return m_copied; }
    QString searchKey() const { return m_searchKey; }
    // Puts the grid on the operator with this name (tests and callers that know the name).
    bool selectOperator(const QString& name);

public Q_SLOTS:
    void FormActivate();
    void btnSearchClick();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnExitClick();
    void actCopyClick();
    void actPasteClick();

protected:
    void done(int r) override;

private:
    DataQuery* admins() const;
    int currentRow() const;  // the query row under the grid's cursor, -1 when the list is empty
    void reopen(const QString& keepId = QString());  // Q_Admin again, the grid on `keepId`
    void updateCount();

    QString m_searchKey;
    bool m_copied = false;
    QString m_copyName, m_copyRole, m_copyPwd;
    double m_copyZreoje = 0;
};
