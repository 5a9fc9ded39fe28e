#pragma once
// A read-only audit of the books of the current account set (connection ADOConn): what the stored
// figures must satisfy among themselves after any sequence of audits, un-audits and entries.
#include <QList>
#include <QString>

struct BooksFault {
    QString item;  // what is wrong: a goods item, a partner, a ledger row, a document
    QString what;  // which rule it breaks
    double expected = 0;
    double actual = 0;
    QString text() const;  // one line naming the item and both figures
};

// Every fault found (none for consistent books):
// - a goods item's g_kc differs from its last ledger row's running quantity (0 without rows) or from
//   the walk of its movements; its g_pjjj or g_hyj from its last row's average and value (g_hyj 0
//   without rows);
// - along a goods item's ledger in (date, id) order: a row's opening (gl_sqsl, gl_sqje) is not the
//   previous row's closing (0 and 0 for the first row); its running quantity does not continue the
//   previous row's; its average is not the moving average (moved only by a purchase or production
//   receipt that leaves stock, to (amount + previous value) / stock at the set's money decimals,
//   carried by every other row; the first row sets it: an opening row its own, any other 0); its value
//   is not its average cost times its quantity;
// - a partner's balance differs from its last k_ljje or from the sum of its rows; a partner row's
//   k_ljje does not continue the previous row's;
// - an audited document lacks one ledger row per line or (purchases, sales and their returns) its one
//   partner row with the header's amounts; an unaudited document has ledger or partner rows;
// - a NULL or non-finite figure in the ledgers, the goods or the partner balances;
// - a ledger row (stock or partner) whose date is not a real yyyy-MM-dd (opening stock rows are '').
QList<BooksFault> checkBooks();
