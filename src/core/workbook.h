#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Reads a workbook (.xls or .xlsx) into `db`: one table per sheet named "<sheet>$" whose columns are the
// captions of the first row. Throws DbError with a clear message when the file is not a readable workbook;
// nothing is left in `db` then.
void loadWorkbookInto(const QString& path, QSqlDatabase db);

// The sheet names in workbook order.
QStringList workbookSheetNames(const QString& path);
