/*
 * Builds database files for restore tests. pokeFile and peekFile each open a file through a named
 * QSQLITE connection of their own. copyOf replaces a target with a writable copy of the good
 * backup. refusedRestoreFiles pairs each broken file with part of the refusal message expected.
 * The two backup builders alter a copy and insert a marker unit, so a test can peek which file was
 * restored.
 */
#include "support/restore_samples.h"

#include "core/datamodule.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

void pokeFile(const QString& path, const QString& sql) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("restore_poke"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // Statements are split on ';' and empty parts are skipped, so a trailing ';' is harmless.
        // A ';' inside a string literal would split a statement.
        for (const QString& s : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            EXPECT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("restore_poke"));
}

QString peekFile(const QString& path, const QString& sql) {
    QString out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("restore_peek"));
        db.setDatabaseName(path);
        // Opened read-only, so a peek never changes the file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            // Only the first field of the first row is returned; failing to open, a failed query
            // or no row all give "".
            if (q.exec(sql) && q.next()) out = q.value(0).toString();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("restore_peek"));
    return out;
}

namespace {
QString copyOf(const QString& backup, const QString& path) {
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(backup, path));
    // Owner read/write makes the copy writable even when the backup is read-only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}
}  // namespace

QList<RestoreSample> refusedRestoreFiles(const QString& dir, const QString& backup) {
    QList<RestoreSample> out;
    const QString text = QDir(dir).filePath(QStringLiteral("text.DAT"));
    {
        QFile f(text);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The text is repeated 200 times so the file is well past the size of a database header.
        f.write(QByteArray("这不是数据库，只是一段文字。").repeated(200));
    }
    out << RestoreSample{QStringLiteral("text"), text, QStringLiteral("所选文件不是数据库文件")};

    const QString empty = QDir(dir).filePath(QStringLiteral("empty.DAT"));
    {
        QFile f(empty);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
    out << RestoreSample{QStringLiteral("0 bytes"), empty, QStringLiteral("缺少系统参数表 jxc_xtcs")};

    // Cutting a good backup in half keeps its header but loses later pages.
    const QString cut = copyOf(backup, QDir(dir).filePath(QStringLiteral("truncated.DAT")));
    {
        QFile f(cut);
        EXPECT_TRUE(f.resize(f.size() / 2));
    }
    out << RestoreSample{QStringLiteral("truncated"), cut, QStringLiteral("已损坏")};

    const QString other = QDir(dir).filePath(QStringLiteral("other.DAT"));
    // Pointing pokeFile at a missing path creates a new SQLite database with an unrelated table.
    pokeFile(other, QStringLiteral("create table orders (id integer primary key, customer text, total real);"
                                   "insert into orders (customer,total) values ('x',1)"));
    out << RestoreSample{QStringLiteral("another program's database"), other, QStringLiteral("缺少系统参数表 jxc_xtcs")};

    const QString onlyXtcs = QDir(dir).filePath(QStringLiteral("xtcs.DAT"));
    pokeFile(onlyXtcs, QStringLiteral("create table jxc_xtcs (id integer primary key, cs_name text)"));
    // With jxc_xtcs present, the check goes on to the next missing table, jxc_skin.
    out << RestoreSample{QStringLiteral("only jxc_xtcs"), onlyXtcs, QStringLiteral("缺少数据表：jxc_skin")};

    const QString noStockTake = copyOf(backup, QDir(dir).filePath(QStringLiteral("nostocktake.DAT")));
    pokeFile(noStockTake, QStringLiteral("drop table jxc_kcpd;drop table jxc_kcpdsp"));
    out << RestoreSample{QStringLiteral("without the stock-take tables"), noStockTake,
                         QStringLiteral("缺少数据表：jxc_kcpd、jxc_kcpdsp")};
    return out;
}

QString olderReleaseBackup(const QString& dir, const QString& backup) {
    const QString path = copyOf(backup, QDir(dir).filePath(QStringLiteral("older.DAT")));
    // Dropping columns needs SQLite's ALTER TABLE DROP COLUMN support.
    pokeFile(path, QStringLiteral("update jxc_xtcs set cs_employdate='2013-12-01';"
                                  "drop table jxc_khtype;drop table jxc_import;"
                                  "alter table jxc_khxx drop column kt_sn;alter table jxc_khxx drop column kt_name;"
                                  "alter table jxc_goods drop column g_sj1;alter table jxc_goods drop column g_sj2;"
                                  "alter table jxc_goods drop column g_sj3;alter table jxc_goods drop column g_sj4;"
                                  "alter table jxc_goods drop column g_sj5;"
                                  "insert into jxc_dw (dw_sn,dw_name) values ('900001','旧')"));
    return path;
}

QString faultyBooksBackup(const QString& dir, const QString& backup) {
    const QString path = copyOf(backup, QDir(dir).filePath(QStringLiteral("faulty.DAT")));
    // The goods row carries stock 5 with no ledger row for it.
    pokeFile(path, QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc) values ('ERR1','错帐商品',5);"
                                  "insert into jxc_dw (dw_sn,dw_name) values ('900002','错')"));
    return path;
}
