/*
 * Audits or un-audits a batch of stock-takes one at a time and joins their refusals into one text,
 * each refusal ending in a blank line. Audits run in ascending stock-take date, then id, because a
 * stock-take's audit is refused once any movement is dated after it. Un-audits run in the order
 * given. A number with no stock-take row gets an empty date and id 0, so it sorts first.
 */
#include "books/stocktake.h"

#include "books/docengine.h"
#include "core/datamodule.h"

#include <QList>
#include <algorithm>

namespace {

QString collect(const DocResult& r) {
    if (r.ok) return {};
    // The date guards' texts end in a blank line already.
    return r.message.endsWith(QLatin1String("\r\n\r\n")) ? r.message : r.message + QStringLiteral("\r\n\r\n");
}

}  // namespace

QString auditStockTakes(const QStringList& numbers) {
    struct Item {
        QString number, date;
        qint64 id;
    };
    QList<Item> items;
    for (const QString& n : numbers) {
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(QStringLiteral("select id,pd_rq from jxc_kcpd where gl_djh=:n"));
        q.setParams({{QStringLiteral("n"), n}});
        q.open();
        items.append({n, q.isEmpty() ? QString() : q.asString(QStringLiteral("pd_rq")),
                      q.isEmpty() ? 0 : q.value(QStringLiteral("id")).toLongLong()});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.date != b.date ? a.date < b.date : a.id < b.id;
    });
    QString refusals;
    // A refused document does not stop the run; each number is still tried and its message
    // appended.
    for (const Item& i : items) refusals += collect(auditDocument(DocKindId::Kcpd, i.number));
    return refusals;
}

QString unauditStockTakes(const QStringList& numbers) {
    QString refusals;
    for (const QString& n : numbers) refusals += collect(unauditDocument(DocKindId::Kcpd, n));
    return refusals;
}
