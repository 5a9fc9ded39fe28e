#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// One column of an exported sheet.
struct XlsxColumn {
    QString caption;
    int decimals = -1;      // number format of numeric cells: -1 general, otherwise fixed decimals
    bool textOnly = false;  // write every value as text (codes that look like numbers)
    double width = 0;       // in characters; 0: the default width
};

// A sheet to write: captions in the first row, then rowCount rows read through `cell`.
// Numbers (int/double values, or numeric text in a column with decimals) are written as numbers.
// Dates (QDate/QDateTime values, or text "yyyy-MM-dd" with or without " hh:mm[:ss]", as the books keep
// them) are written as date cells formatted yyyy-mm-dd, so a spreadsheet sorts and filters them as dates.
struct XlsxSheetData {
    QString name;  // the sheet's name ("Sheet1" when empty)
    QList<XlsxColumn> columns;
    int rowCount = 0;
    std::function<QVariant(int row, int column)> cell;
    // Rows written after the data rows (a sums row, say), in the same column layout.
    QList<QVariantList> trailerRows;
    QStringList headerLines;  // lines written above the captions (a title, a period line)
    bool writeCaptions = true;  // false: no caption row (rows of a rendered report)
};

// Writes one or more sheets to an .xlsx file, in constant-memory mode (rows are streamed, so long lists
// need no more memory than short ones). Throws DbError when the file cannot be written or has more rows
// than a sheet can hold.
void writeXlsxSheet(const QString& path, const XlsxSheetData& sheet);
void writeXlsxSheets(const QString& path, const QList<XlsxSheetData>& sheets);

// The file an export writes for the name chosen in the save dialog: ".xlsx" added where it has no
// such suffix, a typed ".xls" turned into ".xlsx" (the program writes no other kind). `note` gets
// the line that tells the operator so ("" when the name stayed as chosen but for the suffix).
QString xlsxExportPath(const QString& chosen, QString* note = nullptr);
