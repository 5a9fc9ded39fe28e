#include "accountsets/dbfiles.h"
#include "accountsets/serverbackup.h"
#include "accountsets/sethealth.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/durable.h"
#include "core/dberror.h"
#include "core/workstations.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryFile>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// What the operator reads for the failures a file brings; the engine's English for the rest.
QString plainReason(int code) {
    switch (code & 0xff) {
    case SQLITE_NOTADB: return QStringLiteral("不是数据库文件");
    case SQLITE_CORRUPT: return QStringLiteral("数据库文件已损坏");
    case SQLITE_CANTOPEN: return QStringLiteral("无法打开文件");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("没有访问该文件的权限");
    case SQLITE_READONLY: return QStringLiteral("文件只读，不能写入");
    case SQLITE_FULL: return QStringLiteral("磁盘空间不足");
    case SQLITE_IOERR: return QStringLiteral("读写文件时出错");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("文件正被使用");
    default: return {};
    }
}

QString notADatabase(const QString& reason) {
    if (reason == plainReason(SQLITE_NOTADB)) return QStringLiteral("所选文件不是数据库文件。");
    return QStringLiteral("所选文件不是数据库文件，或已损坏（%1）。").arg(reason);
}

QString errText(sqlite3* h, int rc) {
    const QString plain = plainReason(h && sqlite3_errcode(h) != SQLITE_OK ? sqlite3_errcode(h) : rc);
    if (!plain.isEmpty()) return plain;
    if (h) {
        const QString m = QString::fromUtf8(sqlite3_errmsg(h));
        if (!m.isEmpty() && m != QLatin1String("not an error")) return m;
    }
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// A native connection that closes itself.
class NativeDb {
public:
    NativeDb(const QString& path, int flags) {
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_h, flags, nullptr);
        if (rc != SQLITE_OK) {
            m_error = errText(m_h, rc);
            sqlite3_close_v2(m_h);
            m_h = nullptr;
        } else {
            sqlite3_busy_timeout(m_h, 5000);
        }
    }
    ~NativeDb() { close(); }
    NativeDb(const NativeDb&) = delete;
    NativeDb& operator=(const NativeDb&) = delete;

    sqlite3* handle() const { return m_h; }
    QString error() const { return m_error; }
    int close() {
        int rc = SQLITE_OK;
        if (m_h) rc = sqlite3_close(m_h);
        if (rc != SQLITE_OK) sqlite3_close_v2(m_h);  // statements still open: let SQLite finish later
        m_h = nullptr;
        return rc;
    }

    // First column of the first row as text; false with `error` set when the statement fails.
    bool scalar(const char* sql, QString* out, QString* error) const {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(m_h, sql, -1, &st, nullptr);
        if (rc != SQLITE_OK) {
            *error = errText(m_h, rc);
            sqlite3_finalize(st);
            return false;
        }
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            *out = QString::fromUtf8(t ? t : "");
        } else if (rc == SQLITE_DONE) {
            out->clear();
        } else {
            *error = errText(m_h, rc);
            sqlite3_finalize(st);
            return false;
        }
        sqlite3_finalize(st);
        return true;
    }

private:
    sqlite3* m_h = nullptr;
    QString m_error;
};

sqlite3* qtHandle(const QString& connectionName) {
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isValid() || !db.isOpen()) throw DbError(QStringLiteral("数据库连接 %1 未打开").arg(connectionName));
    QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        if (sqlite3* h = *static_cast<sqlite3**>(v.data())) return h;
    throw DbError(QStringLiteral("无法取得数据库句柄"));
}

// What SQLite keeps beside a database under its name. A journal left hot by a cut is replayed onto
// whatever file next bears the name.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

// A copy's own files in a folder: the copy being built (.jxc-copy-XXXXXX.tmp) and the file it replaces,
// moved aside (.<name>.jxc-aside) until the copy has been checked in its place. The copy holds a lock on
// each while it runs (flock, apart from SQLite's own locks); one found unlocked was left by a cut or a kill.
const QString kTempPattern = QStringLiteral(".jxc-copy-*.tmp");
const QString kAsideSuffix = QStringLiteral(".jxc-aside");

// An exclusive flock on a file while this lives; not held when another process or copy holds it.
class HeldLock {
public:
    explicit HeldLock(const QString& path) : HeldLock(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    // Takes over `fd`, an open file of its own.
    explicit HeldLock(int fd) : m_fd(fd) {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HeldLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Renames a database file with its companions; false when the file itself could not be moved.
bool moveDatabaseFile(const QString& from, const QString& to) {
    for (const char* c : kCompanions) {
        const QString f = from + QLatin1String(c);
        if (QFileInfo::exists(f)) std::rename(QFile::encodeName(f).constData(), QFile::encodeName(to + QLatin1String(c)).constData());
    }
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// An empty file beside `dest`, owner-only and locked, to build a copy in before it takes dest's place.
// Removed (with what SQLite may have left beside it) unless released.
class TempFile {
public:
    explicit TempFile(const QString& dest) {
        const QString dir = QFileInfo(dest).absolutePath();
        if (!QFileInfo(dir).isDir()) throw DbError(QStringLiteral("目录不存在：%1").arg(QDir::toNativeSeparators(dir)));
        QTemporaryFile t(dir + QLatin1Char('/') + QString(kTempPattern).replace(QLatin1Char('*'), QLatin1String("XXXXXX")));
        t.setAutoRemove(false);
        if (!t.open())
            throw DbError(QStringLiteral("无法在目录 %1 中写入文件：%2").arg(QDir::toNativeSeparators(dir), t.errorString()));
        m_path = t.fileName();
        // Locked before its name is closed, so that no cleanup can take it for a leftover.
        m_lock = std::make_unique<HeldLock>(::fcntl(t.handle(), F_DUPFD_CLOEXEC, 0));
        t.close();
    }
    ~TempFile() {
        if (!m_path.isEmpty()) removeDatabaseFile(m_path);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    void release() { m_path.clear(); }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<HeldLock> m_lock;  // closed only after every SQLite handle on the file: see copyFromSource
};

// The file a copy replaces, with its companions, moved aside until the copy has proven itself in its
// place; put back unless dropped.
class AsideFile {
public:
    explicit AsideFile(const QString& path) : m_path(path) {
        if (!QFileInfo::exists(path)) return;
        const QFileInfo fi(path);
        m_aside = fi.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + fi.fileName() + kAsideSuffix;
        removeDatabaseFile(m_aside);
        m_lock = std::make_unique<HeldLock>(path);
        if (!moveDatabaseFile(path, m_aside))
            throw DbError(QStringLiteral("无法移开原有的文件 %1").arg(QDir::toNativeSeparators(path)));
    }
    ~AsideFile() {
        if (m_aside.isEmpty()) return;
        if (m_keep) {
            removeDatabaseFile(m_aside);
        } else {
            removeDatabaseFile(m_path);
            moveDatabaseFile(m_aside, m_path);
        }
        syncFolderOf(m_path);
    }
    AsideFile(const AsideFile&) = delete;
    AsideFile& operator=(const AsideFile&) = delete;
    void drop() { m_keep = true; }

private:
    QString m_path, m_aside;
    bool m_keep = false;
    std::unique_ptr<HeldLock> m_lock;
};

// Copies every page of `src` into the (empty) file at destPath and makes it self-contained. Messages
// name `shownPath`, the file the operator chose (destPath may be a hidden temporary beside it).
void copyInto(sqlite3* src, const QString& destPath, const CopyProgress& progress, const QString& shownPath = {}) {
    const QString shown = QDir::toNativeSeparators(shownPath.isEmpty() ? destPath : shownPath);
    NativeDb dst(destPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!dst.handle()) throw DbError(QStringLiteral("无法创建文件 %1：%2").arg(shown, dst.error()));
    sqlite3_backup* b = sqlite3_backup_init(dst.handle(), "main", src, "main");
    if (!b) throw DbError(errText(dst.handle(), sqlite3_errcode(dst.handle())));
    int rc = SQLITE_OK;
    int waits = 0;
    do {
        rc = sqlite3_backup_step(b, 1024);
        if (progress) {
            const int total = sqlite3_backup_pagecount(b);
            const int left = sqlite3_backup_remaining(b);
            if (total > 0) progress(int(qint64(total - left) * 100 / total));
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++waits > 200) break;  // about ten seconds of a held lock
            sqlite3_sleep(50);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    const int stepRc = rc;
    const int finishRc = sqlite3_backup_finish(b);
    if (stepRc == SQLITE_FULL)
        throw DbError(QStringLiteral("磁盘空间不足，无法写入文件 %1").arg(shown));
    if (stepRc != SQLITE_DONE) {
        // The source's error is the telling one ("file is not a database", ...).
        QString m = errText(src, sqlite3_errcode(src));
        if (m.isEmpty() || sqlite3_errcode(src) == SQLITE_OK) m = errText(nullptr, stepRc);
        throw DbError(m);
    }
    if (finishRc != SQLITE_OK) throw DbError(errText(dst.handle(), finishRc));
    // The pages carry the source's journal mode; a backup file stands alone, without a -wal beside it.
    QString mode, err;
    if (!dst.scalar("pragma journal_mode=DELETE", &mode, &err))
        throw DbError(sqlite3_errcode(dst.handle()) == SQLITE_FULL ? QStringLiteral("磁盘空间不足，无法写入文件 %1").arg(shown) : err);
    if (dst.close() != SQLITE_OK) throw DbError(QStringLiteral("无法完成文件 %1").arg(shown));
    if (progress) progress(100);
}

// Moves `from` onto `to`, replacing it in one step, and makes the new name durable.
bool replaceFile(const QString& from, const QString& to) {
    bool moved = std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    // Platforms whose rename does not replace.
    if (!moved && !(QFileInfo::exists(to) && !QFile::remove(to))) moved = QFile::rename(from, to);
    return moved && syncFolderOf(to);
}

// Removes the companions a file of this name left (a hot journal would be replayed onto the next file
// under the name) and makes their removal durable.
void removeCompanions(const QString& path) {
    for (const char* c : kCompanions) {
        const QString f = path + QLatin1String(c);
        if (QFileInfo::exists(f) && !QFile::remove(f))
            throw DbError(QStringLiteral("无法删除文件 %1").arg(QDir::toNativeSeparators(f)));
    }
    syncFolderOf(path);
}

// The quick check of a finished copy, opened as anyone will open it; the damage found, one line each.
QStringList copyDamage(const QString& path) {
    NativeDb db(path, SQLITE_OPEN_READONLY);
    if (!db.handle()) return {db.error()};
    return quickCheckDamage([&](const QString& sql) {
        QStringList lines;
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                lines << QString::fromUtf8(t ? t : "");
            }
        }
        if (rc != SQLITE_DONE) lines = QStringList{errText(db.handle(), rc)};
        sqlite3_finalize(st);
        return lines;
    });
}

void copyFromSource(sqlite3* src, const QString& destPath, const CopyProgress& progress) {
    const QString shown = QDir::toNativeSeparators(destPath);
    removeCopyLeftovers(QFileInfo(destPath).absolutePath());
    // Only a file is replaced: a folder standing under the name stays, and the copy fails.
    const QFileInfo there(destPath);
    if (there.exists() && !there.isFile()) throw DbError(QStringLiteral("无法写入文件 %1").arg(shown));
    TempFile tmp(destPath);
    copyInto(src, tmp.path(), progress, destPath);
    {
        AsideFile old(destPath);
        removeCompanions(destPath);
        if (!replaceFile(tmp.path(), destPath)) throw DbError(QStringLiteral("无法写入文件 %1").arg(shown));
        QFile::setPermissions(destPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Checked under its own name, as a restore will open it: a copy is good only when that reads whole.
        const QStringList damage = copyDamage(destPath);
        if (!damage.isEmpty())
            throw DbError(QStringLiteral("写入的文件 %1 未通过完整性检查（%2），原有的文件未被替换").arg(shown, damage.first()));
        old.drop();
    }
    tmp.release();
}

QString safetyCopyPath(const QString& targetPath) {
    const QFileInfo fi(targetPath);
    const QString stem = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_恢复前_") +
                         AppClock::now().toString(QStringLiteral("yyMMdd_hhmmss"));
    QString path = stem + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(path); ++n) path = stem + QStringLiteral("_%1.bak").arg(n);
    return path;
}

}  // namespace

// ---------------------------------------------------------------------------

void backupDatabaseFile(const QString& srcPath, const QString& destPath, const CopyProgress& progress) {
    if (!QFileInfo(srcPath).isFile())
        throw DbError(QStringLiteral("数据文件不存在：%1").arg(QDir::toNativeSeparators(srcPath)));
    NativeDb src(srcPath, SQLITE_OPEN_READONLY);
    if (!src.handle())
        throw DbError(QStringLiteral("无法打开数据文件 %1：%2").arg(QDir::toNativeSeparators(srcPath), src.error()));
    copyFromSource(src.handle(), destPath, progress);
}

void backupConnection(const QString& connectionName, const QString& destPath, const CopyProgress& progress) {
    copyFromSource(qtHandle(connectionName), destPath, progress);
}

bool validateAccountSetFile(const QString& path, QString* reason) {
    auto fail = [&](const QString& text) {
        if (reason) *reason = text;
        return false;
    };
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("文件不存在：%1").arg(QDir::toNativeSeparators(path)));
    NativeDb db(path, SQLITE_OPEN_READONLY);
    if (!db.handle()) return fail(QStringLiteral("无法打开所选文件：%1").arg(db.error()));
    QString v, err;
    if (!db.scalar("select count(*) from sqlite_master", &v, &err))
        return fail(notADatabase(err));
    // integrity_check, not quick_check: the latter of this SQLite reports false NULLs in the ledgers'
    // WITHOUT ROWID tables (a key column that is not the table's first).
    if (!db.scalar("pragma integrity_check", &v, &err) || v != QLatin1String("ok"))
        return fail(QStringLiteral("所选文件已损坏，未通过数据库完整性检查。"));
    if (!db.scalar("select count(*) from sqlite_master where type='table' and name='jxc_xtcs'", &v, &err) ||
        v != QLatin1String("1"))
        return fail(QStringLiteral("所选文件不是本系统的帐套数据文件（缺少系统参数表 jxc_xtcs）。"));
    return true;
}

QString restoreDatabaseFile(const QString& backupPath, const QString& targetPath, const CopyProgress& progress,
                            const AcceptBooksFaults& acceptFaults) {
    if (!QFileInfo(backupPath).isFile())
        throw DbError(QStringLiteral("恢复文件不存在：%1").arg(QDir::toNativeSeparators(backupPath)));
    if (backupFileKind(backupPath) == BackupFileKind::ServerDump)
        throw DbError(wrongBackupKindText(BackupFileKind::ServerDump, false));
    // The chosen file is staged beside the target and proven there: what is proven is what goes in.
    TempFile staged(targetPath);
    {
        NativeDb src(backupPath, SQLITE_OPEN_READONLY);
        if (!src.handle()) throw DbError(QStringLiteral("无法打开所选文件：%1").arg(src.error()));
        try {
            copyInto(src.handle(), staged.path(), [&](int p) {
                if (progress) progress(p * 6 / 10);
            });
        } catch (const DbError& e) {
            throw DbError(notADatabase(e.message()));
        }
    }
    const QStringList faults = proveAccountSetCopy(staged.path());
    if (!faults.isEmpty() && !(acceptFaults && acceptFaults(faults)))
        throw DbError(QStringLiteral("所选文件的帐目检查发现 %1 处不一致，未做恢复。").arg(faults.size()));
    // The proof ran on a connection in WAL mode: the copy goes in self-contained.
    {
        NativeDb db(staged.path(), SQLITE_OPEN_READWRITE);
        QString mode, err;
        if (!db.handle() || !db.scalar("pragma journal_mode=DELETE", &mode, &err))
            throw DbError(QStringLiteral("无法完成恢复文件的准备：%1").arg(db.handle() ? err : db.error()));
    }
    if (progress) progress(80);

    QString safety;
    if (QFileInfo::exists(targetPath)) {
        safety = safetyCopyPath(targetPath);
        try {
            backupDatabaseFile(targetPath, safety);
        } catch (const DbError& e) {
            // A damaged file cannot be copied page by page: its bytes are kept as they are (with its WAL).
            QFile::remove(safety);
            const bool kept = QFile::copy(targetPath, safety) &&
                              (!QFileInfo::exists(targetPath + QStringLiteral("-wal")) ||
                               QFile::copy(targetPath + QStringLiteral("-wal"), safety + QStringLiteral("-wal"))) &&
                              syncFolderOf(safety);
            if (!kept) throw DbError(QStringLiteral("无法保留原数据文件的副本，未做恢复：%1").arg(e.message()));
        }
    }
    if (progress) progress(90);
    // Leftovers of the replaced file would be replayed onto the new one; their content is in the safety copy.
    QFile::remove(targetPath + QStringLiteral("-wal"));
    QFile::remove(targetPath + QStringLiteral("-shm"));
    QFile::remove(targetPath + QStringLiteral("-journal"));
    if (!replaceFile(staged.path(), targetPath))
        throw DbError(QStringLiteral("无法替换数据文件 %1").arg(QDir::toNativeSeparators(targetPath)));
    staged.release();
    QFile::setPermissions(targetPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (progress) progress(100);
    return safety;
}

QString replaceDatabaseFileWith(const QString& targetPath, const QString& safetyPath,
                                const std::function<void(const QString& stagedPath)>& build) {
    const QString shown = QDir::toNativeSeparators(targetPath);
    removeCopyLeftovers(QFileInfo(targetPath).absolutePath());
    TempFile staged(targetPath);
    build(staged.path());
    if (!syncFile(staged.path())) throw DbError(QStringLiteral("无法写入文件 %1").arg(shown));
    // The old file to this process alone while it is replaced: leaving WAL mode needs every other
    // connection gone, and the exclusive transaction keeps newcomers out until the new file is in place.
    NativeDb old(targetPath, SQLITE_OPEN_READWRITE);
    QString mode, err;
    const bool alone = old.handle() && old.scalar("pragma journal_mode=DELETE", &mode, &err) &&
                       mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0 &&
                       old.scalar("begin exclusive", &mode, &err);
    if (!alone) throw BooksInUse(QStringLiteral("帐套文件正被其他程序使用，请关闭其他程序后再进行此操作！"));
    removeCompanions(safetyPath);  // a journal left under the name would be replayed onto the safety copy
    // The old file keeps its bytes under the safety copy's name (a second name for the same file), so
    // that at every moment the set's own name holds either the old file or the new one.
    if (::link(QFile::encodeName(targetPath).constData(), QFile::encodeName(safetyPath).constData()) != 0) {
        QFile::remove(safetyPath);
        if (!QFile::copy(targetPath, safetyPath) || !syncFile(safetyPath)) {
            QFile::remove(safetyPath);
            throw DbError(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(safetyPath)));
        }
    }
    removeCompanions(targetPath);
    if (!replaceFile(staged.path(), targetPath)) {
        QFile::remove(safetyPath);
        throw DbError(QStringLiteral("无法替换数据文件 %1").arg(shown));
    }
    staged.release();
    QFile::setPermissions(targetPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return safetyPath;
}

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QString accountSetPath(const QString& dbFileName) {
    if (!isPlainFileName(dbFileName)) throw DbError(QStringLiteral("帐套数据文件名无效：%1").arg(dbFileName));
    if (!F_DataModule) throw DbError(QStringLiteral("数据模块未创建"));
    return F_DataModule->dbPath(dbFileName);
}

QString restoreAccountSetFile(const QString& backupPath, const QString& dbFileName, const CopyProgress& progress,
                              const AcceptBooksFaults& acceptFaults, const std::function<void()>& afterSwap) {
    if (isServerKey(dbFileName)) {
        // A server set gets a new database; the one it had stays as it was.
        const ServerRestore r = restoreServerAccountSet(backupPath, dbFileName, progress, acceptFaults, afterSwap);
        return QStringLiteral("数据库 ") + ServerTarget::fromUrl(r.oldKey).display();
    }
    const QString target = accountSetPath(dbFileName);
    // The proof works through ADOConn: whatever it had open is connected again afterwards.
    const QString wasOpen = accountSetConnected() ? F_DataModule->currentDbFile() : QString();
    if (!wasOpen.isEmpty()) disconnectAccountSet();
    auto reconnect = [&] {
        if (!wasOpen.isEmpty()) connectDb(wasOpen);
    };
    QString safety;
    try {
        safety = restoreDatabaseFile(backupPath, target, progress, acceptFaults);
    } catch (...) {
        try {
            reconnect();
        } catch (...) {
        }
        throw;
    }
    try {
        reconnect();
        if (afterSwap && wasOpen == dbFileName) afterSwap();
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        if (safety.isEmpty()) throw DbError(QStringLiteral("恢复后无法打开帐套：%1").arg(reason));
        try {
            if (!wasOpen.isEmpty()) disconnectAccountSet();
            backupDatabaseFile(safety, target);
            reconnect();
        } catch (const std::exception& e2) {
            throw DbError(QStringLiteral("恢复后无法打开帐套（%1），放回恢复前的数据也失败了（%2）。恢复前的数据保存在 %3")
                              .arg(reason, QString::fromUtf8(e2.what()), QDir::toNativeSeparators(safety)));
        }
        throw DbError(QStringLiteral("恢复后无法打开帐套（%1），已自动放回恢复前的数据。").arg(reason));
    }
    return safety;
}

QString backupFileName(const QString& accountSetName, const QDateTime& at) {
    return safeFileNamePart(accountSetName) + at.toString(QStringLiteral("yy_MM_dd_hh_mm_ss")) + QStringLiteral(".DAT");
}

QString backupAccountSetToFolder(const QString& dbFileName, const QString& accountSetName, const QString& folder,
                                 const CopyProgress& progress) {
    if (isServerKey(dbFileName)) {
        if (!QFileInfo(folder).isDir())
            throw DbError(QStringLiteral("备份目录不存在：%1").arg(QDir::toNativeSeparators(folder)));
        ServerTarget t = ServerTarget::fromUrl(dbFileName);
        t.password = rememberedServerPassword(dbFileName);
        const QString dest = QDir(folder).filePath(serverBackupFileName(accountSetName, AppClock::now()));
        dumpServerDatabase(t, dest, progress);
        return dest;
    }
    const QString src = accountSetPath(dbFileName);
    if (!QFileInfo(folder).isDir())
        throw DbError(QStringLiteral("备份目录不存在：%1").arg(QDir::toNativeSeparators(folder)));
    const QString dest = QDir(folder).filePath(backupFileName(accountSetName, AppClock::now()));
    backupDatabaseFile(src, dest, progress);
    return dest;
}

QString safeFileNamePart(const QString& name) {
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const auto cat = c.category();
        if (refused.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f || cat == QChar::Other_Control ||
            cat == QChar::Other_Format || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
            out += QLatin1Char('_');
        else
            out += c;
    }
    while (out.contains(QLatin1String(".."))) out.replace(QLatin1String(".."), QLatin1String("_"));
    // Leading dots hide a file, trailing dots and blanks are dropped by some file systems.
    auto edge = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    while (!out.isEmpty() && edge(out.front())) out.remove(0, 1);
    while (!out.isEmpty() && edge(out.back())) out.chop(1);
    if (out.size() > 60) out.truncate(60);
    if (out.isEmpty()) out = QStringLiteral("帐套");
    return out;
}

bool removeDatabaseFile(const QString& path) {
    for (const char* suffix : kCompanions) QFile::remove(path + QLatin1String(suffix));
    QFile::remove(path);
    return !QFileInfo::exists(path);
}

void removeCopyLeftovers(const QString& folder) {
    const QDir d(folder);
    const auto filters = QDir::Files | QDir::Hidden | QDir::System;
    bool changed = false;
    for (const QString& n : d.entryList({kTempPattern}, filters)) {
        const HeldLock lock(d.filePath(n));
        if (lock.held()) changed |= removeDatabaseFile(d.filePath(n));
    }
    // A file moved aside goes back when its copy never took its place, else it is the old copy.
    for (const QString& n : d.entryList({QStringLiteral(".*") + kAsideSuffix}, filters)) {
        const QString aside = d.filePath(n);
        const HeldLock lock(aside);
        if (!lock.held()) continue;
        const QString original = d.filePath(n.mid(1, n.size() - 1 - kAsideSuffix.size()));
        changed |= QFileInfo::exists(original) ? removeDatabaseFile(aside) : moveDatabaseFile(aside, original);
    }
    if (changed) syncFolderOf(d.filePath(QStringLiteral("x")));
}

void disconnectAccountSet() {
    if (F_DataModule) {
        for (const QString& name : F_DataModule->queryNames()) {
            DataQuery* q = F_DataModule->query(name);
            if (q->connectionName() == QLatin1String("ADOConn")) q->close();
        }
    }
    TF_DataModule::closeConnection(QStringLiteral("ADOConn"));
}

bool accountSetConnected() {
    if (!QSqlDatabase::contains(QStringLiteral("ADOConn"))) return false;
    return QSqlDatabase::database(QStringLiteral("ADOConn"), false).isOpen();
}
