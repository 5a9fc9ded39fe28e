/*
 * Runs the command-line restore of an account set. runRestoreCommand returns nothing unless the
 * first plain word of the arguments is "restore", so an ordinary start carries on. Otherwise it
 * creates a QCoreApplication, resolves the program folder and runs restore. restore holds the
 * single-instance lock, looks up the set's database name in the directory file, and hands the file
 * either to the server restore or to the local file restore. Both share one fault callback, which
 * prints each fault and accepts the file only with --force. Any std::exception becomes a stderr
 * line and exit code 1.
 */
#include "mainwindow/cmdrestore.h"

#include "accountsets/dbfiles.h"
#include "accountsets/serverbackup.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dberror.h"
#include "mainwindow/cmdline.h"
#include "mainwindow/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {

// isRestore is set only when "restore" is the first positional word. operands are the words after
// it. An empty `set` means the directory's default set.
struct RestoreArgs {
    bool isRestore = false;
    QStringList operands;
    QString set;  // name or code
    bool force = false;
};

RestoreArgs parseRestore(int argc, char** argv) {
    RestoreArgs a;
    QStringList positional;
    for (int i = 1; i < argc; ++i) {
        const QString s = QString::fromLocal8Bit(argv[i]);
        if (s == QLatin1String("--home") || s == QLatin1String("--zt") || s == QLatin1String("--set")) {
            // --home's value is skipped here, because resolveProgramDir reads it again from
            // app.arguments(). --zt and --set both fill `set`, and the last one given wins.
            // Example: "--zt 3 restore a.bak" gives set "3" and positional [restore, a.bak].
            if (i + 1 < argc && s != QLatin1String("--home")) a.set = QString::fromLocal8Bit(argv[i + 1]);
            ++i;
        } else if (s.startsWith(QLatin1String("--set=")) || s.startsWith(QLatin1String("--zt="))) {
            // Takes everything after the first '=': "--set=Shop" gives "Shop". Forms such as
            // "--home=DIR" fall through to the dash test below and are ignored.
            a.set = s.mid(s.indexOf(QLatin1Char('=')) + 1);
        } else if (s == QLatin1String("--force")) {
            a.force = true;
        } else if (!s.startsWith(QLatin1Char('-'))) {
            // Any other word that starts with a dash is dropped without a message.
            positional << s;
        }
    }
    // The command is the first word: a later "restore" is an operand of another command.
    if (!positional.isEmpty() && positional.first() == QLatin1String("restore")) {
        a.isRestore = true;
        a.operands = positional.mid(1);
    }
    return a;
}

// Writes the text in the local 8-bit encoding followed by a newline, for stdout and stderr alike.
void line(FILE* f, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), f);
    std::fputc('\n', f);
}

// The account set's file from the directory: by name or code, else the default one.
QString accountSetFile(const QString& home, const QString& set) {
    const QString dirPath = QDir(home).filePath(QStringLiteral("data/codeinfo.dll"));
    if (!QFileInfo(dirPath).isFile()) throw DbError(QStringLiteral("帐套目录不存在：") + QDir::toNativeSeparators(dirPath));
    QString file;
    {
        // The connection and its query live in this inner scope, so every handle to
        // "restore_directory" is destroyed before removeDatabase below, as Qt requires.
        QSqlDatabase dir = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("restore_directory"));
        dir.setDatabaseName(dirPath);
        dir.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!dir.open()) throw DbError(QStringLiteral("无法打开帐套目录：") + dir.lastError().text());
        QSqlQuery q(dir);
        // With no set, the lowest-id row whose zt_default is nonzero wins. Otherwise a row matches
        // on name or on code, and the lowest id wins if one set's name equals another's code.
        q.prepare(set.isEmpty()
                      ? QStringLiteral("select zt_dbname from jxc_xtzt where zt_default<>0 order by id limit 1")
                      : QStringLiteral("select zt_dbname from jxc_xtzt where zt_name=? or zt_sn=? order by id limit 1"));
        if (!set.isEmpty()) {
            q.addBindValue(set);
            q.addBindValue(set);
        }
        if (!q.exec()) throw DbError(QStringLiteral("无法读取帐套目录：") + q.lastError().text());
        if (q.next()) file = q.value(0).toString();
        dir.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("restore_directory"));
    // A missing row and an empty zt_dbname both end here, with the message chosen by whether a set
    // was asked for.
    if (file.isEmpty())
        throw DbError(set.isEmpty() ? QStringLiteral("帐套目录中没有默认帐套") : QStringLiteral("帐套目录中没有名为 %1 的帐套").arg(set));
    return file;
}

int restore(const QString& home, const RestoreArgs& a) {
    // Exactly one operand, the file. "restore" alone and "restore a b" both get the usage text.
    if (a.operands.size() != 1)
        throw DbError(QStringLiteral("用法：jxc [--home 目录] [--set 帐套名称] [--force] restore 文件"));
    // The lock is taken before the directory is read, so a program running on the same folder
    // stops the command before anything is opened.
    SingleInstance lock(home);
    if (!lock.tryAcquire()) throw DbError(QStringLiteral("程序正在使用此程序目录，请先退出程序再恢复。"));
    const QString dbName = accountSetFile(home, a.set);
    TF_DataModule dm(home);
    // Given the faults found in the file's books. It prints them all, adds the count warning only
    // under --force, and returns whether to go on.
    const auto acceptFaults = [&](const QStringList& faults) {
        for (const QString& f : faults) line(stderr, f);
        if (a.force) line(stderr, QStringLiteral("警告：恢复的帐目有 %1 处不一致（--force）。").arg(faults.size()));
        return a.force;
    };
    // A relative path is resolved against the current working directory.
    const QString file = QFileInfo(a.operands.first()).absoluteFilePath();
    if (isServerKey(dbName)) {
        ServerTarget t = ServerTarget::fromUrl(dbName);
        // A password is asked for only when the file is a server dump. It is then remembered for
        // dbName before the restore connects.
        if (backupFileKind(file) == BackupFileKind::ServerDump) askServerPasswordIfNeeded(t);
        rememberServerPassword(dbName, t.password);
        const ServerRestore r = restoreServerAccountSet(file, dbName, {}, acceptFaults);
        line(stdout, QStringLiteral("帐套已改用数据库 %1，原数据库 %2 保留未动").arg(r.restored.display(), t.display()));
        line(stdout, QStringLiteral("恢复完成！"));
        return 0;
    }
    // An empty return means no safety copy path is printed.
    const QString safety = restoreAccountSetFile(file, dbName, {}, acceptFaults);
    if (!safety.isEmpty()) line(stdout, QStringLiteral("恢复前的数据保存在 ") + QDir::toNativeSeparators(safety));
    line(stdout, QStringLiteral("恢复完成！"));
    return 0;
}

}  // namespace

std::optional<int> runRestoreCommand(int argc, char** argv) {
    const RestoreArgs a = parseRestore(argc, argv);
    if (!a.isRestore) return std::nullopt;
    // Created only once a restore is certain, so a normal start builds its own application object.
    QCoreApplication app(argc, argv);
    const QString home = resolveProgramDir(app.arguments(), QCoreApplication::applicationDirPath());
    G.programDir = home;
    // Stays 1 unless restore returns normally.
    int rc = 1;
    try {
        rc = restore(home, a);
    } catch (const std::exception& e) {
        line(stderr, QString::fromUtf8(e.what()));
        rc = 1;
    }
    // Runs after both the success and the caught-failure paths, once the data module used in
    // restore has gone out of scope.
    TF_DataModule::closeConnection(QStringLiteral("ADOConn"));
    return rc;
}
