#pragma once
#include <QString>
#include <QStringList>

// Creates every table of an account set with its seed rows and indexes, in one transaction,
// on the named connection (default: the account set in use). Each table is dropped first, so
// running it on an existing account set replaces every table and loses all data.
void createAllTables(const QString& connectionName = QStringLiteral("ADOConn"));

// A new account set in an empty server database: every table and seed row, as createAllTables makes
// them. Refuses ("数据库中已有其他数据，不能作为新帐套！") a database that already holds tables.
void createServerAccountSet(const QString& connectionName = QStringLiteral("ADOConn"));
// The SQL functions the statements use that a server lacks (isnumeric); made with the schema and again
// when a server set is opened.
void createServerFunctions(const QString& connectionName = QStringLiteral("ADOConn"));

// The account-set directory (codeinfo.dll): jxc_xtzt with its seed row. Creates only what is
// missing: an existing directory keeps its rows.
void createDirectoryTables(const QString& connectionName = QStringLiteral("ADOConnZT"));

// The names of the 44 tables createAllTables makes, in creation order (the sales hold table,
// kSalesHoldTable, is made after them and is not one of the 44).
QStringList accountSetTableNames();

// The lines a sale puts on hold, one set per operator; created with the account set.
// The partial index over the ledger's purchase rows. A query that reads the purchase history repeats the
// condition word for word, or the planner cannot use the index.
inline constexpr const char* kPurchaseHistoryIndex = "ix_jxc_goodslist_purchases";
inline constexpr const char* kPurchaseHistoryWhere = "gl_flag in ('cj','ct','qc')";

// The index of the ledger by kind and date (gl_flag, gl_kdrq), carrying gl_sl, gl_zje and gl_lr: a period
// scan that reads no other column is answered from the index alone.
inline constexpr const char* kPeriodIndex = "ix_jxc_goodslist_period";
// Every kind the stock ledger books, as an SQL list: a condition on the kind the period index can seek by,
// one range per kind.
inline constexpr const char* kLedgerKindList = "('xs','cj','ly','xt','ct','sc','st','lt','pd','qc')";
// The same kinds one by one, the busiest first.
inline constexpr const char* kLedgerKinds[] = {"xs", "cj", "ly", "xt", "ct", "sc", "st", "lt", "pd", "qc"};

// The ledger's unique index by id: a period's list is read along it in id order (ledgerPeriodWalk).
inline constexpr const char* kLedgerIdIndex = "ix_jxc_goodslist_id";

inline const QString kSalesHoldTable = QStringLiteral("jxc_lsxssptemp");

// Drops and recreates one table (one of the 44 or the hold table) with its seed rows and indexes,
// in one transaction. Data clearing and the schema upgrade call it table by table.
// Throws DbError for a name that is not a table of the account set.
void createTable(const QString& tableName, const QString& connectionName = QStringLiteral("ADOConn"));

// The tables stored clustered by their key (WITHOUT ROWID): the stock ledger jxc_goodslist by goods, date
// and id, the partner ledger jxc_ysyfk by partner, kind, date and id. Their ids are given by
// insertLedgerRows.
QStringList clusteredTableNames();

// Rebuilds one of those tables, made by an older release as an ordinary table, in the clustered layout,
// in one transaction: the rows are copied in key order with their ids and values (a NULL in a key
// column becomes ''), the old table is dropped, the copy takes its name and the indexes are made
// again. Returns false, changing nothing, when the table is stored so already.
bool clusterLedgerTable(const QString& tableName, const QString& connectionName = QStringLiteral("ADOConn"));

// Makes the indexes of one table that it lacks (an account set from an older release).
void ensureTableIndexes(const QString& tableName, const QString& connectionName = QStringLiteral("ADOConn"));
// Every index of every table there is (an older set gets the ones its release did not make).
void ensureAllIndexes(const QString& connectionName = QStringLiteral("ADOConn"));

// Creates the sales hold table when it is missing (account sets made before it existed); keeps its rows.
void ensureSalesHoldTable(const QString& connectionName = QStringLiteral("ADOConn"));

// Creates the workstation session table (core/workstations.h) when it is missing. Its rows say who is
// logged in where: not data of the books, so neither migrated nor checked.
void ensureSessionTable(const QString& connectionName = QStringLiteral("ADOConn"));

// Creates the month-end balance tables of the stock ledger and their triggers on jxc_goodslist when they
// are missing (books/monthbalances.h). Making jxc_goodslist anew (createTable, the clustering) makes the
// triggers again and empties the balances.
void ensureMonthBalanceTables(const QString& connectionName = QStringLiteral("ADOConn"));
// Their names: the months made, the balances, the stale marks.
QStringList monthBalanceTableNames();
