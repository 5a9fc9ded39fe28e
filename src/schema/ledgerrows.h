#pragma once
// Inserting into the two ledgers (jxc_goodslist, jxc_ysyfk). They are stored clustered by goods (partner)
// and date, so `id` is no row number the database hands out: every insert gives it, here.
#include "core/periodwalk.h"

#include <QString>
#include <QVariantMap>

struct LedgerRows {
    QString table;    // jxc_goodslist or jxc_ysyfk
    QString columns;  // the columns written, id left out: "gl_flag,gl_djh,..."
    QString values;   // their values as a select list, in that order: ":f,:d,..." or "b.g_sn,..."
    QString from;     // "from ... where ..." when the rows come from a query; empty for one row
    QString idOrder;  // with `from`: the order the new ids follow ("b.id"), the order the rows are written in
    bool wantId = false;  // one row whose id the caller needs: on a server it is drawn first, a wait of its own
};

// Inserts the rows with the next ids of the table. A file set counts on from its highest id (read from
// its id index): it has one writer at a time. A server set has several, so its ids come from the
// ledger's sequence, in the rows' order. The unique id index refuses anything else. Returns the id of a
// single row (a file set: the first id given; a server set: -1 for rows from a query, and for one row
// unless `wantId`); changedRows()
// tells how many rows were written. Bind names starting with "ledger_" are the helper's.
qint64 insertLedgerRows(const LedgerRows& rows, const QVariantMap& binds = {});

// The server's sequence of a ledger's ids, and the statements that make it and set it past the ledger's
// highest id (a new set, an upgrade, a migration; never moved back).
QString ledgerIdSequence(const QString& table);
QString syncLedgerIdSequenceSql(const QString& table);
// The next id of one row written by a statement of its own (the goods' opening rows).
QString nextLedgerIdExpr(const QString& table);

// A period's rows of the stock ledger in id order without sorting the period (see periodWalk): the rows
// of the kinds `kinds` (a condition on gl_flag) dated from :d1 to :d2, the span found along the period
// index. The statement keeps its own date and kind conditions as well.
PeriodWalk ledgerPeriodWalk(const QString& alias, const QString& kinds);
