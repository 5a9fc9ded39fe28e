#pragma once
#include "security/dialogkit.h"

#include <QStringList>

class DataQuery;
class QCheckBox;
class QGroupBox;
class QTreeWidget;

// The fields the role add and modify dialogs share: the name and the check tree of rights.
class RoleEditor : public KeyedDialog {
    Q_OBJECT
public:
    explicit RoleEditor(QWidget* parent = nullptr);

    QGroupBox* grpInfo;
    QLineEdit* tname;
    QGroupBox* grpRights;
    QTreeWidget* chkTree;
    QCheckBox* chkAll;  // "全选"
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The permission strings the tree stands for, in group order (cggl, xsgl, kcgl, tjgl, wlzk, qtcz).
    QStringList roleStrings() const;
    // Checks leaf n of a group when character n of that group's string is "1".
    void buildTree(const QHash<QString, QString>& strings = {});

public Q_SLOTS:
    virtual void btnOKClick() = 0;
    void chkAllClick(bool checked);

protected:
    QString checkedName();  // the stored form of the name, or "" after the refusal was shown
    // Writes name and strings into the current row of Q_Role (after append or edit) and posts it.
    void writeRole(const QString& name);
    static DataQuery* openRoles();
};
