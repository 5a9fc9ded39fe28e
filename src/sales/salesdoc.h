#pragma once
// What the sale and the customer return windows and dialogs share: the customer as the document's
// partner, the goods lists of their pickers and the customer's sales history.
#include "documents/docwindow.h"
#include "documents/linedialogs.h"

// The shape both sales windows start from: customer columns, the rights of xsgl.
DocWindowShape salesWindowShape(DocKindId kind);

// The line dialogs of a sale: sold goods, or gifts.
DocLineShape saleLineShape(bool gift);
// The line dialogs of a customer return.
DocLineShape returnLineShape();

// The return picker's goods: goods on saved sales, to `customer` only when cs_xt is on.
GoodsListSql returnGoodsListSql(bool classTab, const QString& classSn, const QString& search, const QString& customer);

// The last ten sale lines of the goods (to this customer only when cs_activate is on) into Q_XsLs.
void openSalesHistory(const QString& goods, const QString& customer);
