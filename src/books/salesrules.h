#pragma once
// What a sale does that other documents do not: the customer's price of a new line, the line
// figures of the line dialogs, gift lines, barcode entry and the kit outbound.
#include "books/docengine.h"

#include <QString>

// The marker of a gift line (t_zp); names are shown followed by it.
inline const QString kGiftMarker = QStringLiteral("(赠品)");

// The goods price column of a customer type: "1000" (and any type not in the fixed map) g_sj,
// "1001" … "1005" g_sj1 … g_sj5.
QString levelPriceColumn(const QString& customerType);
// The price of a new line for the customer: the level price of the customer's type, replaced by
// the customer's quoted price for the goods when there is one and `useQuote`.
double saleLinePrice(const QString& khSn, const QString& gSn, bool useQuote = true);

// The line dialog's coupling: amount = price × rate × quantity; a typed amount gives the price
// back (0 when rate or quantity is 0).
double saleLineAmount(double price, double rate, double qty);
double salePriceFromAmount(double amount, double rate, double qty);

// Barcode entry on an unsaved or pending sale: one line of the goods whose code is `code`,
// quantity 1, rate 1, priced for the customer. No stock test. Refused when no goods has the code
// (the balancing goods counts as none) or the goods is on the document already.
DocResult addBarcodeSaleLine(const QString& djh, const QString& code, const QString& khSn);

// The kit outbound: whether some component of `sets` kits exceeds its stock; and the replacement
// of every line of the number by the components at their retail price, in one transaction.
bool kitComponentsShort(const QString& kitCode, double sets);
int replaceLinesWithKit(const QString& djh, const QString& kitCode, double sets);
// The remark a kit outbound leaves: "<kit name>：【数量：<sets>】 配料出库。"
QString kitRemark(const QString& kitName, double sets);
