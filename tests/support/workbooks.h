#pragma once
// Small workbooks the import tests read: the first row holds the captions.
#include <QList>
#include <QString>
#include <QVariant>

// Writes an .xlsx file with one sheet; an invalid QVariant leaves the cell empty.
QString writeWorkbook(const QString& path, const QString& sheet, const QList<QVariantList>& rows);

// A committed file of the repository (e.g. "tests/layers/data/goods.xls"), or "" when not found.
QString repoFile(const QString& relative);
