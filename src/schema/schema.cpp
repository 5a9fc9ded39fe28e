#include "schema/schema.h"

// Placeholder: the full schema lands with the schema work.
void createAllTables(const QString&) {}
void createDirectoryTables(const QString&) {}
QStringList accountSetTableNames() { return {}; }
