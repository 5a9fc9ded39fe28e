/*
 * Builds one-sheet .xlsx files for tests, with captions taken from the first row, and finds
 * repository files by searching upward from several starting folders.
 */
#include "support/workbooks.h"

#include "core/xlsexport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString writeWorkbook(const QString& path, const QString& sheet, const QList<QVariantList>& rows) {
    XlsxSheetData d;
    d.name = sheet;
    for (const QVariant& c : rows.value(0)) d.columns.append({c.toString()});
    d.rowCount = int(rows.size()) - 1;
    // The row list is captured by copy, and data row r reads rows[r + 1] to step past the
    // captions.
    d.cell = [rows](int r, int c) { return rows.at(r + 1).value(c); };
    writeXlsxSheet(path, d);
    return path;
}

QString repoFile(const QString& relative) {
    for (const QString& start : {QCoreApplication::applicationDirPath(), QDir::currentPath(),
                                 QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..")}) {
        QDir d(start);
        // Checks each start folder and at most seven of its parents, stopping early at the root.
        for (int i = 0; i < 8; ++i) {
            if (QFileInfo(d.filePath(relative)).isFile()) return d.filePath(relative);
            if (!d.cdUp()) break;
        }
    }
    return {};
}
