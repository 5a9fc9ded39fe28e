#include "support/testvfs.h"

#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Log records: 'S' size inode (the durable size at the last sync and the file it belongs to, always
// first), 'W' offset length
// pre-length pre-bytes data-bytes, 'T' new-size pre-length pre-bytes. Integers are 64-bit.
struct FileLog {
    std::string path;
    int fd = -1;
    int users = 0;
};

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
qint64 g_cutAt = 0;
qint64 g_events = 0;
bool g_logging = false;
qint64 g_freeBytes = -1;
QHash<QByteArray, FileLog*> g_logs;

struct PcFile {
    sqlite3_file base;
    FileLog* log;     // null for files that are not logged (temporary files, the shared memory index)
    sqlite3_file* real;
};

void writeAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) _exit(3);
        p += w;
        n -= size_t(w);
    }
}

void put64(int fd, qint64 v) { writeAll(fd, &v, sizeof v); }

// Counts a write or sync; past the cut point the process ends at once, as the power would.
void event() {
    ++g_events;
    if (g_cutAt > 0 && g_events >= g_cutAt) _exit(0);
}

sqlite3_int64 realSize(sqlite3_file* f) {
    sqlite3_int64 n = 0;
    f->pMethods->xFileSize(f, &n);
    return n;
}

// The bytes of [offset, offset+n) that the file holds now (shorter at its end).
std::vector<char> preImage(sqlite3_file* f, sqlite3_int64 offset, sqlite3_int64 n) {
    const sqlite3_int64 size = realSize(f);
    if (offset >= size) return {};
    std::vector<char> buf(size_t(qMin(n, size - offset)));
    f->pMethods->xRead(f, buf.data(), int(buf.size()), offset);
    return buf;
}

qint64 inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? qint64(st.st_ino) : -1;
}

void restartLog(FileLog* log, sqlite3_int64 durableSize) {
    if (::ftruncate(log->fd, 0) != 0) _exit(3);
    ::lseek(log->fd, 0, SEEK_SET);
    writeAll(log->fd, "S", 1);
    put64(log->fd, durableSize);
    put64(log->fd, inodeOf(log->path));
}

// True when the log left on the disk by an earlier connection belongs to the file now at its path. A
// file put in place by a rename (a copy built and synced beside it) is a new file: the old one's log
// would roll it back to the old one's size.
bool logOfThisFile(FileLog* log) {
    char head[17];
    if (::pread(log->fd, head, sizeof head, 0) != qint64(sizeof head) || head[0] != 'S') return false;
    qint64 inode = 0;
    std::memcpy(&inode, head + 9, 8);
    return inode == inodeOf(log->path);
}

int pcClose(sqlite3_file* f) {
    auto* p = reinterpret_cast<PcFile*>(f);
    const int rc = p->real->pMethods->xClose(p->real);
    if (p->log && --p->log->users == 0) {
        ::close(p->log->fd);
        g_logs.remove(QByteArray::fromStdString(p->log->path));
        delete p->log;
    }
    sqlite3_free(p->real);
    return rc;
}
int pcRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    auto* p = reinterpret_cast<PcFile*>(f);
    return p->real->pMethods->xRead(p->real, buf, n, off);
}
int pcWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    auto* p = reinterpret_cast<PcFile*>(f);
    if (g_freeBytes >= 0) {
        if (n > g_freeBytes) {
            g_freeBytes = 0;
            return SQLITE_FULL;
        }
        g_freeBytes -= n;
    }
    if (p->log) {
        const std::vector<char> pre = preImage(p->real, off, n);
        writeAll(p->log->fd, "W", 1);
        put64(p->log->fd, off);
        put64(p->log->fd, n);
        put64(p->log->fd, qint64(pre.size()));
        writeAll(p->log->fd, pre.data(), pre.size());
        writeAll(p->log->fd, buf, size_t(n));
    }
    const int rc = p->real->pMethods->xWrite(p->real, buf, n, off);
    if (p->log) event();
    return rc;
}
int pcTruncate(sqlite3_file* f, sqlite3_int64 size) {
    auto* p = reinterpret_cast<PcFile*>(f);
    if (p->log) {
        const sqlite3_int64 now = realSize(p->real);
        const std::vector<char> pre = size < now ? preImage(p->real, size, now - size) : std::vector<char>();
        writeAll(p->log->fd, "T", 1);
        put64(p->log->fd, size);
        put64(p->log->fd, qint64(pre.size()));
        writeAll(p->log->fd, pre.data(), pre.size());
    }
    return p->real->pMethods->xTruncate(p->real, size);
}
int pcSync(sqlite3_file* f, int flags) {
    auto* p = reinterpret_cast<PcFile*>(f);
    const int rc = p->real->pMethods->xSync(p->real, flags);
    if (p->log && rc == SQLITE_OK) {
        restartLog(p->log, realSize(p->real));  // everything so far is on the disk
        event();
    }
    return rc;
}
int pcFileSize(sqlite3_file* f, sqlite3_int64* size) {
    auto* p = reinterpret_cast<PcFile*>(f);
    return p->real->pMethods->xFileSize(p->real, size);
}
int pcLock(sqlite3_file* f, int l) { auto* p = reinterpret_cast<PcFile*>(f); return p->real->pMethods->xLock(p->real, l); }
int pcUnlock(sqlite3_file* f, int l) { auto* p = reinterpret_cast<PcFile*>(f); return p->real->pMethods->xUnlock(p->real, l); }
int pcCheckReservedLock(sqlite3_file* f, int* out) {
    auto* p = reinterpret_cast<PcFile*>(f);
    return p->real->pMethods->xCheckReservedLock(p->real, out);
}
int pcFileControl(sqlite3_file* f, int op, void* arg) {
    auto* p = reinterpret_cast<PcFile*>(f);
    return p->real->pMethods->xFileControl(p->real, op, arg);
}
int pcSectorSize(sqlite3_file* f) { auto* p = reinterpret_cast<PcFile*>(f); return p->real->pMethods->xSectorSize(p->real); }
int pcDeviceCharacteristics(sqlite3_file* f) {
    auto* p = reinterpret_cast<PcFile*>(f);
    return p->real->pMethods->xDeviceCharacteristics(p->real);
}
int pcShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** pp) {
    auto* p = reinterpret_cast<PcFile*>(f);
    return p->real->pMethods->xShmMap(p->real, pg, sz, ext, pp);
}
int pcShmLock(sqlite3_file* f, int off, int n, int flags) {
    auto* p = reinterpret_cast<PcFile*>(f);
    return p->real->pMethods->xShmLock(p->real, off, n, flags);
}
void pcShmBarrier(sqlite3_file* f) { auto* p = reinterpret_cast<PcFile*>(f); p->real->pMethods->xShmBarrier(p->real); }
int pcShmUnmap(sqlite3_file* f, int del) { auto* p = reinterpret_cast<PcFile*>(f); return p->real->pMethods->xShmUnmap(p->real, del); }

// Version 2: no memory-mapped reads, so every byte SQLite sees went through xRead.
const sqlite3_io_methods kMethods = {
    2,          pcClose,       pcRead,       pcWrite,     pcTruncate,          pcSync,
    pcFileSize, pcLock,        pcUnlock,     pcCheckReservedLock, pcFileControl, pcSectorSize,
    pcDeviceCharacteristics,   pcShmMap,     pcShmLock,   pcShmBarrier,        pcShmUnmap,
    nullptr,    nullptr};

int pcOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* p = reinterpret_cast<PcFile*>(f);
    p->base.pMethods = nullptr;
    p->log = nullptr;
    p->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_real->szOsFile));
    if (!p->real) return SQLITE_NOMEM;
    std::memset(p->real, 0, size_t(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, p->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(p->real);
        return rc;
    }
    const bool logged = g_logging && name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL))
                        && !(flags & SQLITE_OPEN_DELETEONCLOSE);
    if (logged) {
        const QByteArray key(name);
        FileLog* log = g_logs.value(key);
        if (!log) {
            log = new FileLog;
            log->path = key.toStdString();
            log->fd = ::open((log->path + ".pclog").c_str(), O_RDWR | O_CREAT, 0600);
            if (log->fd < 0) _exit(3);
            // What the file held when it was opened was written before this process: on the disk.
            if (::lseek(log->fd, 0, SEEK_END) == 0 || !logOfThisFile(log)) restartLog(log, realSize(p->real));
            ::lseek(log->fd, 0, SEEK_END);
            g_logs.insert(key, log);
        }
        ++log->users;
        p->log = log;
    }
    p->base.pMethods = &kMethods;
    return SQLITE_OK;
}

// A deleted journal or WAL is taken as gone for good, its log with it.
int pcDelete(sqlite3_vfs*, const char* name, int syncDir) {
    ::unlink((std::string(name) + ".pclog").c_str());
    return g_real->xDelete(g_real, name, syncDir);
}
int pcAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int pcFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return g_real->xFullPathname(g_real, name, n, out); }
void* pcDlOpen(sqlite3_vfs*, const char* f) { return g_real->xDlOpen(g_real, f); }
void pcDlError(sqlite3_vfs*, int n, char* msg) { g_real->xDlError(g_real, n, msg); }
void (*pcDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return g_real->xDlSym(g_real, h, s); }
void pcDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int pcRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int pcSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int pcCurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int pcGetLastError(sqlite3_vfs*, int n, char* s) { return g_real->xGetLastError(g_real, n, s); }
int pcCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_real->xCurrentTimeInt64(g_real, t); }

// ---- Rebuilding the files -----------------------------------------------------------------------

struct Op {
    char type;
    qint64 offset;  // W: where; T: the new size
    QByteArray pre, data;
};

qint64 get64(const QByteArray& b, qint64& at) {
    qint64 v = 0;
    if (at + 8 > b.size()) return -1;
    std::memcpy(&v, b.constData() + at, 8);
    at += 8;
    return v;
}

void writeAt(QFile& f, qint64 offset, const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    if (f.size() < offset) f.resize(offset);
    f.seek(offset);
    f.write(bytes);
}

}  // namespace

namespace {

void registerVfs() {
    if (g_real) {
        sqlite3_vfs_register(&g_vfs, 1);
        return;
    }
    g_real = sqlite3_vfs_find(nullptr);
    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = int(sizeof(PcFile));
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "powercut";
    g_vfs.xOpen = pcOpen;
    g_vfs.xDelete = pcDelete;
    g_vfs.xAccess = pcAccess;
    g_vfs.xFullPathname = pcFullPathname;
    g_vfs.xDlOpen = pcDlOpen;
    g_vfs.xDlError = pcDlError;
    g_vfs.xDlSym = pcDlSym;
    g_vfs.xDlClose = pcDlClose;
    g_vfs.xRandomness = pcRandomness;
    g_vfs.xSleep = pcSleep;
    g_vfs.xCurrentTime = pcCurrentTime;
    g_vfs.xGetLastError = pcGetLastError;
    g_vfs.xCurrentTimeInt64 = pcCurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 1);
}

}  // namespace

void installPowerCutVfs(qint64 cutAt) {
    g_cutAt = cutAt;
    g_logging = true;
    registerVfs();
}

void installFullDiskVfs() {
    g_logging = false;
    g_freeBytes = -1;
    registerVfs();
}

void setFreeBytes(qint64 freeBytes) { g_freeBytes = freeBytes; }

void restoreDefaultVfs() {
    g_freeBytes = -1;
    if (g_real) sqlite3_vfs_register(g_real, 1);
}

qint64 powerCutEvents() { return g_events; }

RebuildStats rebuildAfterPowerCut(const QString& folder, QRandomGenerator& rnd, UnsyncedFate campaignFate) {
    RebuildStats stats;
    QDirIterator it(folder, {QStringLiteral("*.pclog")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList logs;
    while (it.hasNext()) logs << it.next();
    for (const QString& logPath : logs) {
        QFile lf(logPath);
        lf.open(QIODevice::ReadOnly);
        const QByteArray b = lf.readAll();
        lf.close();
        QFile::remove(logPath);
        const QString path = logPath.chopped(int(qstrlen(".pclog")));
        if (b.isEmpty() || b[0] != 'S' || !QFile::exists(path)) continue;
        qint64 at = 1;
        const qint64 durable = get64(b, at);
        // A file replaced since by a rename (a copy built and synced beside it) is a new file: the log
        // of the one it replaced does not apply.
        if (get64(b, at) != inodeOf(QFile::encodeName(path).toStdString())) continue;
        QList<Op> ops;
        while (at < b.size()) {
            Op op;
            op.type = b[at++];
            op.offset = get64(b, at);
            const qint64 n = op.type == 'W' ? get64(b, at) : 0;
            const qint64 preLen = get64(b, at);
            if (op.offset < 0 || n < 0 || preLen < 0 || at + preLen + n > b.size()) break;  // a record cut short
            op.pre = b.mid(at, preLen);
            at += preLen;
            op.data = b.mid(at, n);
            at += n;
            ops << op;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite)) continue;
        ++stats.files;
        const qint64 sizeAtCut = f.size();
        // Back to what the last sync left: undo the later writes and truncations, newest first.
        for (auto op = ops.crbegin(); op != ops.crend(); ++op) writeAt(f, op->offset, op->pre);
        f.resize(durable);
        // Then each later change as the disk may have kept it.
        for (const Op& op : std::as_const(ops)) {
            const int drawn = int(rnd.bounded(3));
            const int fate = campaignFate == UnsyncedFate::Kept      ? 0
                             : campaignFate == UnsyncedFate::Dropped ? 1
                             : campaignFate == UnsyncedFate::Torn    ? 2
                                                                     : drawn;
            if (op.type == 'T') {
                if (fate == 0) f.resize(op.offset);
                continue;
            }
            if (fate == 0) {
                writeAt(f, op.offset, op.data);
                ++stats.writesKept;
            } else if (fate == 1) {
                ++stats.writesDropped;
            } else {  // torn: each 512-byte sector of the write kept or not
                ++stats.writesTorn;
                const qint64 end = op.offset + op.data.size();
                for (qint64 pos = op.offset; pos < end;) {
                    const qint64 next = qMin(end, (pos / 512 + 1) * 512);
                    if (rnd.bounded(2) == 0) writeAt(f, pos, op.data.mid(pos - op.offset, next - pos));
                    pos = next;
                }
            }
        }
        // The size as the last sync left it, or as the writes made it.
        const bool synced = rnd.bounded(2) == 0;
        const bool sizeSynced = campaignFate == UnsyncedFate::Dropped || (campaignFate != UnsyncedFate::Kept && synced);
        f.resize(sizeSynced ? durable : qMax(sizeAtCut, durable));
        f.close();
    }
    return stats;
}
