#pragma once
// Moving a file account set to a PostgreSQL server.
#include "core/serverdb.h"

#include <QStringList>

struct MigrateReport {
    QStringList lines;  // one per table ("jxc_goods: 12 = 12"), then each side's checker result
    int faults = 0;     // books faults found on either side, plus tables whose row counts differ
};

// Copies every table of the file set (data/<file> of the program folder) into the empty server
// database, in one transaction: every table and seed row made as for a new set, the seed rows replaced
// by the file's rows with their ids. Then checks the books on both sides and compares the row counts.
// The file is only read. Throws DbError when the server cannot be reached or the database holds tables.
MigrateReport migrateFileSetToServer(const QString& filePath, const ServerTarget& target);
