#pragma once
// The stock ledger's running balances and the stock-take guards.
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The stock ledger is one moving average per goods item, in ledger order (gl_kdrq, id):
//   kind                      quantity            average
//   cj purchase, sc production   + gl_sl          (gl_zje + previous value) / quantity when the stock stays above 0,
//                                                 else carried (averageCost, cs_xsws decimals)
//   pd stock-take, ct/st returns + gl_sl (ct, st negative)   carried
//   xs sale, ly requisition,     - gl_sl (xt, lt negative)   carried
//   xt/lt returns
//   qc opening                   = gl_sl          carried (the opening row's own average when it is the first row)
// value = average × quantity; each row's opening (gl_sqsl, gl_sqje) is the previous row's closing. The goods
// row (g_kc, g_pjjj, g_hyj) always equals its last ledger row: no audit rule sets them on its own.
//
// Recomputes the running columns (gl_sqsl, gl_sqje, gl_kc, gl_pjjj, gl_kczje) of one goods item's ledger
// rows from the document's date on, and sets jxc_goods.g_kc / g_pjjj / g_hyj to the last row's.
// Mode "0" after an audit inserted the document's rows; mode "1" in an un-audit, before or after its rows
// are deleted (before: the document's own rows are left out of the walk). After the rows are gone the
// document's date is unknown and every row of the goods is walked from zero, unless `fromDate` names
// the date of the document that was un-audited. Runs in one transaction (a savepoint inside the caller's).
void recalcGoodsLedger(const QString& djh, const QString& gSn, const QString& mode,
                       const QString& fromDate = QString());

// The same for several goods of one document at once (each counted once): their rows are read once and walked in
// the program, one statement writes back the rows that changed and one sets the goods' stock.
void recalcGoodsLedgers(const QString& djh, const QStringList& goods, const QString& mode,
                        const QString& fromDate = QString());

// Re-walks each goods item's whole ledger from its first row (its opening), writes the rows whose running
// columns change and sets each goods row to its last ledger row: the mend of books written under older
// cost rules. Returns the number of ledger rows changed. Runs in one transaction (a savepoint inside the caller's).
int rewalkGoodsLedgers(const QStringList& goods);

// Sets g_kc, g_pjjj and g_hyj of a goods item to the stock, average cost and value of its last ledger row
// (0, unchanged and 0 when it has none). For un-audits, after the document's ledger rows were deleted.
void syncGoodsStockToLedger(const QString& gSn);
// The same for several goods in one statement.
void syncGoodsStockToLedgers(const QStringList& goods);

// "ok", or the message to show and abandon the audit.
QString checkKcpdBeforeAudit(const QString& djh, const QString& date);
// "ok", or the message to show and abandon the un-audit.
QString checkKcpdBeforeUnaudit(const QString& djh);

// Stock-take date guards. A stock-take may be saved only when no other stock-take and no movement is
// dated after its date: "" or the refusal.
QString checkKcpdBeforeSave(const QString& date);
// Audit of a stock-take: "" or "在【date】日期之后已发生业务，不能盘点，该盘点单 N 已作废！" + CRLF CRLF
// when a movement is dated after it.
QString getPdMsg(const QString& djh, const QString& date);
// Un-audit of a stock-take: "" or the refusal (also followed by CRLF CRLF, for collecting a bulk run).
QString getPdMsg2(const QString& djh, const QString& date);
