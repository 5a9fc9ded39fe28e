#include "mainwindow/cmdline.h"

#include "accountsets/dbfiles.h"
#include "accountsets/sethealth.h"
#include "accountsets/migrate.h"
#include "accountsets/serverbackup.h"
#include "books/bookscheck.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/helpers.h"
#include "core/serverdb.h"
#include "maintenance/maintops.h"
#include "mainwindow/startup.h"
#include "schema/schema.h"


#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

struct Args {
    QString command;
    QStringList operands;
    QString zt;
    QString set;   // --set NAME: an account set by its name in the directory
    QString user;  // --user USER: the server role (migrate)
    QString sslMode;      // --sslmode MODE (migrate): disable, require or verify-full
    QString sslRootCert;  // --sslrootcert FILE (migrate): the CA certificate for verify-full
};

// The command and its operands; options (--home, --zt and the toolkit's own) are passed over.
Args parse(int argc, char** argv) {
    Args a;
    QStringList positional;
    for (int i = 1; i < argc; ++i) {
        const QString s = QString::fromLocal8Bit(argv[i]);
        if (s == QLatin1String("--home") || s == QLatin1String("--zt") || s == QLatin1String("--set") ||
            s == QLatin1String("--user") || s == QLatin1String("--sslmode") || s == QLatin1String("--sslrootcert")) {
            if (i + 1 < argc && s == QLatin1String("--zt")) a.zt = QString::fromLocal8Bit(argv[i + 1]);
            if (i + 1 < argc && s == QLatin1String("--set")) a.set = QString::fromLocal8Bit(argv[i + 1]);
            if (i + 1 < argc && s == QLatin1String("--user")) a.user = QString::fromLocal8Bit(argv[i + 1]);
            if (i + 1 < argc && s == QLatin1String("--sslmode")) a.sslMode = QString::fromLocal8Bit(argv[i + 1]);
            if (i + 1 < argc && s == QLatin1String("--sslrootcert"))
                a.sslRootCert = QFileInfo(QString::fromLocal8Bit(argv[i + 1])).absoluteFilePath();
            ++i;
        } else if (s.startsWith(QLatin1String("--zt="))) {
            a.zt = s.mid(5);
        } else if (!s.startsWith(QLatin1Char('-'))) {
            positional << s;
        }
    }
    for (int i = 0; i < positional.size(); ++i) {
        if (positional.at(i) == QLatin1String("backup") || positional.at(i) == QLatin1String("check") ||
            positional.at(i) == QLatin1String("migrate") || positional.at(i) == QLatin1String("recost")) {
            a.command = positional.at(i);
            a.operands = positional.mid(i + 1);
            break;
        }
    }
    return a;
}

void out(FILE* f, const QString& line) {
    std::fputs(line.toLocal8Bit().constData(), f);
    std::fputc('\n', f);
}

// A connection that reads without ever writing, on a file that must exist. On a medium that cannot be
// written the file is opened read-only, and immutable when no WAL with content lies beside it (SQLite
// could not make the WAL's index there); a WAL with content is read through as it is.
QSqlDatabase openReading(const QString& name, const QString& path, bool readOnlyMedium = false) {
    if (!QFileInfo(path).isFile()) throw DbError(QStringLiteral("文件不存在：") + QDir::toNativeSeparators(path));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (readOnlyMedium) {
        const bool wal = QFileInfo(path + QStringLiteral("-wal")).size() > 0;
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                           (wal ? QStringLiteral("?mode=ro") : QStringLiteral("?immutable=1")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!db.open()) throw DbError(db.lastError().text());
    QSqlQuery(db).exec(QStringLiteral("pragma query_only=1"));
    TF_DataModule::registerFunctions(db);
    return db;
}

// The account set's file (or server) and name from the directory: --zt CODE or --set NAME, else the
// default one.
QPair<QString, QString> accountSet(const QString& home, const QString& zt, const QString& set = QString()) {
    const QString dirPath = QDir(home).filePath(QStringLiteral("data/codeinfo.dll"));
    QSqlDatabase dir = openReading(QStringLiteral("ADOConnZT"), dirPath, QFileInfo(dirPath).isFile() && !setWritable(dirPath));
    QSqlQuery q(dir);
    q.prepare(!set.isEmpty() ? QStringLiteral("select zt_dbname,zt_name from jxc_xtzt where zt_name=? order by id limit 1")
              : zt.isEmpty() ? QStringLiteral("select zt_dbname,zt_name from jxc_xtzt where zt_default<>0 order by id limit 1")
                             : QStringLiteral("select zt_dbname,zt_name from jxc_xtzt where zt_sn=? order by id limit 1"));
    if (!set.isEmpty()) q.addBindValue(set);
    else if (!zt.isEmpty()) q.addBindValue(zt);
    if (!q.exec()) throw DbError(q.lastError().text());
    if (!q.next())
        throw DbError(!set.isEmpty() ? QStringLiteral("帐套目录中没有名为 %1 的帐套").arg(set)
                      : zt.isEmpty() ? QStringLiteral("帐套目录中没有默认帐套")
                                     : QStringLiteral("帐套目录中没有编号为 %1 的帐套").arg(zt));
    return {q.value(0).toString(), q.value(1).toString()};
}

int backupCommand(const QString& home, const Args& a) {
    if (a.operands.size() != 1) throw DbError(QStringLiteral("用法：jxc [--home 目录] [--zt 帐套编号] backup 文件"));
    const QString dbName = accountSet(home, a.zt).first;
    if (isServerKey(dbName)) {
        ServerTarget t = ServerTarget::fromUrl(dbName);
        askServerPasswordIfNeeded(t);
        const QString dest = QFileInfo(a.operands.first()).absoluteFilePath();
        try {
            dumpServerDatabase(t, dest);
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("备份失败：") + e.message());
        }
        out(stdout, QDir::toNativeSeparators(dest));
        return 0;
    }
    if (!isPlainFileName(dbName)) throw DbError(QStringLiteral("帐套数据文件名无效：") + dbName);
    const QString src = QDir(home).filePath(QStringLiteral("data/") + dbName);
    if (!QFileInfo(src).isFile()) throw DbError(QStringLiteral("帐套数据文件不存在：") + QDir::toNativeSeparators(src));
    const QString dest = QFileInfo(a.operands.first()).absoluteFilePath();
    try {
        backupDatabaseFile(src, dest);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("备份失败：") + e.message());  // as the backup window says it
    }
    out(stdout, QDir::toNativeSeparators(dest));
    return 0;
}

int checkCommand(const QString& home, const Args& a) {
    if (!a.operands.isEmpty()) throw DbError(QStringLiteral("用法：jxc [--home 目录] [--zt 帐套编号 | --set 帐套名称] check"));
    const auto [dbName, ztName] = accountSet(home, a.zt, a.set);
    TF_DataModule dm(home);
    if (isServerKey(dbName)) {
        // A server set: the password from the user's PostgreSQL password file; every transaction read-only.
        openServer(QStringLiteral("ADOConn"), ServerTarget::fromUrl(dbName));
        serverExecRaw(QStringLiteral("ADOConn"), QStringLiteral("set default_transaction_read_only=on"));
    } else {
        if (!isPlainFileName(dbName)) throw DbError(QStringLiteral("帐套数据文件名无效：") + dbName);
        // A file that is no database, or is damaged beyond reading, is told apart from books with faults.
        const QString path = dm.dbPath(dbName);
        if (!QFileInfo(path).isFile()) throw DbError(QStringLiteral("帐套数据文件不存在：") + QDir::toNativeSeparators(path));
        // A copy on a write-protected stick is checked as it is, and the output says so.
        const bool readOnly = !setWritable(path);
        if (readOnly) out(stdout, QStringLiteral("帐套数据文件‘%1’为只读，以只读方式检查").arg(QDir::toNativeSeparators(path)));
        QStringList damage;
        try {
            openReading(QStringLiteral("ADOConn"), path, readOnly);
            damage = fileDamage(true);
            if (damage.isEmpty() && getSqlValue(QStringLiteral("select count(*) from sqlite_master where name in "
                                                               "('jxc_goods','jxc_goodslist','jxc_ysyfk','jxc_xtcs')")) != QLatin1String("4"))
                damage << QStringLiteral("不是帐套数据文件");
        } catch (const DbError& e) {
            damage << e.message();
        }
        if (!damage.isEmpty()) {
            for (const QString& d : std::as_const(damage)) out(stdout, d);
            out(stdout, QStringLiteral("帐套数据文件已损坏或不是帐套数据文件"));
            return 2;
        }
    }
    G.CurrentZtDbName = dbName;
    G.CurrentZtName = ztName;
    const QList<BooksFault> faults = checkBooks();
    for (const BooksFault& f : faults) out(stdout, f.text());
    if (faults.isEmpty()) {
        out(stdout, QStringLiteral("检查通过"));
        return 0;
    }
    out(stdout, QStringLiteral("发现 %1 处不一致").arg(faults.size()));
    return 1;
}

// recost: the maintenance window's cost recalculation on the account set, while no program runs on the
// folder (the set's books are changed; the program would keep stale figures on screen).
int recostCommand(const QString& home, const Args& a) {
    if (!a.operands.isEmpty()) throw DbError(QStringLiteral("用法：jxc [--home 目录] [--zt 帐套编号 | --set 帐套名称] recost"));
    SingleInstance lock(home);
    if (!lock.tryAcquire()) throw DbError(QStringLiteral("程序正在使用此程序目录，请先退出程序再重算成本。"));
    const auto [dbName, ztName] = accountSet(home, a.zt, a.set);
    TF_DataModule::closeConnection(QStringLiteral("ADOConnZT"));
    TF_DataModule dm(home);
    if (isServerKey(dbName)) {
        ServerTarget t = ServerTarget::fromUrl(dbName);
        askServerPasswordIfNeeded(t);
        rememberServerPassword(dbName, t.password);  // the safety copy's pg_dump needs it too
    } else if (!isPlainFileName(dbName)) {
        throw DbError(QStringLiteral("帐套数据文件名无效：") + dbName);
    }
    connectDb(dbName);
    G.CurrentZtDbName = dbName;
    G.CurrentZtName = ztName;
    for (const QString& line : recostReport(recostAllGoods())) out(stdout, line);
    return 0;
}

// A server set's row in the directory (connection ADOConnZT): kind and connection fields, no password.
void execOnDirectory(const QString& sn, const QString& name, const ServerTarget& t) {
    createDirectoryTables();
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConnZT"), false));
    q.prepare(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd,zt_kind,"
                             "zt_host,zt_port,zt_db,zt_user,zt_sslmode,zt_sslrootcert) values (?,?,0,0,'',?,'','server',?,?,?,?,?,?)"));
    for (const QVariant& v : QVariantList{sn, name, serverKey(t), t.host, t.port, t.database, t.user, t.sslMode, t.sslRootCert})
        q.addBindValue(v);
    if (!q.exec()) throw DbError(q.lastError().text());
}

// The password typed on the terminal, without echo.
QString askPassword(const QString& prompt) {
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fputc('\n', stderr);
    return QString::fromLocal8Bit(line.c_str());
}

// migrate SETNAME HOST[:PORT]/DBNAME --user USER [--sslmode MODE [--sslrootcert FILE]]: the file set copied
// into an empty server database, checked on both sides, then listed in the directory as "SETNAME(服务器)".
// The file set stays as it was. Without --sslmode a server off this machine is reached with require.
int migrateCommand(const QString& home, const Args& a) {
    if (a.operands.size() != 2 || a.user.isEmpty())
        throw DbError(QStringLiteral(
            "用法：jxc [--home 目录] migrate 帐套名称 主机[:端口]/数据库 --user 用户名 [--sslmode disable|require|verify-full [--sslrootcert 根证书文件]]"));
    const auto [dbName, ztName] = accountSet(home, QString(), a.operands.at(0));
    TF_DataModule::closeConnection(QStringLiteral("ADOConnZT"));
    if (isServerKey(dbName) || !isPlainFileName(dbName)) throw DbError(QStringLiteral("帐套“%1”不是本机文件帐套").arg(ztName));
    ServerTarget t = ServerTarget::fromUrl(a.operands.at(1));
    t.user = a.user;
    if (!a.sslMode.isEmpty()) t.sslMode = a.sslMode;
    if (!a.sslRootCert.isEmpty()) t.sslRootCert = a.sslRootCert;
    if (t.sslMode.isEmpty()) t.sslMode = ServerTarget::defaultSslMode(t.host);
    if (t.sslMode != QLatin1String("verify-full")) t.sslRootCert.clear();
    if (!t.isValid()) throw DbError(QStringLiteral("数据库服务器应写作 主机[:端口]/数据库"));
    if (const QString bad = t.tlsProblem(); !bad.isEmpty()) throw DbError(bad);
    TF_DataModule dm(home);
    askServerPasswordIfNeeded(t);
    const MigrateReport r = migrateFileSetToServer(dm.dbPath(dbName), t);
    for (const QString& line : r.lines) out(stdout, line);
    if (r.faults > 0) return 1;
    connectZtDb();
    const QString sn = getNewZtSn(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_sn"));
    execOnDirectory(sn, ztName + QStringLiteral("(服务器)"), t);
    out(stdout, QStringLiteral("已加入帐套目录：%1(服务器)").arg(ztName));
    return 0;
}

}  // namespace

void askServerPasswordIfNeeded(ServerTarget& t) {
    // The password file first; asked on the terminal only when the server wants one.
    const QString probe = QStringLiteral("jxc_password_probe");
    try {
        openServer(probe, t);
    } catch (const DbError& e) {
        if (!e.message().contains(QStringLiteral("服务器要求输入密码"))) throw;
        t.password = askPassword(QStringLiteral("%1 的密码：").arg(t.user));
    }
    TF_DataModule::closeConnection(probe);
}

std::optional<int> runCommandLine(int argc, char** argv) {
    const Args a = parse(argc, argv);
    if (a.command.isEmpty()) return std::nullopt;
    QCoreApplication app(argc, argv);
    const QString home = resolveProgramDir(app.arguments(), QCoreApplication::applicationDirPath());
    G.programDir = home;
    int rc = 1;
    try {
        rc = a.command == QLatin1String("backup")    ? backupCommand(home, a)
             : a.command == QLatin1String("migrate") ? migrateCommand(home, a)
             : a.command == QLatin1String("recost")  ? recostCommand(home, a)
                                                     : checkCommand(home, a);
    } catch (const std::exception& e) {
        out(stderr, QString::fromUtf8(e.what()));
        rc = 1;
    }
    for (const QString& c : {QStringLiteral("ADOConn"), QStringLiteral("ADOConnZT")}) TF_DataModule::closeConnection(c);
    return rc;
}
