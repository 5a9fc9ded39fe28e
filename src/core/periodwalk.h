#pragma once
// A list of a date period shown in id order, read without sorting the period. The rows of a period lie
// between its lowest and its highest id, so the list walks the id index over that span and keeps the rows
// its own conditions keep: its first rows come at once, whatever the period's length, in the order a sort
// by id gives. Ids do not follow dates (a backdated document gets a high id), so the span is taken from
// the rows of the period themselves, along the index that serves their dates; a period without rows has
// no span and gives none. Where the engine sorts quicker than it walks (walkPeriodLists), the list is
// sorted as before: `span` is then "1=1".
#include <QString>

struct PeriodWalk {
    QString from;  // the FROM item "table alias", read along the id index
    QString span;  // "alias.id>=… and alias.id<=…": the lowest and highest id of the period's rows

    // The same list sorted as a whole: the table as it is, no span.
    static PeriodWalk sorted(const QString& table, const QString& alias) {
        return {table + QLatin1Char(' ') + alias, QStringLiteral("1=1")};
    }
};

// `periodWhere` is a condition on the bare table (its own column names, the statement's parameters) that
// every row the list keeps meets: its dates and kinds, which `periodIndex` serves (else the lowest id could
// be looked for along the id index, row by row). Both bounds are read in the list's own statement, so the
// list and its span come from one snapshot.
PeriodWalk periodWalk(const QString& table, const QString& alias, const QString& idIndex, const QString& periodIndex,
                      const QString& periodWhere, const QString& connectionName = QStringLiteral("ADOConn"));
