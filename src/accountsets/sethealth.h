#pragma once
// Before an operator works on an account set's file: can it be written, and is it whole.
#include <QString>
#include <QStringList>

#include <functional>

// False when the file or its folder cannot be written (a write-protected stick, a read-only mount,
// missing rights): SQLite could not make the WAL's companions there.
bool setWritable(const QString& path);

// "帐套文件‘…’为只读，不能登录！" when the file or its folder cannot be written (a write-protected
// stick, a read-only mount, missing rights), else "".
QString readOnlyRefusal(const QString& path);

// A WAL with content beside a file that no program has open: the last program on it did not close
// it (killed, or the power went). Ask before the file is opened.
bool leftByACrash(const QString& path);

// The damage `pragma integrity_check` (full) or `pragma quick_check` (quick) finds in the open
// account set, one line each; empty when the file is whole. The quick check's false reports of NULL
// ids in the clustered ledgers (their key forbids NULL) are left out.
QStringList fileDamage(bool full);

// Runs one statement on the file being checked and returns its first column, one entry a row (a
// failing statement: its error as the one entry).
using PragmaLines = std::function<QStringList(const QString& sql)>;
// The lines `pragma quick_check` gives at most.
constexpr int kQuickCheckLimit = 100;
// The quick check's damage, the false reports left out. When they fill the check's limit, every table
// but the two ledgers is checked again on its own, so a real fault is never crowded out.
QStringList quickCheckDamage(const PragmaLines& run);

// The newest backup of the account set named `accountSetName` in `folder` ("" when there is none):
// the backups' own names carry the set's name and the time they were taken.
QString newestBackup(const QString& accountSetName, const QString& folder);

// Tells the operator what a check of the account set `setName` found: the damage of its file ("帐套“…”
// 的数据文件已损坏（n处）：…") or, without damage, the faults of its books ("帐套“…”的帐目有n处不一致：…"),
// and offers the newest backup from the set's backup folder (read through ADOConn). `restore` restores
// the set from the file accepted and returns the safety copy's path. True when it was restored.
bool offerNewestBackup(const QString& setName, const QStringList& damage, const QStringList& faults,
                       const std::function<QString(const QString& backup)>& restore);
