/*
 * Gives a period list its FROM item and id span: when walkPeriodLists allows it for the
 * connection, the span's bounds are subqueries over the period's own rows; otherwise the sorted
 * form with span "1=1".
 */
#include "core/periodwalk.h"

#include "core/dialect.h"

PeriodWalk periodWalk(const QString& table, const QString& alias, const QString& idIndex, const QString& periodIndex,
                      const QString& periodWhere, const QString& connectionName) {
    if (!walkPeriodLists(connectionName)) return PeriodWalk::sorted(table, alias);
    const QString periodRows = readAlong(table, periodIndex, connectionName) + QStringLiteral(" where ") + periodWhere;
    // bound("min") gives "(select min(id) from <table read along periodIndex> where
    // <periodWhere>)".
    const auto bound = [&](const char* f) {
        return QStringLiteral("(select ") + QLatin1String(f) + QStringLiteral("(id) from ") + periodRows + QLatin1Char(')');
    };
    return {readAlong(table + QLatin1Char(' ') + alias, idIndex, connectionName),
            alias + QStringLiteral(".id>=") + bound("min") + QStringLiteral(" and ") + alias + QStringLiteral(".id<=") +
                bound("max")};
}
