#include "accountsets/sethealth.h"

#include "accountsets/dbfiles.h"
#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sys/statvfs.h>
#include <unistd.h>

bool setWritable(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    struct statvfs fs {};
    // The folder too: the WAL and its index are made beside the file.
    return ::access(file.constData(), W_OK) == 0 && ::access(dir.constData(), W_OK) == 0 &&
           !(::statvfs(dir.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY));
}

QString readOnlyRefusal(const QString& path) {
    if (setWritable(path)) return {};
    return QStringLiteral("帐套文件‘%1’为只读，不能登录！").arg(QDir::toNativeSeparators(path));
}

bool leftByACrash(const QString& path) { return QFileInfo(path + QStringLiteral("-wal")).size() > 0; }

namespace {

// This SQLite's quick_check reports a NULL id for every row of the clustered ledgers (a key column that
// is not the table's first); their key forbids NULL.
const QRegularExpression& falseReport() {
    static const QRegularExpression re(QStringLiteral("^NULL value in (jxc_goodslist|jxc_ysyfk)\\.id$"));
    return re;
}

void keepReal(const QStringList& lines, QStringList* out) {
    for (const QString& line : lines)
        if (line != QLatin1String("ok") && !falseReport().match(line).hasMatch() && !out->contains(line)) *out << line;
}

}  // namespace

QStringList quickCheckDamage(const PragmaLines& run) {
    // The whole file first: page structure, the free list and unused pages come before any row.
    const QStringList whole = run(QStringLiteral("pragma quick_check"));
    QStringList out;
    keepReal(whole, &out);
    if (whole.size() < kQuickCheckLimit) return out;
    // The limit was reached, mostly by the false reports: every other table once more with a limit of its
    // own, so that none of its faults is crowded out.
    for (const QString& t : run(QStringLiteral("select name from sqlite_schema where type='table' and name not like "
                                               "'sqlite%' and name not in ('jxc_goodslist','jxc_ysyfk') order by name")))
        keepReal(run(QStringLiteral("pragma quick_check(\"%1\")").arg(QString(t).replace(QLatin1Char('"'), QLatin1String("\"\"")))),
                 &out);
    return out;
}

QStringList fileDamage(bool full) {
    auto run = [](const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConn"), false));
        if (!q.exec(sql)) return QStringList{q.lastError().text()};
        QStringList lines;
        while (q.next()) lines << q.value(0).toString();
        return lines;
    };
    if (!full) return quickCheckDamage(run);
    QStringList out;
    keepReal(run(QStringLiteral("pragma integrity_check")), &out);
    return out;
}

QString newestBackup(const QString& accountSetName, const QString& folder) {
    if (folder.isEmpty()) return {};
    // <name>yy_MM_dd_hh_mm_ss.DAT: the stamp sorts as the time does.
    const QString stem = safeFileNamePart(accountSetName);
    const QRegularExpression form(QStringLiteral("^%1(\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d)\\.DAT$")
                                      .arg(QRegularExpression::escape(stem)),
                                  QRegularExpression::CaseInsensitiveOption);
    QString best, bestStamp;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files)) {
        const auto m = form.match(fi.fileName());
        if (m.hasMatch() && m.captured(1) > bestStamp) {
            bestStamp = m.captured(1);
            best = fi.absoluteFilePath();
        }
    }
    return best;
}

bool offerNewestBackup(const QString& setName, const QStringList& damage, const QStringList& faults,
                       const std::function<QString(const QString& backup)>& restore) {
    const QStringList& lines = damage.isEmpty() ? faults : damage;
    if (lines.isEmpty()) return false;
    QString what = (damage.isEmpty() ? QStringLiteral("帐套“%1”的帐目有%2处不一致：") : QStringLiteral("帐套“%1”的数据文件已损坏（%2处）："))
                       .arg(setName)
                       .arg(lines.size());
    for (const QString& l : lines.mid(0, 5)) what += QStringLiteral("\r\n") + l;
    if (lines.size() > 5) what += QStringLiteral("\r\n……");
    QString folder;
    try {
        folder = getSqlValue(QStringLiteral("select back_path from jxc_backup")).trimmed();
    } catch (const DbError&) {  // the settings themselves may be what is damaged
    }
    const QString newest = newestBackup(setName, folder);
    if (newest.isEmpty()) {
        msgInfo(what + QStringLiteral("\r\n\r\n没有找到本帐套的备份。请用命令“jxc check”查看全部问题。"));
        return false;
    }
    if (!msgConfirm(what + QStringLiteral("\r\n\r\n最新的备份是“%1”（%2），是否用它恢复本帐套？")
                               .arg(QDir::toNativeSeparators(newest),
                                    QFileInfo(newest).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm")))))
        return false;
    const QString safety = restore(newest);
    msgInfo(QStringLiteral("恢复成功！原数据文件保存为“%1”。").arg(QDir::toNativeSeparators(safety)));
    return true;
}
