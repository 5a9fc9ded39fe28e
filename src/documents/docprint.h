#pragma once
// The prints of a stock document, over the data the engine gives (savedDocumentVariables).
#include "books/docengine.h"

class Report;
class QWidget;

// Prints of a document. The lines go into the shared query Q_GoodsPrin (the line table joined with the
// goods' name, unit, model, colour and barcode, in line order); the report is the kind's template
// report/<baseName>.html, or `defaultLayout` when there is none.
void openPrintLines(DocKindId kind, const QString& djh);
// A saved document through its template: lines, header and partner variables; previewed, or printed
// after the system print dialog when `direct`. Q_GoodsPrin is closed afterwards.
void printSavedDocument(DocKindId kind, const QString& djh, const QString& baseName, const QString& defaultLayout,
                        bool direct, QWidget* parent);
// The report of a document whose lines are in Q_GoodsPrin, with the layout and the money and quantity
// formats of the kind's line columns; variables are the caller's.
Report documentReport(DocKindId kind, const QString& baseName, const QString& defaultLayout);
