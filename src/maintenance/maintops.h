#pragma once
// What the maintenance windows do to the account set in use, without widgets: backups and restores,
// the automatic backup, data clearing and the year-end settlement. Failures throw DbError.
#include "accountsets/dbfiles.h"

#include <QString>
#include <QStringList>
#include <functional>

class QTimer;

// ---- Backups ---------------------------------------------------------------------------------
// The longest interval the automatic backup takes, in hours (596 h × 3,600,000 ms fits an int).
inline constexpr int kMaxBackupHours = 596;

// Copies the account set in use into `folder` as <account-set name>yy_MM_dd_hh_mm_ss.DAT (the folder
// must exist). The copy reads through its own connection: only committed data goes in. Returns its path.
QString backupCurrentToFolder(const QString& folder, const CopyProgress& progress = {});

// The one row of jxc_backup, replaced in one transaction. `withAuto` false keeps the stored back_auto
// and back_sj (the guide's backup window); a path over 128 characters is stored empty.
void saveBackupSettings(bool withAuto, bool autoOn, int hours, const QString& path, bool exitOn);

// Arms the automatic-backup timer for `hours` (stops it for hours ≤ 0). A timer already running with
// that interval keeps its count.
void armBackupTimer(QTimer* timer, int hours);
// The main window's automatic-backup timer (nullptr when there is no main window).
QTimer* mainBackupTimer();

// The automatic and exit backup: into jxc_backup's back_path, nothing when it is empty. Returns the
// file written ("" when there is no path).
QString backupDatabase();
// backupDatabase for the timer: a failure is logged as "自动备份失败：" + reason, never shown.
void runAutomaticBackup();

// Restores the account set in use from `file` (proven first; the replaced file is kept as a safety
// copy and put back when the restored set cannot be opened), then upgrades it and reloads the
// settings. Returns the safety copy's path.
QString restoreCurrentAccountSet(const QString& file, const CopyProgress& progress = {},
                                 const AcceptBooksFaults& acceptFaults = {});

// Copies the account set in use to data/<base>_<tag>_yyMMdd_hhmmss.bak before an operation that
// deletes data. Returns the path.
QString safetyCopy(const QString& tag);
// The optional copy before data clearing: 系统数据库yy_MM_dd_hh_mm_ss.Dat in the program folder.
QString systemDatabaseCopy();

// Compacts the account set in use after a safety copy (_压缩前_). Returns the safety copy's path.
QString compactCurrentAccountSet();

// ---- Cost recalculation ----------------------------------------------------------------------
struct RecostResult {
    QString safetyCopy;
    int ledgerRows = 0;  // ledger rows whose running figures changed
    int goods = 0;       // goods rows whose stock, average or value changed
    double valueBefore = 0, valueAfter = 0;  // the total stock value, sum of g_hyj
};
// Mends books written by an older rule for the average cost, on purpose only (it changes the cost of
// sales already reported): a safety copy (_重算前_), then every goods item's ledger walked again from its
// first row and each goods row set to its last ledger row, in one transaction.
RecostResult recostAllGoods();
// What the operator is told after it: the counts, the old and new total stock value and the copy.
QStringList recostReport(const RecostResult& r);

// ---- Data clearing ---------------------------------------------------------------------------
// The document tables recreated by clearDocumentData, in order.
QStringList documentDataTables();
// Empties the business tables; goods, partners, operators, settings and the year-end table stay.
// Stock quantity, stock value and partner balances become 0. One transaction.
void clearDocumentData();
// clearDocumentData, then the suppliers, customers and their types and zones go back to their seeds.
void clearDocumentAndPartnerData();

enum class ClearKind { Documents, DocumentsAndPartners, Everything };
// Safety copy (_清理前_), then the clearing in one transaction, with `alsoInside` (when given) run in
// the same transaction after it. No copy, no change. Returns the copy.
QString clearAccountSet(ClearKind kind, const std::function<void()>& alsoInside = {});

// ---- Year-end settlement ---------------------------------------------------------------------
struct YearEndItem {
    QString item;
    int count = 0;
    double qty = 0;
    double amount = 0;
};
bool yearSettled(const QString& year);
// The nine summary figures of the audited documents up to `year`, as the settlement writes them.
QList<YearEndItem> yearEndFigures(const QString& year);
// The settlement of `year`: jxc_nj rows, the audited documents and the log up to the year gone, opening
// stock rows compacted, each partner's rows up to the year carried into one opening row. Returns the
// safety copy's path (_结算前_). A file set is settled in a new file (settleYearInNewFile), a server
// set in place (settleYearInPlace).
QString settleYear(const QString& year);
// In place, in one transaction after a safety copy.
QString settleYearInPlace(const QString& year);
// A new file holding what stays, built beside the set's file and proven by the books checker, takes its
// place; the old file becomes the safety copy. Any failure leaves the old file in place, untouched.
QString settleYearInNewFile(const QString& year);
