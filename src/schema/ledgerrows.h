#pragma once
// Inserting into the two ledgers (jxc_goodslist, jxc_ysyfk). They are stored clustered by goods (partner)
// and date, so `id` is no row number the database hands out: every insert gives it, here.
#include <QString>
#include <QVariantMap>

struct LedgerRows {
    QString table;    // jxc_goodslist or jxc_ysyfk
    QString columns;  // the columns written, id left out: "gl_flag,gl_djh,..."
    QString values;   // their values as a select list, in that order: ":f,:d,..." or "b.g_sn,..."
    QString from;     // "from ... where ..." when the rows come from a query; empty for one row
    QString idOrder;  // with `from`: the order the new ids follow ("b.id"), the order the rows are written in
};

// Inserts the rows with the next ids of the table, counting on from its highest one (read from its id
// index). Ids stay unique because the account set has one writer at a time and the insert runs inside
// that writer's transaction; the unique id index refuses anything else. Returns the first id given;
// changedRows() tells how many rows were written. Bind names starting with "ledger_" are the helper's.
qint64 insertLedgerRows(const LedgerRows& rows, const QVariantMap& binds = {});
