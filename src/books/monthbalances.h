#pragma once
// Month-end balances of the stock ledger: per goods item and month, the running quantity and value of its
// last ledger row up to the month's end (jxc_monthbal), kept for the months a report asked for
// (jxc_monthbal_done). A report reads each goods item's opening from the month before its period's month
// instead of looking up its last row before the period.
//
// They stay exact without the writers knowing of them: the ledger's triggers (schema) mark a goods item
// stale from the month of any row written, changed or deleted in or before a month made (one small write,
// only then). A report first brings the marked goods items' months up to date from their ledger rows; a
// goods item marked again in between is read from the ledger by the report's own statement.
#include <QString>
#include <QStringList>

// For a period from `d1` ("yyyy-MM-dd…"): the month before d1's month ("yyyy-MM"), its balances made and
// brought up to date; "" when they cannot be written now (the report then looks every opening up in the
// ledger, as it always could). A period that starts later than the first of its month takes a goods item
// with rows between the first and d1 from the ledger.
QString prepareOpeningMonth(const QString& d1);

// The first day after a month "yyyy-MM" as an SQL bound: every row of the month is below it
// ("yyyy-MM-32" sorts after any date and time of the month and before the next month).
QString monthEndBound(const QString& ym);

// Forgets every month made (inside the caller's transaction): for a rewrite of the ledger's past, such as
// the year-end, after which they are made again when asked for.
void clearMonthBalances();

// True when no stock-ledger row is dated after `d2` ("yyyy-MM-dd 23:59:59"): every goods item's last row up
// to d2 is then its last row, which its goods row (g_kc, g_hyj) always equals.
bool ledgerEndsBy(const QString& d2);
