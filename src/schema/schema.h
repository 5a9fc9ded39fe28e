#pragma once
#include <QString>
#include <QStringList>

// Creates every table of an account set with its seed rows and indexes, in one transaction,
// on the named connection (default: the account set in use).
void createAllTables(const QString& connectionName = QStringLiteral("ADOConn"));

// The account-set directory (codeinfo.dll): jxc_xtzt with its seed row.
void createDirectoryTables(const QString& connectionName = QStringLiteral("ADOConnZT"));

// The names of the tables createAllTables makes, in creation order.
QStringList accountSetTableNames();
