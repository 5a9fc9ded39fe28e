#pragma once
// The data layer's own view of a server connection's statements sent ahead (libpq's pipeline mode) and of
// its counts: for serverdb.cpp; the rest of the program uses serverdb.h.
#include <QByteArray>
#include <QString>

struct pg_conn;
struct pg_result;

// Whether statements were sent on the connection whose answers are not read yet.
bool serverHasPending(pg_conn* conn);
// Puts the connection in pipeline mode (true when it is, or now is).
bool serverStartPipe(pg_conn* conn);
// Records a statement sent in the pipeline, for the answers read later and the failure told.
void serverNoteSent(pg_conn* conn, const QString& sql);
// Ends the pipeline in one round trip: the answers of everything sent, then of `waitedSql` when it was
// sent last (its result returned). Throws the first failure among the statements sent ahead.
pg_result* serverSettle(pg_conn* conn, const QString* waitedSql);
// A name for a statement prepared on a server, unique in the process.
QByteArray nextServerStatementName();
// Keeps the number of rows the last statement on the connection changed (serverChanges reads it).
void setServerChanges(pg_conn* conn, qint64 n);
