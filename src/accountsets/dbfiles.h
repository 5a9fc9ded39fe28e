#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// Copies of whole account-set database files: backups, restores and new account sets.
// Every copy goes through SQLite's online backup API, so it is consistent even while the source is
// open, and it is built beside its destination and moved into place only when complete.
// Failures throw DbError with a message meant for the operator.

// Percent done, 0..100, called while a copy runs.
using CopyProgress = std::function<void(int percent)>;

// A consistent copy of the database srcPath at destPath (replaced when it exists). The copy is a
// self-contained file (rollback journal, no -wal beside it). What a file of that name left beside it
// (a hot journal, a WAL) is removed first; a file it replaces is moved aside and put back when the
// copy, opened under its name, does not pass the quick check.
void backupDatabaseFile(const QString& srcPath, const QString& destPath, const CopyProgress& progress = {});

// The same, from a Qt connection that is open (for example "ADOConn"): copies what it sees.
void backupConnection(const QString& connectionName, const QString& destPath, const CopyProgress& progress = {});

// True when the file opens as SQLite, passes a quick integrity check and holds the table jxc_xtcs.
// Otherwise `reason` (when given) gets the operator's text. The file is opened read-only.
bool validateAccountSetFile(const QString& path, QString* reason = nullptr);

// Asked when the chosen file's books show faults (one line each): true restores it anyway.
// Unset: such a file is refused.
using AcceptBooksFaults = std::function<bool(const QStringList& faults)>;

// Proves that the file at `path`, a copy a restore may change, is a whole account set: it opens as
// SQLite, passes integrity_check, holds every table (an older release's set is upgraded in place, and
// must then have every table and column of today's layout). Returns the faults the books checker finds
// in it. Throws DbError with the operator's text when it is refused. Uses ADOConn, which must be closed,
// and closes it again.
QStringList proveAccountSetCopy(const QString& path);
// The same proof (every table, the upgrade, today's layout, the books checker) of what ADOConn has open:
// a staged copy of a file, or a database a server backup was restored into.
QStringList proveConnectedAccountSet();

// Asks the operator, with a clear warning listing the faults, whether to restore a file whose books
// show faults.
bool confirmRestoreWithFaults(const QStringList& faults);

// Replaces targetPath by a copy of backupPath. The chosen file is copied beside the target and proven
// there first (proveAccountSetCopy; books faults go to acceptFaults); the file it replaces is kept as a
// safety copy in the same folder. Nothing may have targetPath open, and ADOConn must be closed. Returns
// the safety copy's path ("" when there was no file to replace). On failure the target is left as it was.
QString restoreDatabaseFile(const QString& backupPath, const QString& targetPath, const CopyProgress& progress = {},
                            const AcceptBooksFaults& acceptFaults = {});

// Puts a new file in the place of the account-set file at targetPath: `build` makes it complete and
// closed at the staged path it is given (a hidden, locked file beside the target), then the old file,
// which nothing else may have open (BooksInUse otherwise), stays as the safety copy at safetyPath (same
// folder) and the new one takes its name in one durable rename. When anything fails, the target is as it
// was and neither the staged file nor the safety copy is left; a kill leaves a staged file that the next
// copy into the folder removes. ADOConn must not have the target open when `build` returns. Returns
// safetyPath.
QString replaceDatabaseFileWith(const QString& targetPath, const QString& safetyPath,
                                const std::function<void(const QString& stagedPath)>& build);

// The path of an account set's file in the data folder, from a directory row's zt_dbname.
// Throws when the name is not a plain file name (no folders, no "..").
QString accountSetPath(const QString& dbFileName);
bool isPlainFileName(const QString& name);

// Restores onto the account-set file dbFileName. ADOConn, when open, is closed first and connected
// again afterwards to the file it had (also after a failure); `afterSwap` then runs (the upgrade and the
// settings of the set in use). When the reconnection or afterSwap fails, the safety copy is put back and
// the error says so. Returns the safety copy's path. A server set (dbFileName a server key) is restored
// from a pg_dump file into a new database instead (restoreServerAccountSet); the text returned then
// names the database it used before, which is kept.
QString restoreAccountSetFile(const QString& backupPath, const QString& dbFileName, const CopyProgress& progress = {},
                              const AcceptBooksFaults& acceptFaults = {}, const std::function<void()>& afterSwap = {});

// Backs up the account-set file dbFileName into folder as name + "yy_MM_dd_hh_mm_ss" + ".DAT".
// The folder must exist. Returns the path written. A server set is dumped with pg_dump instead, as
// name + "yy_MM_dd_hh_mm_ss" + ".dump".
QString backupAccountSetToFolder(const QString& dbFileName, const QString& accountSetName, const QString& folder,
                                 const CopyProgress& progress = {});
QString backupFileName(const QString& accountSetName, const QDateTime& at);

// A name made fit to be part of a file name: no path separators, "..", control characters or the
// characters file systems refuse; never empty.
QString safeFileNamePart(const QString& name);

// Deletes a database file with its -journal, -wal and -shm companions. False when the main file stays.
bool removeDatabaseFile(const QString& path);

// Removes what a copy cut short (a kill, a power cut) left in `folder`: its hidden temporary files, and a
// file it had moved aside, which goes back under its name when no copy took its place. The files of a
// copy still running are left alone. Every copy into a folder does this first; the start does it for data/.
void removeCopyLeftovers(const QString& folder);

// Closes ADOConn and the shared queries on it (the account set's file is then free). The file name it
// had open stays known to the data module.
void disconnectAccountSet();
bool accountSetConnected();
