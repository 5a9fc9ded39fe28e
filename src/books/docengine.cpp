#include "books/docengine.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dialect.h"
#include "core/helpers.h"
#include "core/sqlrun.h"
#include "core/worklocks.h"
#include "books/balances.h"
#include "books/docwork.h"
#include "books/ledger.h"
#include "books/numbergate.h"
#include "schema/ledgerrows.h"
#include "schema/schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace {

const QString kConn = QStringLiteral("ADOConn");

// A query of our own for rows walked while the scratch queries run other statements.
struct LocalQuery {
    DataQuery q{kConn};
    LocalQuery(const QString& sql, const QVariantMap& params = {}) {
        q.setSql(sql);
        q.setParams(params);
        q.open();
    }
    DataQuery* operator->() { return &q; }
};

double num(const QString& text) { return text.trimmed().isEmpty() ? 0.0 : text.toDouble(); }

// A text column gets '' for no text, never NULL: a null QString binds as NULL.
QString textValue(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

int changedRows() { return int(SqlRun().changes()); }

// "where gl_djh=:n" plus what tells apart the kinds that share a table.
QString headWhere(const DocKind& k, const QString& alias = {}) {
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return a + QStringLiteral("gl_djh=:n") + kindScope(k, alias);
}

QString partnerTable(DocPartner p) {
    switch (p) {
    case DocPartner::Supplier: return QStringLiteral("jxc_ghsxx");
    case DocPartner::Customer: return QStringLiteral("jxc_khxx");
    case DocPartner::Department: return QStringLiteral("jxc_dept");
    case DocPartner::None: break;
    }
    return {};
}
QString partnerNameCol(DocPartner p) {
    switch (p) {
    case DocPartner::Supplier: return QStringLiteral("ghs_name");
    case DocPartner::Customer: return QStringLiteral("kh_name");
    case DocPartner::Department: return QStringLiteral("de_name");
    case DocPartner::None: break;
    }
    return {};
}

// The lines of a document, as a condition on the line table aliased b: all of them, or all but the
// balancing goods' line.
QString linesOf(const DocKind& k, bool skipBalancing, const QString& more = {}) {
    QString w = QStringLiteral("%1 b where b.gl_djh=:n").arg(k.lineTable);
    if (skipBalancing) w += QStringLiteral(" and b.g_sn<>'00000000'");
    return w + more;
}

// Per goods item of the document (aliased by `goods`), how many of its lines there are and the price of
// the last of them (line order).
QString lineCountOf(const DocKind& k, bool skip, const QString& goods) {
    return QStringLiteral("(select count(*) from %1)").arg(linesOf(k, skip, QStringLiteral(" and b.g_sn=") + goods));
}
QString lastPriceOf(const DocKind& k, bool skip, const QString& goods, const QString& more = {}) {
    return QStringLiteral("(select coalesce(b.%1,0) from %2 order by b.id desc limit 1)")
        .arg(k.colPrice, linesOf(k, skip, QStringLiteral(" and b.g_sn=") + goods + more));
}

// The lines' own marks on their goods rows, all lines in one statement: the counters (one per line),
// the last purchase price (the goods' last line's), the supplier. Stock, average cost and value are not
// set here: the ledger walk sets them from the goods' last ledger row.
void applyAuditRules(const DocKind& k, const QString& djh, bool skip, const DocHeader& h) {
    QStringList sets;
    QVariantMap p{{QStringLiteral("n"), djh}};
    const QString g = QStringLiteral("jxc_goods.g_sn");
    const auto count = [&](const char* col, const char* sign) {
        sets << QStringLiteral("%1=coalesce(%1,0)%2%3").arg(QLatin1String(col), QLatin1String(sign), lineCountOf(k, skip, g));
    };
    switch (k.goodsRule) {
    case GoodsRule::PurchaseReceipt:
        count("g_cgpl", "+");
        sets << QStringLiteral("g_scjj=") + lastPriceOf(k, skip, g) << QStringLiteral("ghs_sn=:ghs");
        p.insert(QStringLiteral("ghs"), h.partner);
        break;
    case GoodsRule::PurchaseReturn:
        count("g_cgpl", "+");
        sets << QStringLiteral("ghs_sn=:ghs");
        p.insert(QStringLiteral("ghs"), h.partner);
        break;
    case GoodsRule::ProductionReceipt:
        count("g_cgpl", "+");
        sets << QStringLiteral("g_scjj=") + lastPriceOf(k, skip, g);
        break;
    case GoodsRule::ProductionReturn: count("g_jgpl", "+"); break;
    case GoodsRule::Sale:
    case GoodsRule::SaleReturn: count("g_xspl", "+"); break;
    case GoodsRule::Requisition:
    case GoodsRule::DeptReturn:
    case GoodsRule::StockTake: return;
    }
    execSqlCached(QStringLiteral("update jxc_goods set %1 where g_sn in (select b.g_sn from %2)")
                      .arg(sets.join(QLatin1Char(',')), linesOf(k, skip)),
                  p);
}

// The counters an audit raised are lowered again; stock, cost and value follow the ledger after the walk.
void applyUnauditRules(const DocKind& k, const QString& djh, bool skip) {
    QString col;
    switch (k.goodsRule) {
    case GoodsRule::PurchaseReceipt:
    case GoodsRule::PurchaseReturn: col = QStringLiteral("g_cgpl"); break;
    case GoodsRule::Sale: col = QStringLiteral("g_xspl"); break;
    case GoodsRule::SaleReturn:
    case GoodsRule::ProductionReceipt:
    case GoodsRule::ProductionReturn:
    case GoodsRule::Requisition:
    case GoodsRule::DeptReturn:
    case GoodsRule::StockTake: return;
    }
    execSqlCached(QStringLiteral("update jxc_goods set %1=coalesce(%1,0)-%2 where g_sn in (select b.g_sn from %3)")
                      .arg(col, lineCountOf(k, skip, QStringLiteral("jxc_goods.g_sn")), linesOf(k, skip)),
                  {{QStringLiteral("n"), djh}});
}

// A sale's prices quoted to its customer: per goods item the price of its last line that is no gift (a
// gift's price of 0 is no trading price: it would make the goods free in the next sale). A stored price
// that is NULL or empty text counts as none: such goods get a row of their own.
void rememberSalePrices(const DocKind& k, const QString& djh, bool skip, const DocHeader& h) {
    if (k.goodsRule != GoodsRule::Sale) return;
    const QString noGift = QStringLiteral(" and coalesce(trim(b.t_zp),'')=''");
    const QString known = QStringLiteral("coalesce(cast(%1kb_dj as varchar(40)),'')<>''");
    const QVariantMap p{{QStringLiteral("n"), djh}, {QStringLiteral("kh"), h.partner}, {QStringLiteral("d"), todayText()},
                        {QStringLiteral("a"), G.CurrentAdmin}};
    execSqlCached(QStringLiteral("update jxc_khbj set kb_dj=%1,kb_date=:d,kb_note='最近交易价' where kh_sn=:kh and "
                                 "g_sn in (select b.g_sn from %2) and exists (select 1 from jxc_khbj x where "
                                 "x.kh_sn=:kh and x.g_sn=jxc_khbj.g_sn and %3)")
                      .arg(lastPriceOf(k, skip, QStringLiteral("jxc_khbj.g_sn"), noGift), linesOf(k, skip, noGift),
                           known.arg(QStringLiteral("x."))),
                  p);
    execSqlCached(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) "
                                 "select g.g_sn,:kh,%1,'最近交易价',:d,:a from (select distinct b.g_sn from %2) g "
                                 "where not exists (select 1 from jxc_khbj x where x.kh_sn=:kh and x.g_sn=g.g_sn and %3)")
                      .arg(lastPriceOf(k, skip, QStringLiteral("g.g_sn"), noGift), linesOf(k, skip, noGift),
                           known.arg(QStringLiteral("x."))),
                  p);
}

LedgerRows ledgerRows(const DocKind& k) {
    const auto orDefault = [](const QString& e, const QString& d) { return e.isEmpty() ? d : e; };
    const QString neg = k.ledgerSign < 0 ? QStringLiteral("-1*") : QString();
    QString partnerSn = k.exprPartnerSn, partnerName = k.exprPartnerName, join;
    if (partnerSn.isEmpty()) {
        if (k.partner == DocPartner::None) {
            partnerSn = partnerName = QStringLiteral("''");
        } else {
            partnerSn = QStringLiteral("c.") + k.partnerCol;
            partnerName = QStringLiteral("coalesce(g.%1,'')").arg(partnerNameCol(k.partner));
            join = QStringLiteral(" left join %1 g on c.%2=g.%2").arg(partnerTable(k.partner), k.partnerCol);
        }
    }
    QString cols = QStringLiteral(
        "gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,a_name,ghs_sn,ghs_name,"
        "gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,"
        "gl_sqsl,gl_sqje,t_ph");
    QString vals = QStringLiteral(":flag,b.gl_djh,c.%1,b.g_sn,%2,d.g_jm,d.dw_name,%3,%4,%5,%6,b.a_name,%7,%8,"
                                  "d.gg_name,d.color_name,%9,'',0,%10,0,%11,0,:checker,:chkrq,0,0,%12")
                       .arg(k.colDate, orDefault(k.exprName, QStringLiteral("d.g_name")),
                            orDefault(k.exprPrice, QStringLiteral("b.") + k.colPrice),
                            orDefault(k.exprQty, neg + QStringLiteral("b.") + k.colQty),
                            orDefault(k.exprAmount, neg + QStringLiteral("b.") + k.colAmount),
                            orDefault(k.exprProfit, QStringLiteral("0")), partnerSn, partnerName,
                            orDefault(k.exprSysl, QStringLiteral("b.") + k.colQty))
                       .arg(orDefault(k.exprNote, QStringLiteral(":note")),
                            orDefault(k.exprPjjj, QStringLiteral("d.g_pjjj")),
                            orDefault(k.exprPh, QStringLiteral("b.t_ph")));
    if (k.copySerials) {
        cols += QStringLiteral(",g_xlh");
        vals += QStringLiteral(",b.g_xlh");
    }
    // The rows get their ids in line order.
    return {QStringLiteral("jxc_goodslist"), cols, vals,
            QStringLiteral("from %1 b join %2 c on b.gl_djh=c.gl_djh join jxc_goods d on b.g_sn=d.g_sn%3 where %4")
                .arg(k.lineTable, k.headTable, join, headWhere(k, QStringLiteral("c"))),
            QStringLiteral("b.id")};
}

// The goods of a document's lines, each once, in line order; `lines` gets how many lines there are.
QStringList documentGoods(const DocKind& k, const QString& djh, bool skip, int* lines) {
    LocalQuery q(QStringLiteral("select b.g_sn from %1 order by b.id").arg(linesOf(k, skip)), {{QStringLiteral("n"), djh}});
    QStringList goods;
    *lines = 0;
    for (q->first(); !q->eof(); q->next()) {
        ++*lines;
        const QString g = q->asString(QStringLiteral("g_sn"));
        if (!goods.contains(g)) goods << g;
    }
    return goods;
}

// A requisition may not take more than the stock holds.
// The first goods of a document whose lines take more than its stock, as the refusal to show; "" when
// the stock covers every line.
QString stockShortage(const DocKind& k, const QString& djh, const QString& refusal) {
    LocalQuery q(QStringLiteral("select a.g_sn,a.g_name from jxc_goods a,(select g_sn,sum(%1) as sl from %2 "
                                "where gl_djh=:n group by g_sn) b where a.g_sn=b.g_sn and round(coalesce(a.g_kc,0)-b.sl,6)<0 "
                                "order by a.g_sn")
                     .arg(k.colQty, k.lineTable),
                 {{QStringLiteral("n"), djh}});
    if (q->isEmpty()) return {};
    return QStringLiteral("商品：") + q->asString(QStringLiteral("g_sn")) + QStringLiteral("--") +
           q->asString(QStringLiteral("g_name")) + QStringLiteral("\r\n\r\n") + refusal;
}

QString requisitionShortage(const DocKind& k, const QString& djh) {
    return stockShortage(k, djh, QStringLiteral("领用数量大于库存数量，不能领用！"));
}

// Document notes are varchar(200) in the headers and in both ledgers they are copied into.
constexpr int kNoteWidth = 200;
QString cutNote(const QString& note) { return note.left(kNoteWidth); }

QString partnerNoun(DocPartner p) {
    switch (p) {
    case DocPartner::Supplier: return QStringLiteral("供货商");
    case DocPartner::Customer: return QStringLiteral("客户");
    case DocPartner::Department: return QStringLiteral("部门");
    case DocPartner::None: break;
    }
    return {};
}

bool isDocumentDate(const QString& d) {
    const QDate date = QDate::fromString(d, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() && date.toString(QStringLiteral("yyyy-MM-dd")) == d;
}

// What a save or an audit (`act`: "保存", "审核") refuses in the header: a partner that does not
// exist, a date that is not a real yyyy-MM-dd, a paid amount of the wrong sign for the kind.
// `known` is whether the partner exists when it was read already (with the header), else -1.
QString headerRefusal(const DocKind& k, const QString& djh, const QString& partner, const QString& date,
                      const std::optional<double>& paid, const QString& act, int known = -1) {
    if (k.partner != DocPartner::None) {
        const QString noun = partnerNoun(k.partner);
        if (partner.trimmed().isEmpty()) return QStringLiteral("单据‘%1’没有选择%2，不能%3！").arg(djh, noun, act);
        const int found = known >= 0 ? known
                                     : getSqlValue(QStringLiteral("select count(*) from %1 where %2=:c").arg(partnerTable(k.partner), k.partnerCol),
                                                   {{QStringLiteral("c"), partner}})
                                           .toInt();
        if (found == 0) return QStringLiteral("单据‘%1’的%2‘%3’不存在，不能%4！").arg(djh, noun, partner, act);
    }
    if (!isDocumentDate(date))
        return QStringLiteral("单据‘%1’的日期‘%2’不是有效的日期（年-月-日，如2026-02-28），不能%3！").arg(djh, date, act);
    // The returns store their money negative; every other kind's paid amount is not below 0.
    if (paid && !k.accountType.isEmpty() && *paid * k.amountSign < 0)
        return QStringLiteral("单据‘%1’的%2不能为负数，不能%3！")
            .arg(djh, k.partner == DocPartner::Customer ? QStringLiteral("实收金额") : QStringLiteral("实付金额"), act);
    return {};
}

}  // namespace

DocHeader readHeader(DocKindId kind, const QString& djh) {
    const DocKind& k = docKind(kind);
    // With it, whether its partner exists (the audit's check): no read of its own.
    const QString found = k.partner == DocPartner::None
                              ? QString()
                              : QStringLiteral(",(select count(*) from %1 p where p.%2=h.%2) as jxc_partner_found")
                                    .arg(partnerTable(k.partner), k.partnerCol);
    // And its lines' goods, which the keys of the work are taken from again under the number's lock.
    const QString goods = QStringLiteral(",(select %1 from %2 b where b.gl_djh=h.gl_djh) as jxc_line_goods")
                              .arg(distinctTextArray(QStringLiteral("b.g_sn")), k.lineTable);
    LocalQuery q(QStringLiteral("select h.*%1%2 from %3 h where %4")
                     .arg(found, goods, k.headTable, headWhere(k, QStringLiteral("h"))),
                 {{QStringLiteral("n"), djh}});
    DocHeader h;
    if (q->isEmpty()) return h;
    h.number = q->asString(QStringLiteral("gl_djh"));
    if (!k.partnerCol.isEmpty()) h.partner = q->asString(k.partnerCol);
    h.date = q->asString(k.colDate);
    h.note = q->asString(k.colNote);
    h.operatorName = q->asString(QStringLiteral("a_name"));
    if (q->hasField(QStringLiteral("u_sn"))) h.handler = q->asString(QStringLiteral("u_sn"));
    if (!k.colPayable.isEmpty()) h.payable = q->asFloat(k.colPayable);
    if (!k.colPaid.isEmpty()) h.paid = q->asFloat(k.colPaid);
    if (!k.colSettle.isEmpty()) h.settle = q->isNull(k.colSettle) ? 1 : q->asInt(k.colSettle);
    h.status = q->isNull(k.colStatus) ? 0 : q->asInt(k.colStatus);
    if (!found.isEmpty()) h.partnerFound = q->asInt(QStringLiteral("jxc_partner_found")) > 0 ? 1 : 0;
    for (const QJsonValue& v : QJsonDocument::fromJson(q->asString(QStringLiteral("jxc_line_goods")).toUtf8()).array())
        if (v.isString()) h.goods << v.toString();
    for (const QString& c : {k.colPayable, k.colPaid, k.colDiscount})
        if (!c.isEmpty()) h.amounts.insert(c, q->isNull(c) ? QVariant() : q->value(c));
    return h;
}

DocResult auditDocumentOnce(DocKindId kind, const QString& djh, const AuditOptions& options) {
    const DocKind& k = docKind(kind);
    DbTransaction tx;
    // The number's key is held since the transaction began: the header is read once, and its partner
    // tells the relock what it would read again.
    DocHeader h = readHeader(kind, djh);
    relockDocument(kind, djh, h.partner, h.goods);
    if (!h.exists()) return DocResult::refused(QStringLiteral("单据‘%1’不存在，可能已被删除！").arg(djh));
    if (h.status != 0) return DocResult::refused(QStringLiteral("单据‘%1’已经审核，不能重复审核！").arg(djh));
    if (k.goodsRule == GoodsRule::Requisition) {
        const QString shortage = requisitionShortage(k, djh);
        if (!shortage.isEmpty()) return DocResult::refused(shortage);
    }
    if (k.stockCoverGuard && !G.isOn(QStringLiteral("cs_kc"))) {
        const QString shortage = stockShortage(k, djh, QStringLiteral("退货数量大于库存数量，不能退货！"));
        if (!shortage.isEmpty()) return DocResult::refused(shortage);
    }
    if (k.stockTakeGuard) {
        const QString r = checkKcpdBeforeAudit(djh, h.date);
        if (r != QLatin1String("ok")) return DocResult::refused(r);
    }
    // Nothing that is not a sane number reaches the ledgers.
    if (const QString r = documentFigureRefusal(kind, djh, &h.amounts); !r.isEmpty()) return DocResult::refused(r);
    if (options.paid && !k.colPaid.isEmpty()) {
        const QString r = figureRefusal(QStringLiteral("%1‘%2’").arg(k.name, djh),
                                        {{k.partner == DocPartner::Customer ? QStringLiteral("实收金额")
                                                                           : QStringLiteral("实付金额"),
                                          *options.paid}});
        if (!r.isEmpty()) return DocResult::refused(r);
    }
    if (const QString r = headerRefusal(k, djh, h.partner, h.date, options.paid.value_or(h.paid), QStringLiteral("审核"),
                                        h.partnerFound);
        !r.isEmpty())
        return DocResult::refused(r);
    if (k.stockTakeDates) {
        const QString m = getPdMsg(djh, h.date);
        if (!m.isEmpty()) return DocResult::refused(m);
        // The count replaces the stock as it is now: a movement audited after the line was made (one of
        // the same date is allowed) must not be booked twice.
        const QVariantMap n{{QStringLiteral("n"), djh}};
        execSql(QStringLiteral("update jxc_kcpdsp set kc_sl=coalesce((select g_kc from jxc_goods d where "
                               "d.g_sn=jxc_kcpdsp.g_sn),0) where gl_djh=:n"),
                n);
        execSql(QStringLiteral("update jxc_kcpd set kc_sl=(select coalesce(sum(kc_sl),0) from jxc_kcpdsp where "
                               "gl_djh=:n) where gl_djh=:n"),
                n);
    }

    const double payable = h.payable;
    const double paid = options.paid.value_or(h.paid);
    const int settle = options.settle.value_or(h.settle);
    const QString note = cutNote(options.note.value_or(h.note));
    const QString today = todayText();

    // The status moves from 0 to 1 only once, whoever else looks at the same document.
    QStringList sets{k.colStatus + QStringLiteral("=1"), k.colChecker + QStringLiteral("=:op"),
                     k.colChkrq + QStringLiteral("=:today")};
    QVariantMap p{{QStringLiteral("n"), djh}, {QStringLiteral("op"), G.CurrentAdmin}, {QStringLiteral("today"), today}};
    if (options.paid && !k.colPaid.isEmpty()) {
        sets << k.colPaid + QStringLiteral("=:paid");
        p.insert(QStringLiteral("paid"), roundStored(paid));
    }
    // One assignment per column (a server refuses two): the settlement's discount wins over the reset.
    const bool rewrite = settle == 0 && k.settleRewritesHeader;
    if (options.resetDiscount && !k.colDiscount.isEmpty() && !rewrite) sets << k.colDiscount + QStringLiteral("=0");
    if (rewrite) {
        sets << k.colPayable + QStringLiteral("=:newpayable");
        p.insert(QStringLiteral("newpayable"), roundStored(paid));
        if (!k.colDiscount.isEmpty()) {
            sets << k.colDiscount + QStringLiteral("=:discount");
            p.insert(QStringLiteral("discount"), roundStored(payable - paid));
        }
    }
    if (options.settle && !k.colSettle.isEmpty()) {
        sets << k.colSettle + QStringLiteral("=:settle");
        p.insert(QStringLiteral("settle"), settle);
    }
    if (options.note) {
        sets << k.colNote + QStringLiteral("=:note");
        p.insert(QStringLiteral("note"), textValue(note));
    }
    execSqlCached(QStringLiteral("update %1 set %2 where %3 and %4=0")
                      .arg(k.headTable, sets.join(QLatin1Char(',')), headWhere(k), k.colStatus),
                  p);
    if (changedRows() != 1) return DocResult::refused(QStringLiteral("单据‘%1’已经审核，不能重复审核！").arg(djh));

    // A document saved under this settlement carries its balancing line already: balance only what
    // the lines still lack, so that they add up to the paid amount once.
    if (options.balanceAtAudit && settle == 0) {
        const double lines = lineTotal(kind, djh, true);
        // The balancing goods' ledger is shared by every desk's documents.
        if (roundStored(paid - lines) != 0) KeyedWork::lockCurrent({goodsKey(kBalancingGoods)});
        if (roundStored(paid - lines) != 0)
            addZeroLine(k.id == DocKindId::Spxs ? QStringLiteral("xs") : QStringLiteral("cg"), djh, lines, paid, true);
    }

    // The partner's account.
    if (!k.accountType.isEmpty()) {
        // Its running balance is written by the walk from its date just after (updateLjje), which reads
        // the balance before it: no read here.
        insertLedgerRows({QStringLiteral("jxc_ysyfk"),
                          QStringLiteral("k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,k_yfje,k_type,k_djlx,"
                                         "k_djtxt,k_note,k_flag,k_rq,gl_djh"),
                          QStringLiteral(":partner,:a,:u,'',:sf,0,0,:lj,:yf,:type,:lx,:txt,:note,1,:rq,:n")},
                {{QStringLiteral("partner"), h.partner},
                 {QStringLiteral("a"), textValue(h.operatorName)},
                 {QStringLiteral("u"), textValue(options.copyHandler ? h.handler : QString())},
                 {QStringLiteral("sf"), roundStored(paid)},
                 {QStringLiteral("lj"), 0.0},
                 {QStringLiteral("yf"), roundStored(settle == 0 ? paid : payable)},
                 {QStringLiteral("type"), k.accountType},
                 {QStringLiteral("lx"), k.accountCode},
                 {QStringLiteral("txt"), options.accountText.isEmpty() ? k.accountText : options.accountText},
                 {QStringLiteral("note"), textValue(note)},
                 {QStringLiteral("rq"), textValue(h.date)},
                 {QStringLiteral("n"), djh}});
        updateLjje(h.partner, k.accountType, h.date);
    }

    // One ledger row per line; a line the insert cannot book stops the audit.
    const int lines = lineCount(kind, djh);
    QVariantMap lp{{QStringLiteral("flag"), k.glFlag}, {QStringLiteral("checker"), G.CurrentAdmin},
                   {QStringLiteral("chkrq"), today}, {QStringLiteral("n"), djh}};
    if (k.exprNote.isEmpty()) lp.insert(QStringLiteral("note"), note);
    insertLedgerRows(ledgerRows(k), lp);
    if (changedRows() != lines) {
        const QString missing = getSqlValue(
            QStringLiteral("select b.g_sn from %1 b left join jxc_goods d on b.g_sn=d.g_sn where b.gl_djh=:n "
                           "and d.g_sn is null order by b.id limit 1")
                .arg(k.lineTable),
            {{QStringLiteral("n"), djh}});
        if (!missing.isNull() && !missing.isEmpty())
            return DocResult::refused(
                QStringLiteral("单据‘%1’中的商品‘%2’在商品信息中不存在，不能审核！").arg(djh, missing));
        return DocResult::refused(QStringLiteral("单据‘%1’的商品明细与商品信息不一致，不能审核！").arg(djh));
    }

    // Goods, then the running balances of their ledger: each goods item walked once, however many of
    // the lines it has (no line's rule reads what the walk sets).
    int lineRows = 0;
    const QStringList goods = documentGoods(k, djh, k.auditSkipsBalancing, &lineRows);
    applyAuditRules(k, djh, k.auditSkipsBalancing, h);
    recalcGoodsLedgers(djh, goods, QStringLiteral("0"));
    rememberSalePrices(k, djh, k.auditSkipsBalancing, h);
    writeLog((options.logText.isEmpty() ? k.auditLog : options.logText).arg(djh).arg(lineRows));
    tx.commit();
    return {};
}

DocResult unauditDocumentOnce(DocKindId kind, const QString& djh) {
    const DocKind& k = docKind(kind);
    DbTransaction tx;
    const DocHeader h = readHeader(kind, djh);
    relockDocument(kind, djh, h.partner, h.goods);
    if (!h.exists()) return DocResult::refused(QStringLiteral("单据‘%1’不存在，可能已被删除！").arg(djh));
    if (h.status != 1) return DocResult::refused(QStringLiteral("单据‘%1’未审核，不能取消审核！").arg(djh));
    if (k.stockTakeDates) {
        const QString m = getPdMsg2(djh, h.date);
        if (!m.isEmpty()) return DocResult::refused(m);
    }
    const QString r = checkKcpdBeforeUnaudit(djh);
    if (r != QLatin1String("ok")) return DocResult::refused(r);

    execSqlCached(QStringLiteral("update %1 set %2=0,%3='',%4='' where %5 and %2=1")
                .arg(k.headTable, k.colStatus, k.colChkrq, k.colChecker, headWhere(k)),
            {{QStringLiteral("n"), djh}});
    if (changedRows() != 1) return DocResult::refused(QStringLiteral("单据‘%1’未审核，不能取消审核！").arg(djh));

    const QVariantMap n{{QStringLiteral("n"), djh}};
    if (!k.recalcBeforeDelete) execSqlCached(QStringLiteral("delete from jxc_goodslist where gl_djh=:n"), n);
    int lineRows = 0;
    const QStringList goods = documentGoods(k, djh, k.unauditSkipsBalancing, &lineRows);
    applyUnauditRules(k, djh, k.unauditSkipsBalancing);
    // After the rows are gone the walk starts at the document's date, not from zero.
    recalcGoodsLedgers(djh, goods, QStringLiteral("1"), k.recalcBeforeDelete ? QString() : h.date);
    if (k.recalcBeforeDelete) execSqlCached(QStringLiteral("delete from jxc_goodslist where gl_djh=:n"), n);
    // The goods' stock and value follow what is left in their ledger.
    syncGoodsStockToLedgers(goods);

    if (!k.accountType.isEmpty()) {
        execSqlCached(QStringLiteral("delete from jxc_ysyfk where gl_djh=:n"), n);
        updateLjje(h.partner, k.accountType, h.date);
    }
    writeLog(k.unauditLog.arg(djh));
    tx.commit();
    return {};
}

DocResult saveHeaderOnce(DocKindId kind, const QString& number, const QVariantMap& fields, int lines, QString* savedNumber) {
    const DocKind& k = docKind(kind);
    DbTransaction tx;
    relockDocument(kind, number, k.partnerCol.isEmpty() ? QString() : fields.value(k.partnerCol).toString());
    if (headerExists(kind, number) && readHeader(kind, number).operatorName == G.CurrentAdmin)
        return DocResult::refused(QStringLiteral("单据‘%1’已经保存过了！").arg(number));
    // Another desk that saved or filled the number meanwhile leaves this document the next one.
    const QString djh = claimDocumentNumber(kind, number, fields.value(k.colDate).toString());
    if (savedNumber) *savedNumber = djh;
    if (QString r = headerFigureRefusal(kind, djh, fields); !r.isEmpty()) return DocResult::refused(r);
    if (QString r = documentFigureRefusal(kind, djh); !r.isEmpty()) return DocResult::refused(r);
    {
        std::optional<double> paid;
        if (!k.colPaid.isEmpty() && fields.contains(k.colPaid)) paid = fields.value(k.colPaid).toDouble();
        const QString r = headerRefusal(k, djh, k.partnerCol.isEmpty() ? QString() : fields.value(k.partnerCol).toString(),
                                        fields.value(k.colDate).toString(), paid, QStringLiteral("保存"));
        if (!r.isEmpty()) return DocResult::refused(r);
    }
    if (k.stockTakeDates) {
        const QString m = checkKcpdBeforeSave(fields.value(k.colDate).toString());
        if (!m.isEmpty()) return DocResult::refused(m);
    }
    QStringList cols{QStringLiteral("gl_djh"), QStringLiteral("a_name"), k.colStatus, k.colChecker, k.colChkrq};
    QStringList vals{QStringLiteral(":gl_djh"), QStringLiteral(":a_name"), QStringLiteral("0"), QStringLiteral("''"),
                     QStringLiteral("''")};
    QVariantMap p{{QStringLiteral("gl_djh"), djh}, {QStringLiteral("a_name"), G.CurrentAdmin}};
    if (!k.headFlagCol.isEmpty() && !fields.contains(k.headFlagCol)) {
        cols << k.headFlagCol;
        vals << QString::number(k.headFlag);
    }
    // Header totals of the lines' quantities are the lines' sums, whatever the caller passed.
    for (const QString& c : k.pendingSumColumns) {
        cols << c;
        vals << QStringLiteral("(select coalesce(sum(%1),0) from %2 where gl_djh=:gl_djh)").arg(c, k.lineTable);
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (k.pendingSumColumns.contains(it.key())) continue;
        cols << it.key();
        vals << QLatin1Char(':') + it.key();
        QVariant v = it.value();
        if (v.typeId() == QMetaType::Double) v = roundStored(v.toDouble());
        if (it.key() == k.colNote) v = cutNote(v.toString());
        p.insert(it.key(), v);
    }
    // Kept prepared: on a server it goes ahead with the log line and is answered with the commit.
    execSqlCached(QStringLiteral("insert into %1 (%2) values (%3)").arg(k.headTable, cols.join(','), vals.join(',')), p);
    writeLog(k.saveLog.arg(djh).arg(lines));
    tx.commit();
    return {};
}

DocResult deleteDocumentOnce(DocKindId kind, const QString& djh) {
    const DocKind& k = docKind(kind);
    DbTransaction tx;
    relockDocument(kind, djh);
    execSql(QStringLiteral("delete from %1 where %2 and %3=0").arg(k.headTable, headWhere(k), k.colStatus),
            {{QStringLiteral("n"), djh}});
    if (changedRows() == 0) {
        // An audited document keeps its lines; a gone one has nothing left to delete.
        if (headerExists(kind, djh))
            return DocResult::refused(QStringLiteral("单据‘%1’已经审核，不能删除！").arg(djh));
        return DocResult::refused(QStringLiteral("单据‘%1’不存在，可能已被删除！").arg(djh));
    }
    execSql(QStringLiteral("delete from %1 where gl_djh=:n").arg(k.lineTable), {{QStringLiteral("n"), djh}});
    tx.commit();
    return {};
}

DocResult deleteLineOnce(DocKindId kind, const QString& djh, qint64 lineId, bool* headerGone) {
    const DocKind& k = docKind(kind);
    if (headerGone) *headerGone = false;
    DbTransaction tx;
    const DocHeader h = readHeader(kind, djh);
    relockDocument(kind, djh, h.partner, h.goods);
    if (h.exists() && h.status != 0) return DocResult::refused(QStringLiteral("单据‘%1’已经审核，不能修改！").arg(djh));
    execSql(QStringLiteral("delete from %1 where id=:id and gl_djh=:n").arg(k.lineTable),
            {{QStringLiteral("id"), lineId}, {QStringLiteral("n"), djh}});
    if (h.exists() && lineCount(kind, djh) == 0) {
        execSql(QStringLiteral("delete from %1 where %2 and %3=0").arg(k.headTable, headWhere(k), k.colStatus),
                {{QStringLiteral("n"), djh}});
        if (headerGone) *headerGone = changedRows() > 0;
    }
    tx.commit();
    return {};
}

DocResult deleteGoodsLines(DocKindId kind, const QString& djh, const QString& goods, const QString& operatorName) {
    const DocKind& k = docKind(kind);
    DbTransaction tx;
    if (headerExists(kind, djh)) return DocResult::refused(QStringLiteral("单据‘%1’已经保存过了！").arg(djh));
    execSql(QStringLiteral("delete from %1 where gl_djh=:n and g_sn=:g and a_name=:a").arg(k.lineTable),
            {{QStringLiteral("n"), djh}, {QStringLiteral("g"), goods}, {QStringLiteral("a"), operatorName}});
    tx.commit();
    return {};
}

void deleteUnsavedLines(DocKindId kind, const QString& djh, const QString& operatorName) {
    const DocKind& k = docKind(kind);
    execSql(QStringLiteral("delete from %1 where gl_djh=:n and a_name=:a").arg(k.lineTable),
            {{QStringLiteral("n"), djh}, {QStringLiteral("a"), operatorName}});
}

void renumberLines(DocKindId kind, const QString& oldNumber, const QString& newNumber) {
    const DocKind& k = docKind(kind);
    execSql(QStringLiteral("update %1 set gl_djh=:new where gl_djh=:old").arg(k.lineTable),
            {{QStringLiteral("new"), newNumber}, {QStringLiteral("old"), oldNumber}});
}

bool headerExists(DocKindId kind, const QString& djh) {
    const DocKind& k = docKind(kind);
    return !getSqlValue(QStringLiteral("select gl_djh from %1 where %2").arg(k.headTable, headWhere(k)),
                        {{QStringLiteral("n"), djh}})
                .isEmpty();
}

double lineTotal(DocKindId kind, const QString& djh, bool includeBalancing) {
    const DocKind& k = docKind(kind);
    if (k.colAmount.isEmpty()) return 0;
    QString sql = QStringLiteral("select sum(%1) from %2 where gl_djh=:n").arg(k.colAmount, k.lineTable);
    if (!includeBalancing) sql += QStringLiteral(" and g_sn<>'00000000'");
    return roundStored(num(getSqlValue(sql, {{QStringLiteral("n"), djh}})));
}

int lineCount(DocKindId kind, const QString& djh) {
    const DocKind& k = docKind(kind);
    SqlCachedStmt q = SqlRun().cached(QStringLiteral("select count(*) from %1 where gl_djh=?").arg(k.lineTable));
    return q->bind(djh).next() ? int(q->int64(0)) : 0;
}

void updatePendingTotal(DocKindId kind, const QString& djh) {
    const DocKind& k = docKind(kind);
    if (!k.pendingSumColumns.isEmpty()) {
        QStringList sets;
        for (const QString& c : k.pendingSumColumns)
            sets << QStringLiteral("%1=(select coalesce(sum(%1),0) from %2 where gl_djh=:n)").arg(c, k.lineTable);
        execSql(QStringLiteral("update %1 set %2 where %3 and %4=0").arg(k.headTable, sets.join(','), headWhere(k), k.colStatus),
                {{QStringLiteral("n"), djh}});
    }
    if (k.colPayable.isEmpty()) return;
    const double total = k.amountSign * lineTotal(kind, djh, k.pendingIncludesBalancing);
    QString sets = k.colPayable + QStringLiteral("=:t");
    bool setsPaid = k.pendingSetsPaid && !k.colPaid.isEmpty();
    if (setsPaid && k.pendingKeepsPartPayment) {
        const DocHeader h = readHeader(kind, djh);
        const bool settleOne = k.colSettle.isEmpty() || h.settle != 0;
        if (h.exists() && settleOne && roundStored(h.paid) != roundStored(h.payable)) setsPaid = false;
    }
    if (setsPaid) {
        // A refund that was the full value follows the new value; one typed apart from it stays.
        // Under settlement 0 the paid amount is what settles the document: it follows the total.
        const QString settledByPaid = k.settleRewritesHeader && !k.colSettle.isEmpty()
                                          ? QStringLiteral(" or %1=0").arg(k.colSettle)
                                          : QString();
        if (k.pendingPaidFollowsFull)
            sets += QStringLiteral(",%1=case when abs(%1-%2)<0.0000005%3 then :t else %1 end")
                        .arg(k.colPaid, k.colPayable, settledByPaid);
        else
            sets += QLatin1Char(',') + k.colPaid + QStringLiteral("=:t");
    }
    execSql(QStringLiteral("update %1 set %2 where %3 and %4=0").arg(k.headTable, sets, headWhere(k), k.colStatus),
            {{QStringLiteral("t"), total}, {QStringLiteral("n"), djh}});
}

DocResult moveBasketToDocumentOnce(DocKindId kind, const QString& djh, int* added) {
    const DocKind& k = docKind(kind);
    QString cols = k.basketColumns, vals = k.basketValues;
    if (cols.isEmpty()) {
        cols = QStringLiteral("%1,%2,%3,g_sn,a_name,t_ph").arg(k.colPrice, k.colQty, k.colAmount);
        vals = QStringLiteral("ts_dj,ts_sl,ts_zje,g_sn,a_name,t_ph");
        if (!k.lineFlagCol.isEmpty()) {
            cols += QLatin1Char(',') + k.lineFlagCol;
            vals += QLatin1Char(',') + QString::number(k.lineFlag);
        }
    }
    DbTransaction tx;
    const DocHeader h = readHeader(kind, djh);
    relockDocument(kind, djh, h.partner, h.goods);
    if (h.exists() && h.status != 0) return DocResult::refused(QStringLiteral("单据‘%1’已经审核，不能修改！").arg(djh));
    if (QString r = basketFigureRefusal(kind, djh); !r.isEmpty()) return DocResult::refused(r);
    const QString skip = k.basketSkipsPresent
                             ? QStringLiteral("and g_sn not in (select g_sn from %1 where gl_djh=:n) ").arg(k.lineTable)
                             : QString();
    execSql(QStringLiteral("insert into %1 (gl_djh,%2) select :n,%3 from jxc_tempspxf where a_name=:a %4order by id")
                .arg(k.lineTable, cols, vals, skip),
            {{QStringLiteral("n"), djh}, {QStringLiteral("a"), G.CurrentAdmin}});
    if (added) *added = changedRows();
    tx.commit();
    return {};
}

QVariantMap companyVariables() {
    return {{QStringLiteral("comName"), G.setting(QStringLiteral("c_name"))},
            {QStringLiteral("comTele"), G.setting(QStringLiteral("c_tele"))},
            {QStringLiteral("comAddress"), G.setting(QStringLiteral("c_address"))}};
}

QString moneyWords(double amount) {
    // "#.00": two decimals, no zero before the point.
    QString t = QString::number(roundHalfAway(amount, 2), 'f', 2);
    if (t.startsWith(QLatin1String("0."))) t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0."))) t.remove(1, 1);
    return moneyToChinese(t);
}

QVariantMap partnerVariables(DocPartner kind, const QString& code) {
    QVariantMap v;
    if (kind == DocPartner::Supplier || kind == DocPartner::Customer) {
        const QString p = kind == DocPartner::Supplier ? QStringLiteral("ghs") : QStringLiteral("kh");
        LocalQuery q(QStringLiteral("select * from %1 where %2_sn=:s").arg(partnerTable(kind), p), {{QStringLiteral("s"), code}});
        const bool has = !q->isEmpty();
        const auto f = [&](const QString& c) { return has ? q->asString(p + c) : QString(); };
        v.insert(p + QStringLiteral("Name"), f(QStringLiteral("_name")));
        v.insert(p + QStringLiteral("Lxr"), f(QStringLiteral("_lxr")));
        v.insert(p + QStringLiteral("Tele"), f(QStringLiteral("_tele")));
        v.insert(p + QStringLiteral("Address"), f(QStringLiteral("_address")));
    } else if (kind == DocPartner::Department) {
        v.insert(QStringLiteral("deName"),
                 getSqlValue(QStringLiteral("select de_name from jxc_dept where de_sn=:s"), {{QStringLiteral("s"), code}}));
    }
    return v;
}

QVariantMap savedDocumentVariables(DocKindId kind, const QString& djh) {
    const DocKind& k = docKind(kind);
    const DocHeader h = readHeader(kind, djh);
    QVariantMap v = companyVariables();
    v.insert(QStringLiteral("jhDate"), h.date);
    v.insert(QStringLiteral("Note"), h.note);
    if (!k.colPayable.isEmpty()) v.insert(QStringLiteral("yf"), moneyWords(h.payable));
    if (!k.colPaid.isEmpty()) v.insert(QStringLiteral("sf"), moneyWords(h.paid));
    const QVariantMap pv = partnerVariables(k.partner, h.partner);
    for (auto it = pv.begin(); it != pv.end(); ++it) v.insert(it.key(), it.value());
    return v;
}
