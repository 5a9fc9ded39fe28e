#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The committed fixture under tests/layers/data/, found by walking up from the test binary and the
// working folder (the build folder sits somewhere under the source tree).
QString layersFixture(const QString& name);

// A zip file of the given parts, written with libzip (hand-made .xlsx workbooks).
void writeZip(const QString& path, const QMap<QString, QByteArray>& parts);
QByteArray zipBytes(const QMap<QString, QByteArray>& parts);
// One part of a zip file (a written .xlsx's sheet or styles XML); empty when it is not there.
QByteArray zipPart(const QString& path, const QString& part);

// The parts of a minimal .xlsx around the given sheet XML bodies (<sheetData> ... inside <worksheet>).
QMap<QString, QByteArray> minimalXlsx(const QList<QPair<QString, QByteArray>>& sheets,
                                      const QByteArray& sharedStrings = {}, const QByteArray& styles = {},
                                      bool date1904 = false);

// Text of a PDF through pdftotext (poppler-utils); empty when it fails.
QString pdfText(const QString& path);
// "Page size:" line of pdfinfo and the page count.
QString pdfInfo(const QString& path);

// First n bytes of a file, written to another file.
void writeTruncated(const QString& from, const QString& to, qint64 bytes);
