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
//   the walk of its movements;
// - a ledger row's running quantity does not continue the previous row's; its value is not its
//   average cost times its quantity;
// - a partner's balance differs from its last k_ljje or from the sum of its rows; a partner row's
//   k_ljje does not continue the previous row's;
// - an audited document lacks one ledger row per line or (purchases, sales and their returns) its one
//   partner row with the header's amounts; an unaudited document has ledger or partner rows;
// - a NULL or non-finite figure in the ledgers, the goods or the partner balances;
// - a ledger row (stock or partner) whose date is not a real yyyy-MM-dd (opening stock rows are '').
QList<BooksFault> checkBooks();
