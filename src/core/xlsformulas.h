#pragma once
// The last results of the formula cells of an .xls workbook, which freexl leaves empty. Excel stores
// each formula's result beside it (the FORMULA record's cached value, and a STRING record after a
// text formula); this reads them from the compound file's workbook stream.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct XlsFormulaCell {
    QString text;          // as the sheet shows it: a number, a text, TRUE/FALSE or an error such as #DIV/0!
    bool readable = true;  // false: a formula whose result the file does not hold, or holds as a number
                           // where the formula makes a text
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

// The refusal of a formula cell whose result the file does not hold: "第3行“数量”是公式，无法读取其结果".
QString unreadableFormulaMessage(int sheetRow, const QString& caption);
// What an import says when its workbook cannot be read: an unreadable formula among the captions
// named, or `fallback`.
QString workbookRefusal(const QString& error, const QString& fallback);

// A data cell of an .xls sheet that is a formula whose result the file does not hold reads as this
// mark, never as empty: the import refuses its row, and only its row.
QString unreadableFormulaMark();
// For a data row read from a workbook (`sheetRow`: its line in the sheet, the captions' line being 1):
// the refusal naming the first marked cell, empty when none. Marked cells then show "（公式）".
QString takeUnreadableCells(QStringList& cells, const QStringList& captions, int sheetRow);
