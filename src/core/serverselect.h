#pragma once
// A long list on a server set read in the background (BackgroundSelect): a connection of its own, opened
// as the program's own was (same server, user, password, TLS and session settings), reads the select
// through a cursor in one read-only snapshot, in batches growing from the first screenfuls, so that the
// program's connection stays free and the list keeps the books as they were when it was opened.
#include "core/backgroundselect.h"

#include <QVariantMap>

// Null where the rows must be read on the program's connection: not a server connection, one the server
// dropped, or one inside a transaction of its own (its uncommitted rows would be missing). Its start is
// refused when the second connection cannot be opened or the select cannot be declared (a temporary
// table of the program's connection, or a plain error that the program's own read then reports).
std::unique_ptr<SelectSource> serverSelectSource(const QString& connectionName, const QString& sql,
                                                 const QVariantMap& params);

// Closes the connections kept for the next list (before the program's connection is closed or its
// database replaced).
void dropSpareServerReaders();
