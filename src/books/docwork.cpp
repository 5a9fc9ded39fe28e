/*
 * Turns a document into the lock keys of core/worklocks.h (its number, its lines' goods, its
 * partner) and wraps each engine operation so that it declares those keys before its single run,
 * retried through runRetrying. The keys come from one query over the line table and, when needed,
 * the header's partner column. The relock overloads take any keys still missing inside the
 * transaction. claimDocumentNumber picks a free number under the number key and moves the
 * operator's unsaved lines onto it. For kinds that need the whole set, the key helpers return
 * empty, null or nothing.
 */
#include "books/docwork.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "core/worklocks.h"

namespace {

// The kind string handed to partnerKey along with the partner code; None falls through to an empty
// string, which keysOf never uses because it skips kinds without a partner.
QString partnerKind(DocPartner p) {
    switch (p) {
    case DocPartner::Supplier: return QStringLiteral("ghs");
    case DocPartner::Customer: return QStringLiteral("kh");
    case DocPartner::Department: return QStringLiteral("de");
    case DocPartner::None: break;
    }
    return {};
}

// The stock-takes compare every goods item's ledger after their date: they keep the set to themselves.
bool needsWholeSet(const DocKind& k) { return k.stockTakeDates || k.goodsRule == GoodsRule::StockTake; }

// The keys of a document whose goods and partner are known.
QStringList keysOf(const DocKind& k, const QString& djh, const QStringList& goods, const QString& partner) {
    // The number key always comes first, then the goods in query order; the partner key is added
    // only when the kind has a partner and one is known, so an empty partner gives no key.
    QStringList keys{numberKey(djh)};
    for (const QString& g : goods) keys << goodsKey(g);
    if (k.partner != DocPartner::None && !partner.isEmpty()) keys << partnerKey(partnerKind(k.partner), partner);
    return keys;
}

}  // namespace

QStringList documentKeys(DocKindId kind, const QString& djh, const QString& partner) {
    const DocKind& k = docKind(kind);
    if (needsWholeSet(k)) return {};
    // The goods of the lines and, when not given, the header's partner: one read. The balancing line's
    // goods too: its ledger is walked again by some kinds' un-audits.
    const bool readPartner = k.partner != DocPartner::None && partner.isEmpty() && !k.partnerCol.isEmpty();
    // Column h tags each row's source: 0 for a distinct goods code of the lines, 1 for the
    // header's partner, which the union returns under the g_sn column name. The header branch is
    // added only when no partner was passed and the kind stores one.
    QString sql = QStringLiteral("select distinct g_sn, 0 as h from %1 where gl_djh=:n").arg(k.lineTable);
    if (readPartner)
        sql += QStringLiteral(" union all select %1, 1 from %2 where gl_djh=:n%3").arg(k.partnerCol, k.headTable, kindScope(k, QString()));
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(sql);
    q.setParams({{QStringLiteral("n"), djh}});
    q.open();
    QString p = partner;
    QStringList goods;
    // A document with no lines still yields its number key; without a header row, p keeps the
    // partner that was passed.
    for (q.first(); !q.eof(); q.next()) {
        if (q.asInt(QStringLiteral("h")) == 0) goods << q.asString(QStringLiteral("g_sn"));
        else p = q.asString(QStringLiteral("g_sn"));
    }
    q.close();
    return keysOf(k, djh, goods, p);
}

// The caller keeps the returned object alive for the whole operation; it is null for whole-set
// kinds, which take no keys.
std::unique_ptr<KeyedWork> documentWork(DocKindId kind, const QString& djh, const QString& partner) {
    if (needsWholeSet(docKind(kind))) return {};
    return std::make_unique<KeyedWork>(documentKeys(kind, djh, partner));
}

void relockDocument(DocKindId kind, const QString& djh, const QString& partner) {
    if (needsWholeSet(docKind(kind))) return;
    // Reads the keys from the tables again, so goods from lines another desk added since
    // documentWork are included.
    KeyedWork::lockCurrent(documentKeys(kind, djh, partner));
}

void relockDocument(DocKindId kind, const QString& djh, const QString& partner, const QStringList& goods) {
    const DocKind& k = docKind(kind);
    if (needsWholeSet(k)) return;
    // Builds the keys from the caller's goods without a query; the partner is used as given, with
    // no header read.
    KeyedWork::lockCurrent(keysOf(k, djh, goods, partner));
}

QString claimDocumentNumber(DocKindId kind, const QString& djh, const QString& date) {
    const DocKind& k = docKind(kind);
    // True when a saved header, a ledger row or a jxc_ysyfk row already carries the number, or
    // when another operator's unsaved lines use it; the current operator's own unsaved lines do
    // not count.
    const auto takenByOthers = [&](const QString& n) {
        // A number is taken by a saved document, and by the ledger rows of one a year-end settled while
        // its rows stay (behind a row it keeps): a new document must never share them.
        if (!getSqlValue(QStringLiteral("select gl_djh from %1 where gl_djh=:n union all select gl_djh from jxc_goodslist"
                                        " where gl_djh=:n union all select gl_djh from jxc_ysyfk where gl_djh=:n limit 1")
                             .arg(k.headTable),
                         {{QStringLiteral("n"), n}})
                 .isEmpty())
            return true;
        return !getSqlValue(QStringLiteral("select gl_djh from %1 where gl_djh=:n and a_name<>:a limit 1").arg(k.lineTable),
                            {{QStringLiteral("n"), n}, {QStringLiteral("a"), G.CurrentAdmin}})
                    .isEmpty();
    };
    QString number = djh;
    bool drawn = false;
    // The first clash draws a fresh number for the kind and date; each later one bumps only the
    // serial. For example, with prefix "AB" the stem is 8, so "AB24010112345" splits into
    // "AB240101", serial "12" and tail "345", and becomes "AB24010113345".
    while (takenByOthers(number)) {
        if (!drawn) {
            number = getNewDjhForDate(k.headTable, QStringLiteral("gl_djh"), k.prefix, date);
            drawn = true;
        } else {
            // Another desk fills this one unsaved: the serial after it (prefix, yyMMdd, serial, 3 digits).
            const int stem = int(k.prefix.size()) + 6;
            number = number.left(stem) + QString::number(number.mid(stem, number.size() - stem - 3).toLongLong() + 1) +
                     number.right(3);
        }
        // Each candidate's key is locked before the loop checks it again, so a desk testing the
        // same number waits for this transaction.
        KeyedWork::lockCurrent({numberKey(number)});
    }
    // Only the current operator's lines are renumbered.
    if (number != djh)
        execSql(QStringLiteral("update %1 set gl_djh=:new where gl_djh=:old and a_name=:a").arg(k.lineTable),
                {{QStringLiteral("new"), number}, {QStringLiteral("old"), djh}, {QStringLiteral("a"), G.CurrentAdmin}});
    return number;
}

DocResult auditDocument(DocKindId kind, const QString& djh, const AuditOptions& options) {
    // documentWork runs inside the retried lambda, so each attempt reads the keys afresh, and the
    // object is released when that attempt returns.
    return runRetrying([&] {
        const auto work = documentWork(kind, djh);
        return auditDocumentOnce(kind, djh, options);
    });
}

DocResult unauditDocument(DocKindId kind, const QString& djh) {
    return runRetrying([&] {
        const auto work = documentWork(kind, djh);
        return unauditDocumentOnce(kind, djh);
    });
}

DocResult saveHeader(DocKindId kind, const QString& djh, const QVariantMap& fields, int lineCount, QString* savedNumber) {
    const DocKind& k = docKind(kind);
    // The partner comes from the fields being saved, so the keys cover the new partner and
    // documentKeys skips reading the stored header's.
    const QString partner = k.partnerCol.isEmpty() ? QString() : fields.value(k.partnerCol).toString();
    return runRetrying([&] {
        const auto work = documentWork(kind, djh, partner);
        return saveHeaderOnce(kind, djh, fields, lineCount, savedNumber);
    });
}

DocResult deleteDocument(DocKindId kind, const QString& djh) {
    return runRetrying([&] {
        const auto work = documentWork(kind, djh);
        return deleteDocumentOnce(kind, djh);
    });
}

DocResult deleteLine(DocKindId kind, const QString& djh, qint64 lineId, bool* headerGone) {
    return runRetrying([&] {
        const auto work = documentWork(kind, djh);
        return deleteLineOnce(kind, djh, lineId, headerGone);
    });
}

DocResult moveBasketToDocument(DocKindId kind, const QString& djh, int* added) {
    return runRetrying([&] {
        const auto work = documentWork(kind, djh);
        return moveBasketToDocumentOnce(kind, djh, added);
    });
}
