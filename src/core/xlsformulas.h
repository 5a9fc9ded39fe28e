#pragma once
// The last results of the formula cells of an .xls workbook, which freexl leaves empty. Excel stores
// each formula's result beside it (the FORMULA record's cached value, and a STRING record after a
// text formula); this reads them from the compound file's workbook stream.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

struct XlsFormulaCell {
    QString text;          // as the sheet shows it: a number, a text, TRUE/FALSE or an error such as #DIV/0!
    bool readable = true;  // false: a formula whose result the file does not hold
};

// Per sheet of the workbook's sheet list, its name and its formula cells by (row << 16 | column).
struct XlsFormulaSheet {
    QString name;
    QHash<quint64, XlsFormulaCell> cells;
};
using XlsFormulaSheets = QList<XlsFormulaSheet>;

inline quint64 xlsCellKey(unsigned row, unsigned col) { return (quint64(row) << 16) | col; }

// nullopt when the file is not a compound file with a BIFF5/BIFF8 workbook stream this can walk.
std::optional<XlsFormulaSheets> readXlsFormulaResults(const QByteArray& file);

// The refusal of a formula cell whose result the file does not hold (thrown by the .xls reader).
QString unreadableFormulaMessage(int sheetRow, const QString& caption);
// What an import says when its workbook cannot be read: the unreadable formula named, or `fallback`.
QString workbookRefusal(const QString& error, const QString& fallback);
