#pragma once
// Files a restore must refuse, and two it must take, made from a backup of the account set in use.
#include <QList>
#include <QString>

struct RestoreSample {
    QString label;
    QString path;
    QString reason;  // part of the refusal message
};

// In `dir`, from the good backup `backup`: a text file, an empty file, a truncated backup, another
// program's database, a file holding only jxc_xtcs, a backup without the stock-take tables.
QList<RestoreSample> refusedRestoreFiles(const QString& dir, const QString& backup);

// A copy of `backup` as an account set of an older release would be (version 2013-12-01: without
// the customer types, the import table and the goods' five price levels), holding the unit "旧".
QString olderReleaseBackup(const QString& dir, const QString& backup);

// A copy of `backup` whose books show a fault (a goods item with stock but no ledger row), holding
// the unit "错".
QString faultyBooksBackup(const QString& dir, const QString& backup);

// Writes `sql` statements (separated by ';') to a database file nothing else has open.
void pokeFile(const QString& path, const QString& sql);
// The first field of a select on a file nothing else has open ("" for no row or an error).
QString peekFile(const QString& path, const QString& sql);
