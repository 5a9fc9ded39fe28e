/*
 * Backs up and restores account sets held on a PostgreSQL server by running pg_dump and pg_restore
 * as child processes. runTool gives each tool a private password file and reads its stderr lines
 * for progress and failure text. dumpServerDatabase writes into a hidden temporary file beside the
 * destination, checks its header, syncs it and renames it into place. restoreServerAccountSet
 * never writes over the set's database. It creates a new one, restores into it, proves it through
 * ADOConn and repoints the directory rows, and only then reconnects. On failure it drops the new
 * database, or points the directory back to the old one. The state it touches is the named
 * connections ADOConn and kAdmin, G.CurrentZtDbName and the remembered server passwords.
 */
#include "accountsets/serverbackup.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/durable.h"
#include "core/workstations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <optional>

#include <unistd.h>

namespace {

// The admin connection, opened on the set's current database, checks existing names in pg_database
// and creates or drops the restored database.
const QString kAdmin = QStringLiteral("jxc_restore_admin");

// The tool of the server's release: on the PATH (Debian's wrapper picks the newest client), else the
// newest under /usr/lib/postgresql.
QString pgTool(const QString& name) {
    QString p = QStandardPaths::findExecutable(name);
    if (!p.isEmpty()) return p;
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Version folders sort by numeric value, highest first, so 16 comes before 9. A name that is
    // not a number converts to 0 and sorts last.
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        p = lib.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(p).isExecutable()) return p;
    }
    throw DbError(QStringLiteral("本机没有找到 PostgreSQL 的 %1 程序，无法备份或恢复数据库服务器上的帐套（请安装 postgresql-client）。")
                      .arg(name));
}

// Escapes a value for a libpq key=value string: a'b becomes 'a\'b', and a backslash is doubled.
QString quotedValue(QString v) {
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// A libpq connection string without the password.
QString connInfo(const ServerTarget& t) {
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 connect_timeout=10 application_name=jxc_backup")
        .arg(quotedValue(t.host))
        .arg(t.port)
        .arg(quotedValue(t.database), quotedValue(t.user));
}

// Quotes an SQL identifier by doubling inner double quotes: a"b becomes "a""b".
QString quotedName(QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// Runs pg_dump or pg_restore; each line it writes goes to onLine. Returns the lines that tell why it
// failed (empty when it ended well).
QString runTool(const QString& tool, const QStringList& args, const ServerTarget& t,
                const std::function<void(const QString&)>& onLine) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The reasons are read in the tools' own words.
    env.remove(QStringLiteral("LC_ALL"));
    // LC_ALL would override LC_MESSAGES, so it is removed and the tools write English messages,
    // which the error: and FATAL matching below depends on.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    // The set's own TLS settings, as its connections in the program use them.
    for (const auto& [name, value] : serverTlsEnvironment(t)) env.insert(name, value);
    // The temporary folder, and the password file in it, are deleted when runTool returns. The
    // pgpass line matches any host, port, database and user. PGPASSWORD is removed because libpq
    // would use it in place of the file.
    QTemporaryDir secret;  // mode 0700
    if (!t.password.isEmpty()) {
        if (!secret.isValid()) throw DbError(QStringLiteral("无法建立临时目录"));
        QString pw = t.password;
        // Backslashes and colons are escaped as the pgpass format requires, so a password
        // containing a colon stays one field.
        pw.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(':'), QStringLiteral("\\:"));
        QFile f(secret.filePath(QStringLiteral("pgpass")));
        if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            f.write((QStringLiteral("*:*:*:*:") + pw + QLatin1Char('\n')).toUtf8()) < 0)
            throw DbError(QStringLiteral("无法写入临时密码文件"));
        f.close();
        env.insert(QStringLiteral("PGPASSFILE"), f.fileName());
        env.remove(QStringLiteral("PGPASSWORD"));
    }
    QProcess p;
    p.setProgram(pgTool(tool));
    p.setArguments(args);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    // Only stderr is read. The dump itself goes to the --file path, so stdout and stdin are both
    // tied to the null device.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(30000))
        throw DbError(QStringLiteral("无法启动 %1：%2").arg(tool, p.errorString()));
    QByteArray pending;
    QStringList failure;
    bool inFailure = false;
    // Splits the accumulated stderr into lines. A line with error:, FATAL or fatal: starts a
    // failure block, detail lines extend it, and any other line ends it. For example, "pg_dump:
    // error: …" followed by "pg_dump: detail: …" are both kept as the reason.
    const auto drain = [&] {
        pending += p.readAllStandardError();
        int nl;
        while ((nl = int(pending.indexOf('\n'))) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            if (line.isEmpty()) continue;
            if (line.contains(QLatin1String("error:")) || line.contains(QLatin1String("FATAL")) ||
                line.contains(QLatin1String("fatal:")))
                inFailure = true;
            else if (!line.contains(QLatin1String("detail:")) && !line.contains(QLatin1String("DETAIL:")))
                inFailure = false;
            if (inFailure) failure << line;
            if (onLine) onLine(line);
        }
    };
    // Polls every 100 ms so stderr lines, and with them progress, are handled while the tool runs.
    while (!p.waitForFinished(100)) {
        if (p.state() == QProcess::NotRunning) break;
        drain();
    }
    // The added newline makes the final, unterminated stderr line count as a line.
    pending += '\n';
    drain();
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
    QString why = failure.join(QLatin1Char(' '));
    // Strips the tools' "pg_dump: error: " style prefixes. When no failure line was seen, the
    // reason names the tool and its exit code.
    why.remove(QRegularExpression(QStringLiteral("\\bpg_(dump|restore): (error|detail): ")));
    if (why.isEmpty()) why = QStringLiteral("%1 异常结束（%2）").arg(tool).arg(p.exitCode());
    return serverFailureReason(why);
}

// The first bytes of a file.
QByteArray head(const QString& path, int n) {
    // An unreadable file gives an empty result, which matches no kind and no header check.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(n);
}

// Every directory row naming `from` names `to` instead (database `db`).
void repointDirectory(const QString& from, const QString& to, const QString& db) {
    // Reuses ADOConnZT when it is already open; otherwise the directory file is opened under its
    // own name and closed again afterwards. An update that matches no row still counts as success.
    const QString zt = QStringLiteral("ADOConnZT");
    const bool open = QSqlDatabase::contains(zt) && QSqlDatabase::database(zt, false).isOpen();
    const QString own = QStringLiteral("jxc_restore_directory");
    bool ok = false;
    QString err;
    {
        QSqlDatabase dir = open ? QSqlDatabase::database(zt, false)
                                : TF_DataModule::openSqlite(own, F_DataModule->dbPath(QStringLiteral("codeinfo.dll")));
        QSqlQuery q(dir);
        q.prepare(QStringLiteral("update jxc_xtzt set zt_dbname=?,zt_db=? where zt_dbname=?"));
        q.addBindValue(to);
        q.addBindValue(db);
        q.addBindValue(from);
        ok = q.exec();
        err = q.lastError().text();
    }
    if (!open) TF_DataModule::closeConnection(own);
    if (!ok) throw DbError(QStringLiteral("无法更新帐套目录：") + err);
}

void dropDatabase(const QString& name) {
    try {
        // Failures are only logged, because this runs during cleanup while the original error is
        // on its way to the caller.
        serverExecRaw(kAdmin, QStringLiteral("drop database if exists %1").arg(quotedName(name)));
    } catch (const DbError& e) {
        qWarning("%s", qPrintable(QStringLiteral("未能删除恢复失败的数据库 %1：%2").arg(name, e.message())));
    }
}

}  // namespace

BackupFileKind backupFileKind(const QString& path) {
    if (!QFileInfo(path).isFile()) return BackupFileKind::Missing;
    const QByteArray h = head(path, 16);
    // PGDMP opens pg_dump's custom format. A SQLite file opens with the 16-byte string "SQLite
    // format 3" followed by a NUL.
    if (h.startsWith("PGDMP")) return BackupFileKind::ServerDump;
    if (h == QByteArray("SQLite format 3\0", 16)) return BackupFileKind::FileSet;
    return BackupFileKind::Other;
}

// Returns empty when the kind suits the target. For a file set, the kind Other also returns empty.
QString wrongBackupKindText(BackupFileKind kind, bool forServerSet) {
    if (forServerSet && kind == BackupFileKind::FileSet)
        return QStringLiteral("所选文件是本机文件帐套的备份，不能恢复到数据库服务器上的帐套。请选择该帐套的备份文件（.dump）。");
    if (!forServerSet && kind == BackupFileKind::ServerDump)
        return QStringLiteral("所选文件是数据库服务器帐套的备份（.dump），不能恢复到本机文件帐套。");
    if (forServerSet && kind == BackupFileKind::Other)
        return QStringLiteral("所选文件不是数据库服务器帐套的备份文件（PostgreSQL 的 pg_dump 自定义格式）。");
    return {};
}

QString serverBackupFileName(const QString& accountSetName, const QDateTime& at) {
    return safeFileNamePart(accountSetName) + at.toString(QStringLiteral("yy_MM_dd_hh_mm_ss")) + QStringLiteral(".dump");
}

QString restoredDatabaseName(const QString& database, const QDateTime& at) {
    QString base = database;
    // Drops an earlier restore's suffix, that is _r, six digits, _, six digits and an optional _n,
    // so repeated restores do not stack suffixes.
    base.remove(QRegularExpression(QStringLiteral("_r\\d{6}_\\d{6}(_\\d+)?$")));  // restored before
    const QString suffix = QStringLiteral("_r") + at.toString(QStringLiteral("yyMMdd_hhmmss"));
    while (!base.isEmpty() && (base + suffix).toUtf8().size() > 60) base.chop(1);  // room for "_2"
    // The base is chopped until the name is at most 60 UTF-8 bytes, so a "_2" counter still fits
    // PostgreSQL's 63-byte identifier limit.
    return base + suffix;
}

void dumpServerDatabase(const ServerTarget& target, const QString& destPath, const CopyProgress& progress) {
    const QString dir = QFileInfo(destPath).absolutePath();
    if (!QFileInfo(dir).isDir()) throw DbError(QStringLiteral("目录不存在：%1").arg(QDir::toNativeSeparators(dir)));
    QString tmpPath;
    {
        // The temporary file is made in the destination folder, so the final rename stays on one
        // file system. It is closed at the end of the block and kept for pg_dump to write into.
        QTemporaryFile t(dir + QStringLiteral("/.jxc-dump-XXXXXX.tmp"));
        t.setAutoRemove(false);
        if (!t.open())
            throw DbError(QStringLiteral("无法在目录 %1 中写入文件：%2").arg(QDir::toNativeSeparators(dir), t.errorString()));
        tmpPath = t.fileName();
    }
    // Deletes the temporary file on any throw. Clearing the path after the rename keeps the
    // finished backup.
    struct Remove {
        QString path;
        ~Remove() {
            if (!path.isEmpty()) QFile::remove(path);
        }
    } remove{tmpPath};
    if (progress) progress(0);
    // pg_dump names each table as it writes its rows: the bar follows the tables of a set.
    const int tables = 56;
    int done = 0;
    const QString why = runTool(QStringLiteral("pg_dump"),
                                {QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--verbose"),
                                 QStringLiteral("--file=") + tmpPath, QStringLiteral("--dbname=") + connInfo(target)},
                                target, [&](const QString& line) {
                                    // Each table pg_dump reports advances the bar by 95/56. After
                                    // 28 tables it shows 28*95/56 = 47, and it never passes 95
                                    // before the end.
                                    if (progress && line.contains(QLatin1String("dumping contents of table")))
                                        progress(qMin(95, ++done * 95 / tables));
                                });
    if (!why.isEmpty()) throw DbError(QStringLiteral("数据库服务器 %1 的备份失败：%2").arg(target.display(), why));
    // A tool that exited 0 but left no PGDMP header is still treated as a failed backup.
    if (!head(tmpPath, 5).startsWith("PGDMP")) throw DbError(QStringLiteral("pg_dump 没有写出完整的备份文件"));
    {
        // The temporary file is reopened only to fsync its contents before the rename.
        QFile f(tmpPath);
        if (f.open(QIODevice::ReadWrite)) {
            f.flush();
            ::fsync(f.handle());
        }
    }
    // QFile::rename does not replace an existing file, so an older backup of the same name is
    // removed first.
    QFile::remove(destPath);
    if (!QFile::rename(tmpPath, destPath) || !syncFolderOf(destPath))
        throw DbError(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(destPath)));
    remove.path.clear();
    QFile::setPermissions(destPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (progress) progress(100);
}

ServerRestore restoreServerAccountSet(const QString& dumpPath, const QString& key, const CopyProgress& progress,
                                      const AcceptBooksFaults& acceptFaults, const std::function<void()>& afterSwap) {
    const BackupFileKind kind = backupFileKind(dumpPath);
    if (kind == BackupFileKind::Missing)
        throw DbError(QStringLiteral("恢复文件不存在：%1").arg(QDir::toNativeSeparators(dumpPath)));
    if (kind != BackupFileKind::ServerDump) throw DbError(wrongBackupKindText(kind, true));
    if (!F_DataModule) throw DbError(QStringLiteral("数据模块未创建"));
    ServerTarget old = ServerTarget::fromUrl(key);
    // The password comes from the remembered passwords for this key and is copied unchanged to the
    // new key after a successful restore.
    old.password = rememberedServerPassword(key);
    if (!old.isValid()) throw DbError(QStringLiteral("帐套的数据库服务器设置无效：%1").arg(key));

    struct CloseAdmin {
        ~CloseAdmin() { TF_DataModule::closeConnection(kAdmin); }
    } closeAdmin;
    openServer(kAdmin, old);
    // A restore wants the set to itself: refused while another workstation is on it, before anything is
    // made. The set this workstation has open is held by its caller already (restoreCurrentAccountSet).
    std::optional<BooksToItself> alone;
    // A guard is taken only when this workstation is not itself connected to this set. The
    // optional releases it when the function ends.
    if (!(accountSetConnected() && F_DataModule->currentDbFile() == key)) alone.emplace(kAdmin);
    ServerTarget fresh = old;
    fresh.database = restoredDatabaseName(old.database, AppClock::now());
    // When the derived name already exists, it is recomputed with _2, _3 and so on until
    // pg_database has no such name.
    for (int n = 2; serverExecList(kAdmin, QStringLiteral("select 1 from pg_database where datname=?"), {fresh.database}).rows() > 0;
         ++n)
        fresh.database = restoredDatabaseName(old.database, AppClock::now()) + QStringLiteral("_%1").arg(n);
    try {
        // template0 with UTF8 gives an empty database, which pg_restore then fills.
        serverExecRaw(kAdmin, QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(quotedName(fresh.database)));
    } catch (const DbError& e) {
        if (e.message().contains(QLatin1String("permission denied")))
            // One literal, so that the manual's message page can quote it whole.
            throw DbError(QStringLiteral("用户 %1 没有在数据库服务器 %2:%3 上建立数据库的权限，无法恢复。请服务器管理员授予该用户建库权限（ALTER ROLE %1 CREATEDB），或建立空数据库后用 pg_restore 恢复。")
                              .arg(old.user, old.host)
                              .arg(old.port));
        throw DbError(QStringLiteral("无法在数据库服务器 %1:%2 上建立数据库 %3：%4")
                          .arg(old.host)
                          .arg(old.port)
                          .arg(fresh.database, e.message()));
    }
    if (progress) progress(10);

    // The set ADOConn has open comes back afterwards: the new database when it is this set.
    const QString wasOpen = accountSetConnected() ? F_DataModule->currentDbFile() : QString();
    bool proving = false;
    // Once proving is set, ADOConn may point at the new database. It is closed and the earlier set
    // reopened, with errors ignored so that the original error is the one rethrown, and then the
    // new database is dropped.
    const auto giveUp = [&] {
        if (proving) {
            TF_DataModule::closeConnection(QStringLiteral("ADOConn"));
            try {
                if (!wasOpen.isEmpty()) connectDb(wasOpen);
            } catch (...) {
            }
        }
        dropDatabase(fresh.database);
    };
    try {
        int done = 0;
        // With --single-transaction and --exit-on-error, a failure leaves the new database without
        // restored objects. --no-owner and --no-privileges make the objects belong to the
        // connecting user.
        const QString why =
            runTool(QStringLiteral("pg_restore"),
                    {QStringLiteral("--dbname=") + connInfo(fresh), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                     QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"), QStringLiteral("--no-password"),
                     QStringLiteral("--verbose"), dumpPath},
                    fresh, [&](const QString& line) {
                        // The restore fills 10 to 60 percent. After 28 tables the bar shows 10 +
                        // 28*50/56 = 35.
                        if (progress && line.contains(QLatin1String("processing data for table")))
                            progress(10 + qMin(50, ++done * 50 / 56));
                    });
        if (!why.isEmpty())
            throw DbError(QStringLiteral("从备份文件恢复到数据库 %1 失败：%2").arg(fresh.display(), why));
        if (progress) progress(60);
        // Set before the disconnect, so that any later failure makes giveUp restore the earlier
        // connection.
        proving = true;
        if (!wasOpen.isEmpty()) disconnectAccountSet();
        openServer(QStringLiteral("ADOConn"), fresh);
        // Faults refuse the restore unless acceptFaults is given and returns true.
        const QStringList faults = proveConnectedAccountSet();
        if (!faults.isEmpty() && !(acceptFaults && acceptFaults(faults)))
            throw DbError(QStringLiteral("所选文件的帐目检查发现 %1 处不一致，未做恢复。").arg(faults.size()));
        TF_DataModule::closeConnection(QStringLiteral("ADOConn"));
        if (progress) progress(85);
        // Repointing is the last step inside the try, so a failure here also drops the new
        // database. From this point on the old database is kept, never dropped.
        repointDirectory(key, serverKey(fresh), fresh.database);
    } catch (...) {
        giveUp();
        throw;
    }
    const QString newKey = serverKey(fresh);
    rememberServerPassword(newKey, old.password);
    const bool wasThis = wasOpen == key;
    // The current set's name follows the directory to the new key.
    if (G.CurrentZtDbName == key) G.CurrentZtDbName = newKey;
    try {
        // The set that was open comes back: the new key when it was this set, otherwise the same
        // set as before. afterSwap runs only when it was this set.
        if (!wasOpen.isEmpty()) connectDb(wasThis ? newKey : wasOpen);
        if (wasThis && afterSwap) afterSwap();
    } catch (const std::exception& e) {
        // Points the directory, the current name and ADOConn back to the old database. The
        // restored database is not dropped, and the error names it.
        const QString reason = QString::fromUtf8(e.what());
        try {
            repointDirectory(newKey, key, old.database);
            if (G.CurrentZtDbName == newKey) G.CurrentZtDbName = key;
            if (!wasOpen.isEmpty()) connectDb(wasOpen);
        } catch (const std::exception& e2) {
            throw DbError(QStringLiteral("恢复后无法打开帐套（%1），改回原数据库也失败了（%2）。原数据库 %3 未作改动。")
                              .arg(reason, QString::fromUtf8(e2.what()), old.display()));
        }
        throw DbError(QStringLiteral("恢复后无法打开帐套（%1），帐套仍使用原数据库 %2。恢复的数据在数据库 %3 中。")
                          .arg(reason, old.display(), fresh.display()));
    }
    if (progress) progress(100);
    ServerRestore r;
    r.oldKey = key;
    r.newKey = newKey;
    // The password is cleared from the target returned to the caller.
    fresh.password.clear();
    r.restored = fresh;
    return r;
}
