#pragma once
// Audited documents of every kind, made through the document engine as the windows make them, so the
// stock ledger holds what the audits book. For tests and screenshots.
#include "books/docengine.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

struct SampleLine {
    QString goods;
    double qty;
    double price;
    QString gift = {};  // a sale's gift mark "(赠品)"
};

// A goods item with its opening-stock row, as the catalogue adds it (class 1000).
void makeSampleGoods(const QString& code, const QString& name, double openingQty = 0, double openingCost = 0);
QString makeSampleSupplier(const QString& name, const QString& code = {});
QString makeSampleCustomer(const QString& name, const QString& code = {});

// Saves the lines and the header of a document of `kind` and audits it; returns its number. The partner
// is a supplier, customer or department code by kind. `paid` (default: the total) with settlement 0
// balances a sale with the setting cs_xsjgts.
QString bookDocument(DocKindId kind, const QString& partner, const QString& date, const QList<SampleLine>& lines,
                     std::optional<double> paid = {}, int settle = 1);
// The lines of a new document of `kind` dated `date` under a fresh number, as the line dialogs leave them
// before "保存"; gives the number, and the lines' total in `total`.
QString addSampleLines(DocKindId kind, const QString& date, const QList<SampleLine>& lines, double* total);
// "保存" of those lines: the header, as the window saves it.
void saveSampleHeader(DocKindId kind, const QString& djh, const QString& partner, const QString& date, int lineCount,
                      double total, std::optional<double> paid = {}, int settle = 1);
// The same document saved and left pending (not audited), as "保存" leaves it.
QString saveSampleDocument(DocKindId kind, const QString& partner, const QString& date, const QList<SampleLine>& lines,
                           std::optional<double> paid = {}, int settle = 1);
// A stock-take counting the goods, the book stock taken from the goods; audited.
QString bookStockTake(const QString& date, const QList<std::pair<QString, double>>& counts);

// A few goods, partners and audited documents of every kind in the current month (once per account set).
void sampleLedger();
