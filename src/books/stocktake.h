#pragma once
// Bulk runs over stock-takes, with the refusals collected into one message.
#include <QString>
#include <QStringList>

// Audits the stock-takes oldest first (pd_rq, then id), each in its own transaction: in list order a
// newer one audited first would void every older one. Returns the refusals, each followed by a blank
// line, or "" when all went through.
QString auditStockTakes(const QStringList& numbers);
// Un-audits the stock-takes in the order given; the refusals collected likewise.
QString unauditStockTakes(const QStringList& numbers);
