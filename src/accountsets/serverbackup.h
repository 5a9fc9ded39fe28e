#pragma once
// Backups of account sets on a PostgreSQL server: a dump in pg_dump's custom format, restored with
// pg_restore into a new database beside the set's own, proven there, and only then used by the set.
// The password reaches the tools through a password file of their own (mode 0600, removed after),
// never their command line. Failures throw DbError with a message meant for the operator.
#include "accountsets/dbfiles.h"
#include "core/serverdb.h"

#include <QDateTime>
#include <QString>

// What a file chosen for a restore is, by its first bytes.
enum class BackupFileKind { Missing, FileSet, ServerDump, Other };
BackupFileKind backupFileKind(const QString& path);

// The message for a backup of the other kind than the set it is to be restored into.
QString wrongBackupKindText(BackupFileKind kind, bool forServerSet);

// A dump of the database at destPath (replaced when it exists): written beside it and moved into place
// only when pg_dump has finished well.
void dumpServerDatabase(const ServerTarget& target, const QString& destPath, const CopyProgress& progress = {});

// <account-set name>yy_MM_dd_hh_mm_ss.dump
QString serverBackupFileName(const QString& accountSetName, const QDateTime& at);

// The database a restore makes: the set's own name + "_r" + yyMMdd_hhmmss, shortened to fit the
// server's 63-byte names.
QString restoredDatabaseName(const QString& database, const QDateTime& at);

struct ServerRestore {
    QString oldKey;        // the directory key the set had (its database is kept as it was)
    QString newKey;        // the key it has now
    ServerTarget restored;  // the new database
};

// Restores a dump onto the server set `key`: a new, empty database on the same server (made by the
// set's own role), pg_restore into it, then the restore proof (every table, the upgrade, the books
// checker; faults go to acceptFaults). Only then every directory row naming `key` is pointed at the new
// database. ADOConn, when open, is connected again afterwards (to the new database when it had this set
// open, then `afterSwap` runs). On failure the set and the directory stay as they were and the new
// database is dropped.
ServerRestore restoreServerAccountSet(const QString& dumpPath, const QString& key, const CopyProgress& progress = {},
                                      const AcceptBooksFaults& acceptFaults = {},
                                      const std::function<void()>& afterSwap = {});
