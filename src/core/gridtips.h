#pragma once
// Explanations shown over a grid's column headers: where two columns carry figures of the same name
// by different rules (the goods' average cost and the ledger's), the header says which is which.
#include <QHash>
#include <QString>

class DataGrid;

// Tips by field; a header shows its column's tip when the mouse rests on it.
void setColumnTips(DataGrid* grid, const QHash<QString, QString>& tips);
QString columnTip(const DataGrid* grid, const QString& field);
