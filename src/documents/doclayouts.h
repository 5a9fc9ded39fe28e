#pragma once
// The built-in print layouts of the stock documents, by report base name ("cgjh", "cgjh2", "cgth", ...).
// A template file report/<base>.html overrides them (Report::layout); the report design entry writes a
// missing file from them. Every kind's layouts are data in one table here.
#include <QString>
#include <QStringList>

// The built-in layout of a base name, "" when none is built in.
QString documentDefaultLayout(const QString& baseName);
// The base names that have a built-in layout, in table order.
QStringList documentLayoutNames();
