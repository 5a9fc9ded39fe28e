#pragma once
// A select read straight from SQLite into rows of QVariants, with the values, types, field names and error
// texts the Qt driver gives. Either every row at once on the program's connection, or in the background:
// a thread of its own reads the same file through a read-only connection of its own, so that a long list
// can be shown from its first rows while the rest is still being read.
#include "core/backgroundselect.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <memory>

struct sqlite3;

// Every row now, on the given connection. Throws DbError.
void selectNative(sqlite3* db, const QString& sql, const QVariantMap& params, QStringList& fields, SqlRows& rows);

// The reader of a select in the background on the file behind `db` (BackgroundSelect): a read-only
// connection of its own sees one snapshot of the committed books for all its rows (WAL), and a reader never
// holds up a writer. Null where the rows must be read on `db` itself: a database in memory, or `db` inside
// a transaction of its own (its uncommitted rows are not in the file yet). Its start is refused for a file
// not in WAL mode or a statement it cannot prepare (a temporary table of `db`, or a plain error that the
// caller's own read then reports).
std::unique_ptr<SelectSource> sqliteSelectSource(sqlite3* db, const QString& sql, const QVariantMap& params);
