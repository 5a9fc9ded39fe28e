#pragma once
// Where the two engines read SQL differently, the one place that holds both forms. Everything else is
// written once in what both read alike.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// True when the connection (default: the account set) is open on a server.
bool onServer(const QString& connectionName = QStringLiteral("ADOConn"));

// "expr like pattern" ignoring ASCII case on both engines (SQLite's like does, a server's does not).
QString likeNoCase(const QString& expr, const QString& pattern, const QString& connectionName = QStringLiteral("ADOConn"));
// "a = b" ignoring ASCII case (SQLite's collate nocase; a server's text columns compare bytes).
QString equalNoCase(const QString& a, const QString& b, const QString& connectionName = QStringLiteral("ADOConn"));
// A condition true when a figure column holds something that is not a number (SQLite stores any value
// in any column; a server's double precision column cannot).
QString notStoredAsNumber(const QString& column, const QString& connectionName = QStringLiteral("ADOConn"));

// A condition true when the text holds digits only (or nothing).
QString allDigits(const QString& expr, const QString& connectionName = QStringLiteral("ADOConn"));

// The figure a column holds, whether stored as a number or as text ("1"); 0 for text that is no number.
QString numberOf(const QString& expr, const QString& connectionName = QStringLiteral("ADOConn"));

// A figure as text with a fixed number of decimals (an SQL expression): rounded by the program's rule
// (round, roundHalfAway), then written with that many decimals.
QString fixedText(const QString& expr, const QString& decimals, const QString& connectionName = QStringLiteral("ADOConn"));

// A list bound as one parameter: a FROM item, to be given an alias, whose column v holds each text of the
// JSON array `param` (an SQL expression, usually a placeholder) in its order.
QString textListRows(const QString& param, const QString& connectionName = QStringLiteral("ADOConn"));
// The other way: an aggregate giving the distinct texts of `expr` over its rows as a JSON array (NULL
// or "[]" when there are none).
QString distinctTextArray(const QString& expr, const QString& connectionName = QStringLiteral("ADOConn"));

// A FROM item ("table alias") read along the named index, for a statement that needs the index's order
// and no sort: SQLite's planner, given a condition another index serves, takes that one and sorts (so
// it is told); a server plans by its own costs.
QString readAlong(const QString& fromItem, const QString& index, const QString& connectionName = QStringLiteral("ADOConn"));
// Whether a period's list is walked along the id index rather than sorted (periodWalk): a file set shows
// a list from its first rows, which only the walk gives at once; a server's list comes whole, and its
// planner, looking for the span's lowest id along the id index, took 3 s where the sort took 0.1–0.9 s.
bool walkPeriodLists(const QString& connectionName = QStringLiteral("ADOConn"));

// The tables of the database (the engine's own left out).
QStringList tableNames(const QString& connectionName = QStringLiteral("ADOConn"));
bool tableExists(const QString& table, const QString& connectionName = QStringLiteral("ADOConn"));
// For its span, tableExists finds the tables there at its start from one read of the catalogue (a login
// asks after several in turn, each a round trip to a server); a table not there then is still asked for.
class TableNamesOnce {
public:
    explicit TableNamesOnce(const QString& connectionName = QStringLiteral("ADOConn"));
    ~TableNamesOnce();
    TableNamesOnce(const TableNamesOnce&) = delete;
    TableNamesOnce& operator=(const TableNamesOnce&) = delete;

private:
    QString m_connection;
    bool m_own = false;
};
bool columnExists(const QString& table, const QString& column, const QString& connectionName = QStringLiteral("ADOConn"));
// The columns of a table in their order, as the engine keeps them: the type in the engine's own words
// ("REAL", "varchar(32)"; "double precision", "character varying(32)"), whether it refuses NULL, and
// its default as written ("" for none).
struct TableColumn {
    QString name;
    QString type;
    bool notNull = false;
    QString defaultValue;
};
QList<TableColumn> tableColumns(const QString& table, const QString& connectionName = QStringLiteral("ADOConn"));

// The planner's statistics. A server gathers its own as tables grow (autovacuum); a file set has them
// only when asked: here, for a set that has none and for a table given an index since (an upgrade);
// the connection refreshes them at close.
void gatherPlannerStatistics(const QString& connectionName = QStringLiteral("ADOConn"));

// Gives back the room deleted rows left (SQLite's vacuum; a server's VACUUM (ANALYZE), which also
// refreshes its statistics), outside any transaction, then checks the data: SQLite's integrity_check
// of the file; on a server, which checks its own pages, `serverCheck` (the books checker) in its place.
// The faults found, one line each; empty when none. Throws DbError when it cannot run.
QStringList compactDatabase(const std::function<QStringList()>& serverCheck,
                            const QString& connectionName = QStringLiteral("ADOConn"));
