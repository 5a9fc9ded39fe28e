#include "accountsets/sethealth.h"

#include "accountsets/dbfiles.h"
#include "core/datamodule.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sys/statvfs.h>
#include <unistd.h>

QString readOnlyRefusal(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    struct statvfs fs {};
    // The folder too: the WAL and its index are made beside the file.
    const bool readOnly = ::access(file.constData(), W_OK) != 0 || ::access(dir.constData(), W_OK) != 0 ||
                          (::statvfs(dir.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY));
    if (!readOnly) return {};
    return QStringLiteral("帐套文件‘%1’为只读，不能登录！").arg(QDir::toNativeSeparators(path));
}

bool leftByACrash(const QString& path) { return QFileInfo(path + QStringLiteral("-wal")).size() > 0; }

QStringList fileDamage(bool full) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConn"), false));
    if (!q.exec(full ? QStringLiteral("pragma integrity_check") : QStringLiteral("pragma quick_check")))
        return {q.lastError().text()};
    static const QRegularExpression falseReport(QStringLiteral("^NULL value in (jxc_goodslist|jxc_ysyfk)\\.id$"));
    QStringList out;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok") && !falseReport.match(line).hasMatch()) out << line;
    }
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
