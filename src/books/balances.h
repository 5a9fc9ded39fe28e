#pragma once
// Partner running balances (jxc_ysyfk) and the balancing of a document total.
#include <QString>

// ---- Partner running balances (jxc_ysyfk) ---------------------------------------------------
// Running balance of a partner (kind "ghs"/"kh") at a date: the last row on or before the date in
// ledger order, before row `id` when id is not "0"/"". "0" when there is none.
QString getLjje(const QString& partner, const QString& kind, const QString& id, const QString& date);
// Recomputes the running balances from `date` on, in one pass, and mirrors the final balance into
// kh_lwje / ghs_lwje. Runs in one transaction (a savepoint inside the caller's).
void updateLjje(const QString& partner, const QString& kind, const QString& date);

// ---- Balancing a document total -------------------------------------------------------------
// Settlement "按实付款结算" with paid b different from payable a: by the setting cs_xsjgts, either one
// discount line of goods "00000000" with amount b − a ("1") or the difference spread over the lines
// ("0"). `kind` is "cg" (jxc_jhsp/jxc_jhd) or "xs" (jxc_lsxssp/jxc_lsxsd). One transaction.
// `reachPaid` (the audit): where a line smaller than its share kept its amount, the rest of the
// difference comes off the other lines, largest first, so that the lines add up to the paid amount
// to the cent and the header, the lines and the partner row agree.
void addZeroLine(const QString& kind, const QString& djh, double payable, double paid, bool reachPaid = false);
