#pragma once
#include <QString>

// Makes the folder entry of `path` durable: after a file was created, renamed or removed there, the
// folder itself must be synced, or a power cut may undo the name change although the file's own bytes
// were synced (a restore would come back as the old books, a backup as no file).
bool syncFolderOf(const QString& path);

// Makes a file's own bytes durable (fsync); false when it cannot be opened or synced.
bool syncFile(const QString& path);
