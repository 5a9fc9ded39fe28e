#pragma once
// A test-only SQLite file system that simulates power cuts and full disks. Registered by tests only,
// never by the program.
//
// Power cuts (the power-cut child):
// It wraps the default one and writes through to the real files, so the child works as usual, but for
// each database, WAL and rollback journal it logs beside the file ("<file>.pclog") every write and
// truncation since the file's last sync, with the bytes each one replaced. At the k-th write or sync
// the child stops at once. The driver then rebuilds each file as a disk could have left it: what the
// last sync made durable, plus each later write kept, dropped or torn (only some of its 512-byte
// sectors written), with the size the last sync left or the one the writes made.
#include <QString>
#include <QRandomGenerator>

// Registers the file system as the default one for this process; the child stops after `cutAt`
// writes and syncs (0: never).
void installPowerCutVfs(qint64 cutAt);
// Writes and syncs counted so far in this process.
qint64 powerCutEvents();

// A full disk: registers the file system (without logging) as the default one; from then on writes
// fail with SQLITE_FULL once `freeBytes` more bytes were written (-1: no limit). Connections opened
// before keep the file system they were opened with.
void installFullDiskVfs();
void setFreeBytes(qint64 freeBytes);
// Makes the engine's own file system the default again (connections opened meanwhile keep ours).
void restoreDefaultVfs();

struct RebuildStats {
    int files = 0;
    int writesKept = 0, writesDropped = 0, writesTorn = 0;
};
// What becomes of the writes not yet synced: each its own (mixed), or for a whole campaign every one
// dropped, every one kept (with the size the writes made) or every one torn.
enum class UnsyncedFate { Mixed, Dropped, Kept, Torn };
// Rebuilds every logged file under `folder` as after a power cut, and removes the logs.
RebuildStats rebuildAfterPowerCut(const QString& folder, QRandomGenerator& rnd, UnsyncedFate fate = UnsyncedFate::Mixed);
