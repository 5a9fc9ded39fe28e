#pragma once
#include <QHash>
#include <QString>
#include <initializer_list>

// Roles and operators written straight into the test database, for tests of rights and logins.

// A right string of `length` characters with "1" at the given 1-based positions ("0100" ...).
QString rightsString(int length, std::initializer_list<int> granted = {});

// A role with the given strings (cggl, xsgl, kcgl, tjgl, wlzk, qtcz; missing ones are all "0").
// Returns its r_sn.
QString makeRole(const QString& name, const QHash<QString, QString>& strings = {});

// An operator in a role, with the password stored as the program stores it. Returns its a_sn.
QString makeOperator(const QString& name, const QString& rSn, const QString& password = {});

// The session becomes that operator's (CurrentAdmin and CurrentRoleSn), as after a login.
void actAs(const QString& name);
