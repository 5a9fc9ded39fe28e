#include "mainwindow/cmdline.h"

#include "accountsets/dbfiles.h"
#include "accountsets/sethealth.h"
#include "books/bookscheck.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dberror.h"
#include "mainwindow/startup.h"


#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {

struct Args {
    QString command;
    QStringList operands;
    QString zt;
};

// The command and its operands; options (--home, --zt and the toolkit's own) are passed over.
Args parse(int argc, char** argv) {
    Args a;
    QStringList positional;
    for (int i = 1; i < argc; ++i) {
        const QString s = QString::fromLocal8Bit(argv[i]);
        if (s == QLatin1String("--home") || s == QLatin1String("--zt")) {
            if (i + 1 < argc && s == QLatin1String("--zt")) a.zt = QString::fromLocal8Bit(argv[i + 1]);
            ++i;
        } else if (s.startsWith(QLatin1String("--zt="))) {
            a.zt = s.mid(5);
        } else if (!s.startsWith(QLatin1Char('-'))) {
            positional << s;
        }
    }
    for (int i = 0; i < positional.size(); ++i) {
        if (positional.at(i) == QLatin1String("backup") || positional.at(i) == QLatin1String("check")) {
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

// A connection that reads without ever writing, on a file that must exist.
QSqlDatabase openReading(const QString& name, const QString& path) {
    if (!QFileInfo(path).isFile()) throw DbError(QStringLiteral("文件不存在：") + QDir::toNativeSeparators(path));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) throw DbError(db.lastError().text());
    QSqlQuery(db).exec(QStringLiteral("pragma query_only=1"));
    TF_DataModule::registerFunctions(db);
    return db;
}

// The account set's file and name from the directory: --zt CODE, else the default one.
QPair<QString, QString> accountSet(const QString& home, const QString& zt) {
    QSqlDatabase dir = openReading(QStringLiteral("ADOConnZT"), QDir(home).filePath(QStringLiteral("data/codeinfo.dll")));
    QSqlQuery q(dir);
    q.prepare(zt.isEmpty() ? QStringLiteral("select zt_dbname,zt_name from jxc_xtzt where zt_default<>0 order by id limit 1")
                           : QStringLiteral("select zt_dbname,zt_name from jxc_xtzt where zt_sn=? order by id limit 1"));
    if (!zt.isEmpty()) q.addBindValue(zt);
    if (!q.exec()) throw DbError(q.lastError().text());
    if (!q.next()) throw DbError(zt.isEmpty() ? QStringLiteral("帐套目录中没有默认帐套") : QStringLiteral("帐套目录中没有编号为 %1 的帐套").arg(zt));
    return {q.value(0).toString(), q.value(1).toString()};
}

int backupCommand(const QString& home, const Args& a) {
    if (a.operands.size() != 1) throw DbError(QStringLiteral("用法：jxc [--home 目录] [--zt 帐套编号] backup 文件"));
    const QString dbName = accountSet(home, a.zt).first;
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
    if (!a.operands.isEmpty()) throw DbError(QStringLiteral("用法：jxc [--home 目录] [--zt 帐套编号] check"));
    const auto [dbName, ztName] = accountSet(home, a.zt);
    if (!isPlainFileName(dbName)) throw DbError(QStringLiteral("帐套数据文件名无效：") + dbName);
    TF_DataModule dm(home);
    // A file that is no database, or is damaged beyond reading, is told apart from books with faults.
    const QString path = dm.dbPath(dbName);
    if (!QFileInfo(path).isFile()) throw DbError(QStringLiteral("帐套数据文件不存在：") + QDir::toNativeSeparators(path));
    QStringList damage;
    try {
        openReading(QStringLiteral("ADOConn"), path);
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

}  // namespace

std::optional<int> runCommandLine(int argc, char** argv) {
    const Args a = parse(argc, argv);
    if (a.command.isEmpty()) return std::nullopt;
    QCoreApplication app(argc, argv);
    const QString home = resolveProgramDir(app.arguments(), QCoreApplication::applicationDirPath());
    G.programDir = home;
    int rc = 1;
    try {
        rc = a.command == QLatin1String("backup") ? backupCommand(home, a) : checkCommand(home, a);
    } catch (const std::exception& e) {
        out(stderr, QString::fromUtf8(e.what()));
        rc = 1;
    }
    for (const QString& c : {QStringLiteral("ADOConn"), QStringLiteral("ADOConnZT")}) TF_DataModule::closeConnection(c);
    return rc;
}
