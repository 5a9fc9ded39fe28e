/*
 * Cross-checks the books against an independent model by random bookkeeping days.
 * DayRunner::generate draws a seeded sequence of Ops: day ticks, document saves, audits,
 * un-audits, deletions, account entries and a year-end. Day::reset rebuilds a small catalogue and
 * four partners in both the database and BooksModel. Each apply then performs one Op through the
 * application's own operations and mirrors it in the model, and compare checks every ledger row,
 * goods row, account and month-end balance against the model. run stops at the first divergence.
 * runSeed then shrinks the sequence by dropping steps and reports it as C++ initialiser code.
 */
#include "model/days.h"

#include "model/model.h"

#include "accounts/accounts.h"
#include "books/balances.h"
#include "books/bookscheck.h"
#include "books/monthbalances.h"
#include "books/docengine.h"
#include "books/stocktake.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dataquery.h"
#include "core/dberror.h"
#include "core/helpers.h"
#include "mainwindow/startup.h"
#include "maintenance/maintops.h"
#include "masterdata/partner.h"
#include "support/ledger_samples.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>
#include <map>

namespace {

// Goods are numbered 0 to 5 in the model and stored as codes M01 to M06.
const int kGoods = 6;
const int kKit = 5;  // the last goods item is a kit: 2 of the first and 1 of the second
// The run starts in the last days of 2025, so four ticks reach 2026, and only then can a YearEnd
// settle kSettledYear.
const QDate kStart(2025, 12, 28);
const int kSettledYear = 2025;

// Opening stock and average of the catalogue (in cents).
const int kOpeningQty[kGoods] = {100, 40, 25, 0, 60, 10};
// Costs are per unit in cents. Goods 3 opens with no stock and no cost.
const int kOpeningCost[kGoods] = {50, 1230, 333, 0, 199, 2500};

// Zero-padded to two digits: g 0 gives "M01", g 5 gives "M06".
QString goodsSn(int g) { return QStringLiteral("M%1").arg(g + 1, 2, 10, QLatin1Char('0')); }

DocKindId kindOf(const Op& op) { return DocKindId(op.kind); }
// These kinds post to a customer's or a supplier's account; every other kind names the department
// instead.
bool customerSide(DocKindId k) { return k == DocKindId::Spxs || k == DocKindId::Xsth; }
bool supplierSide(DocKindId k) { return k == DocKindId::Cgjh || k == DocKindId::Cgth; }
// Kinds refused by the engine when a line takes more than the stock: not predicted by the model.
bool shortageGuard(DocKindId k) { return k == DocKindId::Cgth || k == DocKindId::Bmly; }

// Rounds to the nearest millionth, so a stored 1.234567 becomes 1234567; compare allows a
// difference of one unit for float noise.
Micros micros(double v) { return std::llround(v * 1e6); }
// One cent is 10000 millionths.
Micros centsToMicros(long long c) { return c * 10000; }
double money(long long cents) { return double(cents) / 100.0; }
QString shown(Micros m) { return BooksModel::text(m); }

// A line's amount in cents: quantity × price × rate, rounded to the cent, halves up (all positive).
long long lineCents(const OpLine& l) { return (2LL * l.qty * l.price * l.rate + 100) / 200; }

// The condition 1>2 returns no rows but still yields the field names. They are cached per table
// for the whole process, so each head table is asked once.
QStringList columnsOf(const QString& table) {
    static std::map<QString, QStringList> cache;
    auto it = cache.find(table);
    if (it != cache.end()) return it->second;
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(QStringLiteral("select * from %1 where 1>2").arg(table));
    q.open();
    return cache[table] = q.fieldNames();
}

// Indexed by the kind's integer value, so it only accepts the nine kinds listed, 0 to 8; used only
// to print Ops as code.
const char* kindName(int kind) {
    static const char* names[] = {"Cgjh", "Cgth", "Spxs", "Xsth", "Scrk", "Sctk", "Bmly", "Bmth", "Kcpd"};
    return names[kind];
}
// Indexed by the OpType value in the order shown.
const char* typeName(OpType t) {
    static const char* names[] = {"Tick", "Save", "Audit", "Unaudit", "Delete", "EntryAdd", "EntryModify", "EntryDelete", "YearEnd"};
    return names[int(t)];
}

// What a run holds between steps.
struct Live {
    // djh is the number the books filed the document under; doc is its index in the model.
    QString djh;
    int doc = -1;
};
// id is the row id in jxc_ysyfk, entry the model's index for the same entry, and customer says
// which side's operations to call.
struct LiveEntry {
    qint64 id = 0;
    int entry = -1;
    bool customer = false;
};

class Day {
public:
    // Holds a reference to the caller's date setter, which must outlive the Day.
    explicit Day(std::function<void(const QDate&)>& setDate) : m_setDate(setDate), m_model(2) {}

    void reset();
    // "" when the step went through (or was refused as predicted); else the divergence.
    QString apply(const Op& op, DayTally* tally);
    // "" when books and model agree after the last step; otherwise the first difference found,
    // with its place.
    QString compare();

private:
    QString save(const Op& op, DayTally* tally);
    QString auditOrUnaudit(const Op& op, bool audit, DayTally* tally);
    // The model keys accounts as "kh:" or "ghs:" plus the partner code, so a customer and a
    // supplier with the same code stay apart.
    QString account(bool customer, int partner) const {
        return customer ? QStringLiteral("kh:") + m_customers.value(partner) : QStringLiteral("ghs:") + m_suppliers.value(partner);
    }

    std::function<void(const QDate&)>& m_setDate;
    BooksModel m_model;
    QDate m_today;
    // Keeps YearEnd to a single settlement per run.
    bool m_settled = false;
    QStringList m_suppliers, m_customers;
    QString m_dept;
    // Keyed by the id of the Save op, so later Ops find their document through op.ref. Saves that
    // were refused never enter it.
    std::map<int, Live> m_docs;
    // Keyed by the id of the EntryAdd op.
    std::map<int, LiveEntry> m_entries;
};

// Empties every document, ledger, account and partner table in one transaction. Only
// kBalancingGoods is kept among the goods. The database and the model are then built from the same
// start: opening stock, a kit and two suppliers and two customers.
void Day::reset() {
    static const char* tables[] = {"jxc_goodslist", "jxc_jhsp", "jxc_jhd", "jxc_thd", "jxc_thsp", "jxc_lsxssp", "jxc_lsxsd",
                                   "jxc_xsthsp", "jxc_xsthd", "jxc_scrkd", "jxc_scrksp", "jxc_bmlyd", "jxc_bmlysp", "jxc_kcpd",
                                   "jxc_kcpdsp", "jxc_ysyfk", "jxc_nj", "jxc_plxx", "jxc_khbj", "jxc_log", "jxc_tempspxf",
                                   "jxc_khxx", "jxc_ghsxx"};
    {
        DbTransaction tx;
        for (const char* t : tables) execSql(QStringLiteral("delete from ") + QLatin1String(t));
        execSql(QStringLiteral("delete from jxc_goods where g_sn<>:z"), {{QStringLiteral("z"), kBalancingGoods}});
        // The rounding line keeps line amounts as entered; money at two decimals.
        execSql(QStringLiteral("update jxc_xtcs set cs_xsjgts=1,cs_xsws=2"));
        // Committed before loadSystemParams, so the parameters are read with the two settings just
        // written.
        tx.commit();
    }
    loadSystemParams();
    m_today = kStart;
    // The application's clock and the Day's own date start together; Tick keeps them in step.
    m_setDate(m_today);
    m_model = BooksModel(2);
    m_settled = false;
    m_docs.clear();
    m_entries.clear();
    const QString today = dateText(m_today);
    for (int g = 0; g < kGoods; ++g) {
        makeSampleGoods(goodsSn(g), QStringLiteral("模型商品%1").arg(g + 1), kOpeningQty[g], money(kOpeningCost[g]));
        m_model.addGoods(g, kOpeningQty[g], centsToMicros(kOpeningCost[g]), QString());  // an opening row is undated: it leads
    }
    // Marks M06 as a kit and gives it its two components, two of M01 and one of M02.
    execSql(QStringLiteral("update jxc_goods set g_tssp=1 where g_sn=:g"), {{QStringLiteral("g"), goodsSn(kKit)}});
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values (:k,:a,2,'admin'),(:k,:b,1,'admin')"),
            {{QStringLiteral("k"), goodsSn(kKit)}, {QStringLiteral("a"), goodsSn(0)}, {QStringLiteral("b"), goodsSn(1)}});
    m_suppliers.clear();
    m_customers.clear();
    // Each partner is added through the application, which assigns its code, and is then opened in
    // the model under the same account key, dated today.
    for (int i = 0; i < 2; ++i) {
        PartnerValues v;
        QString sn;
        v.name = QStringLiteral("模型供货商%1").arg(i + 1);
        addPartner(PartnerSide::supplier(), v, &sn);
        m_suppliers << sn;
        m_model.addPartner(account(false, i), today);
        v.name = QStringLiteral("模型客户%1").arg(i + 1);
        addPartner(PartnerSide::customer(), v, &sn);
        m_customers << sn;
        m_model.addPartner(account(true, i), today);
    }
    // The first department by id is the counterparty of every kind that has no account.
    m_dept = getSqlValue(QStringLiteral("select de_sn from jxc_dept order by id limit 1"));
}

// Writes one document the way its window would: lines first, then a header through saveHeader, all
// in one transaction. A matching ModelDoc is built alongside. The commit is reached only when the
// books accept the save and the model does not refuse it; every other return leaves the
// transaction uncommitted.
QString Day::save(const Op& op, DayTally* tally) {
    const DocKindId kind = kindOf(op);
    const DocKind& k = docKind(kind);
    const QString d = QString::fromStdString(op.date);
    // A number for the document's own date, which saveHeader may still replace (see used).
    QString djh = getNewDjhForDate(k.headTable, QStringLiteral("gl_djh"), k.prefix, d);
    ModelDoc md;
    md.flag = k.glFlag;
    md.date = d;
    md.sign = k.ledgerSign;
    // Returns are booked negative whatever the kind's own sign of the stock (ct, st, xt, lt).
    if (kind == DocKindId::Cgth || kind == DocKindId::Sctk || kind == DocKindId::Xsth || kind == DocKindId::Bmth) md.sign = -1;
    md.rewritesOnSettle = k.settleRewritesHeader;
    DbTransaction tx;
    long long total = 0;
    double counted = 0, book = 0;
    for (const OpLine& l : op.lines) {
        const QString g = goodsSn(l.goods);
        // A stock-take line's qty is a change against the model's current stock, kept at zero or
        // above. With stock 2 and qty -3 the line counts 0 against a book quantity of 2.
        if (kind == DocKindId::Kcpd) {
            const long long b = m_model.stock(l.goods);
            const long long c = std::max(0LL, b + l.qty);
            execSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) values (:n,:g,:p,:k,'admin')"),
                    {{QStringLiteral("n"), djh}, {QStringLiteral("g"), g}, {QStringLiteral("p"), double(c)}, {QStringLiteral("k"), double(b)}});
            md.lines.push_back({l.goods, c, 0, b});
            counted += double(c);
            book += double(b);
            continue;
        }
        // Other kinds: the rounded line amount in cents is summed into the document total.
        const long long cents = lineCents(l);
        total += cents;
        // Column names come from the kind's description, so one insert serves every line table;
        // prices and amounts go in as money, not cents.
        QVariantMap v{{QStringLiteral("gl_djh"), djh}, {QStringLiteral("g_sn"), g}, {k.colPrice, money(l.price)},
                      {k.colQty, double(l.qty)}, {k.colAmount, money(cents)}, {QStringLiteral("a_name"), G.CurrentAdmin},
                      {QStringLiteral("t_ph"), QString()}};
        if (!k.lineFlagCol.isEmpty()) v.insert(k.lineFlagCol, k.lineFlag);
        // A rate of 80 is stored as 0.8. The converted amount goes into the column named from the
        // first three letters of the rate column plus zhje.
        if (!k.colRate.isEmpty()) {
            v.insert(k.colRate, l.rate / 100.0);
            v.insert(k.colRate.left(3) + QStringLiteral("zhje"), money(cents));
        }
        if (kind == DocKindId::Spxs) v.insert(QStringLiteral("t_zp"), l.gift ? QStringLiteral("(赠品)") : QString());
        QStringList cols, names;
        // Columns and :placeholders are taken from the same map iteration, so they stay in the
        // same order.
        for (auto it = v.begin(); it != v.end(); ++it) {
            cols << it.key();
            names << QLatin1Char(':') + it.key();
        }
        execSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(k.lineTable, cols.join(','), names.join(',')), v);
        // The model keeps whole quantities and amounts in millionths.
        md.lines.push_back({l.goods, l.qty, centsToMicros(cents)});
    }
    QVariantMap f;
    if (kind == DocKindId::Kcpd) {
        f = {{QStringLiteral("pd_sl"), counted}, {QStringLiteral("kc_sl"), book}, {QStringLiteral("pd_rq"), d},
             {QStringLiteral("pd_note"), QString()}};
    } else {
        // Optional header columns are written only when the head table has them, so a kind without
        // th_qk or u_sn is not sent unknown columns.
        const QStringList head = columnsOf(k.headTable);
        const bool hasAccount = supplierSide(kind) || customerSide(kind);
        // The discount counts only for kinds with a discount column. For example a total of 1000
        // and a discount of 50 leave 950 payable.
        const long long payable = total - (k.colDiscount.isEmpty() ? 0 : op.discount);
        // Kinds without an account are taken as fully paid.
        const long long paid = hasAccount ? op.paid : payable;
        f = {{k.partnerCol, hasAccount ? (customerSide(kind) ? m_customers.value(op.partner) : m_suppliers.value(op.partner)) : m_dept},
             {k.colDate, d}};
        for (const QString& c : {k.colNote, QStringLiteral("ck_sn"), QStringLiteral("u_sn")})
            if (!c.isEmpty() && head.contains(c)) f.insert(c, QString());
        for (const QString& c : {QStringLiteral("th_qk"), QStringLiteral("ls_th")})
            if (head.contains(c)) f.insert(c, 0);
        // amountSign flips payable and paid for the kind, while the discount is always stored
        // positive.
        f.insert(k.colPayable, k.amountSign * money(payable));
        if (!k.colPaid.isEmpty()) f.insert(k.colPaid, k.amountSign * money(paid));
        if (!k.colDiscount.isEmpty()) f.insert(k.colDiscount, money(op.discount));
        if (!k.colSettle.isEmpty()) f.insert(k.colSettle, op.settle);
        if (hasAccount) md.partner = account(customerSide(kind), op.partner);
        md.payable = centsToMicros(payable);
        md.paid = centsToMicros(paid);
        // Kinds without a settle column count as settled in the model.
        md.settle = k.colSettle.isEmpty() ? 1 : op.settle;
    }
    // Of all saves, only a stock-take has a refusal the model predicts.
    const bool predicted = kind == DocKindId::Kcpd && m_model.stockTakeSaveRefused(d);
    QString used;
    const DocResult r = saveHeader(kind, djh, f, int(op.lines.size()), &used);
    if (!used.isEmpty()) djh = used;
    // An unsettled sale or purchase whose payment differs from the payable gets an extra zero
    // line. Dividing the millionths by 10000 gives cents back for money.
    if (r.ok && (kind == DocKindId::Spxs || kind == DocKindId::Cgjh) && op.settle == 0 && md.paid != md.payable)
        addZeroLine(kind == DocKindId::Spxs ? QStringLiteral("xs") : QStringLiteral("cg"), djh, money(md.payable / 10000),
                    money(md.paid / 10000));
    // Four outcomes: refused and predicted counts in the tally and goes on; accepted though
    // predicted, or refused unpredicted, is a divergence; accepted and unpredicted commits.
    if (!r.ok || predicted) {
        if (!r.ok && predicted) {
            if (tally) ++tally->refusedPredicted;
            return {};
        }
        return r.ok ? QStringLiteral("the stock-take %1 dated %2 was saved; the model refuses it").arg(djh, d)
                    : QStringLiteral("%1 dated %2 refused at save: %3").arg(k.name, d, r.message);
    }
    tx.commit();
    // The save is mirrored into the model only after the commit, so both sides hold the same
    // documents.
    m_docs[op.id] = {djh, m_model.saveDoc(md)};
    return {};
}

// Audits or un-audits a saved document. The real outcome is checked against the model's
// prediction, and the model is updated only when the books accepted and the model agreed.
QString Day::auditOrUnaudit(const Op& op, bool audit, DayTally* tally) {
    auto it = m_docs.find(op.ref);
    // The generator tracks statuses without knowing which saves the books refused, so references
    // to unknown documents are skipped.
    if (it == m_docs.end()) return {};
    const Live live = it->second;
    const ModelDoc& md = m_model.doc(live.doc);
    // Skips an audit of an audited document or an un-audit of an unaudited one, since the model's
    // status is the one that counts here.
    if (md.status != (audit ? 0 : 1)) return {};
    const DocKindId kind = kindOf(op);
    const bool take = kind == DocKindId::Kcpd;
    // A stock-take is held by its own date guard, and its un-audit also by a later stock-take's rows.
    const bool predicted = take ? m_model.stockTakeAuditRefused(live.doc) || (!audit && m_model.unauditRefusedByStockTake(live.doc))
                                : (audit ? m_model.auditRefusedByStockTake(live.doc) : m_model.unauditRefusedByStockTake(live.doc));
    QString refusal;
    if (audit) {
        if (take) {
            refusal = auditStockTakes({live.djh});
        } else {
            AuditOptions o;
            // A non-negative auditPaid stands for the audit dialog. Its payment is signed like the
            // kind's amounts and handed over with the settle, balance and discount choices.
            if (op.auditPaid >= 0) {
                o.paid = docKind(kind).amountSign * money(op.auditPaid);
                o.settle = op.auditSettle;
                o.balanceAtAudit = op.balance;
                o.resetDiscount = op.resetDiscount;
            }
            const DocResult r = auditDocument(kind, live.djh, o);
            // A refusal without a message still counts as refused.
            if (!r.ok) refusal = r.message.isEmpty() ? QStringLiteral("refused") : r.message;
        }
    } else {
        if (take) {
            refusal = unauditStockTakes({live.djh});
        } else {
            const DocResult r = unauditDocument(kind, live.djh);
            if (!r.ok) refusal = r.message.isEmpty() ? QStringLiteral("refused") : r.message;
        }
    }
    const QString what = QStringLiteral("%1 of %2 %3").arg(audit ? QStringLiteral("audit") : QStringLiteral("un-audit"), docKind(kind).name, live.djh);
    if (!refusal.isEmpty()) {
        if (predicted) {
            if (tally) ++tally->refusedPredicted;
            return {};
        }
        // A shortage refusal on these kinds is not modelled, so it is tallied apart instead of
        // reported.
        if (audit && shortageGuard(kind)) {
            if (tally) ++tally->refusedOther;
            return {};
        }
        return what + QStringLiteral(" refused by the books: ") + refusal.simplified();
    }
    if (predicted) return what + QStringLiteral(" went through; the model refuses it (a stock-take guard)");
    if (audit) {
        // The pointers are passed only when the dialog was used; they point at locals that outlive
        // the call.
        const Micros paid = centsToMicros(op.auditPaid);
        const int settle = op.auditSettle;
        m_model.audit(live.doc, m_today.year(), op.auditPaid >= 0 ? &paid : nullptr, op.auditPaid >= 0 ? &settle : nullptr);
    } else {
        m_model.unaudit(live.doc);
    }
    return {};
}

QString Day::apply(const Op& op, DayTally* tally) {
    switch (op.type) {
    // Moves both the Day's date and the application's clock forward one day.
    case OpType::Tick:
        m_today = m_today.addDays(1);
        m_setDate(m_today);
        return {};
    case OpType::Save:
        return save(op, tally);
    case OpType::Audit:
        return auditOrUnaudit(op, true, tally);
    case OpType::Unaudit:
        return auditOrUnaudit(op, false, tally);
    case OpType::Delete: {
        auto it = m_docs.find(op.ref);
        // Only documents the model holds as unaudited are deleted. A deleted one leaves the map,
        // so later Ops on it are skipped.
        if (it == m_docs.end() || m_model.doc(it->second.doc).status != 0) return {};
        const DocResult r = deleteDocument(kindOf(op), it->second.djh);
        if (!r.ok) return QStringLiteral("delete of %1 refused: %2").arg(it->second.djh, r.message);
        m_model.remove(it->second.doc);
        m_docs.erase(it);
        return {};
    }
    case OpType::EntryAdd: {
        const AccountSide& side = op.customer ? AccountSide::customer() : AccountSide::supplier();
        EntryValues v;
        v.partner = (op.customer ? m_customers : m_suppliers).value(op.partner);
        v.date = QString::fromStdString(op.date);
        v.amount = money(op.amount);
        // op.payment chooses the side's payment form over its registration form; the amount goes
        // in as money, the model gets millionths.
        const qint64 id = addEntry(side, op.payment ? side.payment : side.registration, v);
        m_entries[op.id] = {id, m_model.addEntry(account(op.customer, op.partner), v.date, centsToMicros(op.amount), op.payment),
                            op.customer};
        return {};
    }
    case OpType::EntryModify:
    case OpType::EntryDelete: {
        auto it = m_entries.find(op.ref);
        if (it == m_entries.end()) return {};
        const LiveEntry e = it->second;
        const AccountSide& side = e.customer ? AccountSide::customer() : AccountSide::supplier();
        if (op.type == OpType::EntryDelete) {
            deleteEntry(side, e.id);
            m_model.deleteEntry(e.entry);
            m_entries.erase(it);
            return {};
        }
        EntryValues v;
        // The partner and the form of the entry are read back from the stored row, so a modify
        // keeps both and changes only date and amount.
        v.partner = getSqlValue(QStringLiteral("select k_ghskh from jxc_ysyfk where id=:id"), {{QStringLiteral("id"), e.id}});
        v.date = QString::fromStdString(op.date);
        v.amount = money(op.amount);
        const bool payment = getSqlValue(QStringLiteral("select k_djlx from jxc_ysyfk where id=:id"), {{QStringLiteral("id"), e.id}}) ==
                             side.payment.djlx;
        modifyEntry(side, payment ? side.payment : side.registration, e.id, v);
        m_model.modifyEntry(e.entry, v.date, centsToMicros(op.amount));
        return {};
    }
    case OpType::YearEnd: {
        // Runs at most once, and only once the date is past 2025.
        if (m_settled || m_today.year() <= kSettledYear) return {};
        settleYear(QString::number(kSettledYear));
        m_model.settleYear(kSettledYear);
        m_settled = true;
        // Entries folded into the opening row are gone (the opening row may even take a folded row's id);
        // the settlement's safety copies would pile up.
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = m_model.hasEntry(it->second.entry) ? std::next(it) : m_entries.erase(it);
        // Deletes every .bak file in the data directory after the settlement.
        const QDir data(F_DataModule->dataDir());
        for (const QString& f : data.entryList({QStringLiteral("*.bak")}, QDir::Files)) QFile::remove(data.filePath(f));
        // Documents the model marks with a negative status after settling are dropped, so later
        // Ops skip them.
        for (auto it = m_docs.begin(); it != m_docs.end();)
            it = m_model.doc(it->second.doc).status < 0 ? m_docs.erase(it) : std::next(it);
        return {};
    }
    }
    return {};
}

// Every running column of every ledger row, every goods row and every account against the model.
QString Day::compare() {
    DataQuery q(QStringLiteral("ADOConn"));
    for (int g = 0; g < kGoods; ++g) {
        const std::vector<ModelRow> rows = m_model.goodsRows(g);
        q.setSql(QStringLiteral("select gl_flag,gl_djh,gl_kdrq,gl_sl,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist "
                                "where g_sn=:g order by gl_kdrq,id"));
        q.setParams({{QStringLiteral("g"), goodsSn(g)}});
        q.open();
        size_t i = 0;
        for (q.first(); !q.eof(); q.next(), ++i) {
            const QString where = QStringLiteral("goods %1, ledger row %2 (%3 %4 dated %5)")
                                      .arg(goodsSn(g))
                                      .arg(i + 1)
                                      .arg(q.asString("gl_flag"), q.asString("gl_djh"), q.asString("gl_kdrq"));
            // The books have more rows than the model; 924 catches the reverse once the loop ends.
            if (i >= rows.size()) return where + QStringLiteral(": the model has no such row");
            const ModelRow& m = rows[i];
            if (q.asString("gl_flag") != m.flag || q.asString("gl_kdrq") != m.date)
                return where + QStringLiteral(": the model has %1 dated %2 there").arg(m.flag, m.date);
            const struct {
                const char* col;
                Micros model;
            } cols[] = {{"gl_sl", m.qty * 1000000},  {"gl_sqsl", m.sqsl * 1000000}, {"gl_sqje", m.sqje},
                        {"gl_kc", m.kc * 1000000},   {"gl_pjjj", m.pjjj},           {"gl_kczje", m.kczje}};
            for (const auto& c : cols) {
                const Micros books = micros(q.asFloat(QLatin1String(c.col)));
                if (std::llabs(books - c.model) > 1)
                    return where + QStringLiteral(": %1 books %2, model %3").arg(QLatin1String(c.col), shown(books), shown(c.model));
            }
        }
        if (i != rows.size()) return QStringLiteral("goods %1: the books have %2 ledger rows, the model %3").arg(goodsSn(g)).arg(i).arg(rows.size());
        q.close();
        q.setSql(QStringLiteral("select g_kc,g_pjjj,g_hyj from jxc_goods where g_sn=:g"));
        q.setParams({{QStringLiteral("g"), goodsSn(g)}});
        q.open();
        const ModelRow& last = rows.back();
        const struct {
            const char* col;
            Micros model;
        } goodsCols[] = {{"g_kc", last.kc * 1000000}, {"g_pjjj", last.pjjj}, {"g_hyj", last.kczje}};
        for (const auto& c : goodsCols) {
            const Micros books = micros(q.asFloat(QLatin1String(c.col)));
            if (std::llabs(books - c.model) > 1)
                return QStringLiteral("goods %1, goods row: %2 books %3, model %4").arg(goodsSn(g), QLatin1String(c.col), shown(books), shown(c.model));
        }
        q.close();
    }
    for (const bool customer : {false, true}) {
        const AccountSide& side = customer ? AccountSide::customer() : AccountSide::supplier();
        for (int p = 0; p < 2; ++p) {
            const QString acc = account(customer, p);
            const QString sn = (customer ? m_customers : m_suppliers).value(p);
            const std::vector<PartnerRow> rows = m_model.partnerRows(acc);
            // A row's change is opening amount plus payable minus paid, with missing columns taken
            // as zero.
            q.setSql(QStringLiteral("select gl_djh,k_rq,coalesce(k_qcje,0)+coalesce(k_yfje,0)-coalesce(k_sfje,0) as d,k_ljje "
                                    "from jxc_ysyfk where k_type=:t and k_ghskh=:p order by k_rq,id"));
            q.setParams({{QStringLiteral("t"), side.kType}, {QStringLiteral("p"), sn}});
            q.open();
            size_t i = 0;
            for (q.first(); !q.eof(); q.next(), ++i) {
                const QString where = QStringLiteral("account %1, row %2 (%3 dated %4)").arg(acc).arg(i + 1).arg(q.asString("gl_djh"), q.asString("k_rq"));
                if (i >= rows.size()) return where + QStringLiteral(": the model has no such row");
                if (q.asString("k_rq") != rows[i].date) return where + QStringLiteral(": the model's row is dated %1").arg(rows[i].date);
                const Micros d = micros(q.asFloat("d")), l = micros(q.asFloat("k_ljje"));
                if (std::llabs(d - rows[i].delta) > 1)
                    return where + QStringLiteral(": moves the balance by %1, model %2").arg(shown(d), shown(rows[i].delta));
                if (std::llabs(l - rows[i].running) > 1)
                    return where + QStringLiteral(": k_ljje books %1, model %2").arg(shown(l), shown(rows[i].running));
            }
            q.close();
            if (i != rows.size()) return QStringLiteral("account %1: the books have %2 rows, the model %3").arg(acc).arg(i).arg(rows.size());
            // The stored balance column of the partner's own row must match the model's closing
            // balance.
            const Micros b = micros(getSqlValue(QStringLiteral("select %1 from %2 where %3=:p").arg(side.balanceColumn(), side.partnerTable, side.snCol()),
                                                {{QStringLiteral("p"), sn}})
                                        .toDouble());
            if (std::llabs(b - m_model.balance(acc)) > 1)
                return QStringLiteral("account %1: %2 books %3, model %4").arg(acc, side.balanceColumn(), shown(b), shown(m_model.balance(acc)));
        }
    }
    const QList<BooksFault> faults = checkBooks();
    if (!faults.isEmpty()) return QStringLiteral("the books agree with the model, yet checkBooks reports: ") + faults.first().text();
    // The month-end balances of last month and this one made (or brought up to date) as a report makes
    // them: the next operation's writes must mark what they change, or the checker above finds it.
    const QDate month(m_today.year(), m_today.month(), 1);
    // An empty result from prepareOpeningMonth means the month-end balances could not be made.
    for (const QDate& d1 : {month, month.addMonths(1)})
        if (prepareOpeningMonth(d1.toString(QStringLiteral("yyyy-MM-dd"))).isEmpty())
            return QStringLiteral("the month-end balances before %1 could not be made").arg(d1.toString(Qt::ISODate));
    return {};
}

}  // namespace

// Draws the same steps for the same seed. It keeps its own idea of document statuses and entries,
// so that audits, un-audits, deletes and entry changes target things that should exist. The books
// may still refuse a save; apply skips Ops that point at such documents. r in 0..99 gives ticks
// 8%, year-ends 2%, saves 32%, audits 28%, un-audits 10%, deletes 4% and entry ops 16%. A draw
// with no document to act on is dropped by continue and does not count toward steps.
std::vector<Op> DayRunner::generate(unsigned seed, int steps) {
    QRandomGenerator rnd(seed);
    const auto pick = [&](int n) { return int(rnd.bounded(n)); };
    std::vector<Op> ops;
    struct Made {
        int id, kind, status;
    };
    std::vector<Made> docs;
    std::vector<std::pair<int, bool>> entries;  // id, customer
    QDate today = kStart;
    int nextId = 1;
    // Dates a document or entry between zero and three days back, so rows land before ones already
    // booked.
    const auto dated = [&] { return today.addDays(-pick(4)).toString(QStringLiteral("yyyy-MM-dd")).toStdString(); };
    const auto docWith = [&](int status) -> Made* {
        std::vector<Made*> c;
        for (Made& d : docs)
            if (d.status == status) c.push_back(&d);
        return c.empty() ? nullptr : c[size_t(pick(int(c.size())))];
    };
    while (int(ops.size()) < steps) {
        const int r = pick(100);
        Op op;
        if (r < 8) {
            op.type = OpType::Tick;
            today = today.addDays(1);
        } else if (r < 10) {
            op.type = OpType::YearEnd;
        } else if (r < 42) {
            op.type = OpType::Save;
            op.id = nextId++;
            // A stock-take one time in ten; otherwise one of the kinds 0 to 7.
            op.kind = pick(10) == 0 ? int(DocKindId::Kcpd) : pick(8);
            op.date = dated();
            const DocKindId k = DocKindId(op.kind);
            // Drawn for every save; kinds without an account ignore it.
            op.partner = pick(2);
            if (k == DocKindId::Kcpd) {
                // Stock-takes count one to three distinct goods, each changed by -3 to +3 against
                // the model's stock.
                std::vector<int> gs{0, 1, 2, 3, 4, 5};
                const int n = 1 + pick(3);
                for (int i = 0; i < n; ++i) {
                    const int at = pick(int(gs.size()));
                    op.lines.push_back({gs[size_t(at)], pick(7) - 3, 0});
                    gs.erase(gs.begin() + at);
                }
            } else if ((k == DocKindId::Spxs || k == DocKindId::Bmly) && pick(6) == 0) {  // a kit's components
                const int sets = 1 + pick(3);
                op.lines = {{0, 2 * sets, 1 + pick(3000)}, {1, sets, 1 + pick(3000)}};
            } else {
                const int n = 1 + pick(3);
                for (int i = 0; i < n; ++i) {
                    // Purchases and production intakes take 1 to 60 units, other kinds 1 to 20;
                    // prices run from 1 to 3000 cents.
                    OpLine l{pick(kGoods), 1 + pick(k == DocKindId::Cgjh || k == DocKindId::Scrk ? 60 : 20), 1 + pick(3000)};
                    // Round prices from 100 to 2000 cents, some with 5 cents on top, for example
                    // 705.
                    if (pick(5) == 0) l.price = 100 * (1 + pick(20)) + 5 * pick(2);  // round prices: ties in the average
                    // Sales lines get rates of 80, 85, 90 or 95 now and then.
                    if (k == DocKindId::Spxs && pick(5) == 0) l.rate = 80 + 5 * pick(4);
                    if (k == DocKindId::Spxs && pick(8) == 0) {
                        l.gift = true;
                        l.price = 0;
                    }
                    op.lines.push_back(l);
                }
            }
            long long total = 0;
            for (const OpLine& l : op.lines) total += lineCents(l);
            // A quarter of sales and purchases get a 5% discount: a total of 4798 gives 239.
            if ((k == DocKindId::Spxs || k == DocKindId::Cgjh) && pick(4) == 0) op.discount = int(total / 20);
            const long long payable = total - op.discount;
            const int how = pick(3);
            // Pays in full, pays nothing, or pays a random percentage: payable 950 at 37% gives
            // 351.
            op.paid = int(how == 0 ? payable : how == 1 ? 0 : payable * pick(100) / 100);
            op.settle = pick(2);
            docs.push_back({op.id, op.kind, 0});
        } else if (r < 70) {
            Made* d = docWith(0);
            if (!d) continue;
            op.type = OpType::Audit;
            op.ref = d->id;
            op.kind = d->kind;
            const DocKindId k = DocKindId(op.kind);
            // A third of sale and purchase audits go through the audit dialog; its payment is zero
            // one time in three.
            if ((k == DocKindId::Spxs || k == DocKindId::Cgjh) && pick(3) == 0) {  // the audit dialog
                op.auditPaid = pick(3) == 0 ? 0 : 1 + pick(5000);
                op.auditSettle = pick(2);
                op.resetDiscount = pick(2) == 0;
                op.balance = true;
            }
            d->status = 1;
        } else if (r < 80) {
            Made* d = docWith(1);
            if (!d) continue;
            op.type = OpType::Unaudit;
            op.ref = d->id;
            op.kind = d->kind;
            d->status = 0;
        } else if (r < 84) {
            Made* d = docWith(0);
            if (!d) continue;
            op.type = OpType::Delete;
            op.ref = d->id;
            op.kind = d->kind;
            // A status of -1 is never drawn again.
            d->status = -1;
        } else {
            const int how = pick(4);
            // Half the entry draws modify or delete an existing entry if there is one. A deleted
            // entry leaves the list; a modified one stays.
            if (how < 2 && !entries.empty()) {
                const size_t at = size_t(pick(int(entries.size())));
                op.ref = entries[at].first;
                op.type = how == 0 ? OpType::EntryModify : OpType::EntryDelete;
                op.date = dated();
                op.amount = 1 + pick(50000);
                if (how == 1) entries.erase(entries.begin() + long(at));
            } else {
                op.type = OpType::EntryAdd;
                op.id = nextId++;
                op.customer = pick(2) == 0;
                op.payment = pick(2) == 0;
                op.partner = pick(2);
                op.date = dated();
                op.amount = 1 + pick(50000);
                entries.push_back({op.id, op.customer});
            }
        }
        ops.push_back(op);
    }
    return ops;
}

// Replays the Ops from a fresh reset. The books are compared after every step that went through. A
// database error turns into a divergence at that step. step gets the index of the failing Op,
// counted from 0.
QString DayRunner::run(const std::vector<Op>& ops, int* step, DayTally* tally) {
    Day day(m_setDate);
    day.reset();
    for (size_t i = 0; i < ops.size(); ++i) {
        QString d;
        try {
            d = day.apply(ops[i], tally);
        } catch (const DbError& e) {
            d = QStringLiteral("database error at %1: %2").arg(QLatin1String(typeName(ops[i].type)), e.message());
        }
        if (d.isEmpty()) d = day.compare();
        // The failing step is counted too.
        if (tally) ++tally->operations;
        if (!d.isEmpty()) {
            if (step) *step = int(i);
            return d;
        }
    }
    return {};
}

// Cuts the sequence after the failing step, then tries dropping each step from the end backwards.
// A removal is kept whenever the shorter run still diverges in any way, and the result is again
// cut after its own failing step. Passes repeat until one removes nothing.
std::vector<Op> DayRunner::shrink(std::vector<Op> ops) {
    int step = 0;
    if (run(ops, &step).isEmpty()) return ops;
    ops.resize(size_t(step) + 1);
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = ops.size(); i-- > 0;) {
            std::vector<Op> fewer = ops;
            fewer.erase(fewer.begin() + long(i));
            if (!run(fewer, &step).isEmpty()) {
                fewer.resize(size_t(step) + 1);
                ops = fewer;
                changed = true;
                // The cut may have shortened ops below i, so the index is pulled back before the
                // loop's i-- moves on.
                if (i > ops.size()) i = ops.size();
            }
        }
    }
    return ops;
}

// Prints each Op as a designated-initialiser line, with only the fields that differ from zero or
// false. The result can be pasted back as a fixed sequence.
QString DayRunner::toCode(const std::vector<Op>& ops) {
    QStringList out;
    for (const Op& o : ops) {
        QStringList f{QStringLiteral(".type = OpType::%1").arg(QLatin1String(typeName(o.type)))};
        if (o.id) f << QStringLiteral(".id = %1").arg(o.id);
        if (o.ref) f << QStringLiteral(".ref = %1").arg(o.ref);
        // kind is printed only for Ops on documents, since the others leave it unused.
        if (o.type == OpType::Save || o.type == OpType::Audit || o.type == OpType::Unaudit || o.type == OpType::Delete)
            f << QStringLiteral(".kind = int(DocKindId::%1)").arg(QLatin1String(kindName(o.kind)));
        if (!o.date.empty()) f << QStringLiteral(".date = \"%1\"").arg(QString::fromStdString(o.date));
        if (o.partner) f << QStringLiteral(".partner = %1").arg(o.partner);
        if (!o.lines.empty()) {
            QStringList ls;
            for (const OpLine& l : o.lines)
                ls << QStringLiteral("{%1, %2, %3, %4, %5}").arg(l.goods).arg(l.qty).arg(l.price).arg(l.rate).arg(l.gift ? QStringLiteral("true") : QStringLiteral("false"));
            f << QStringLiteral(".lines = {%1}").arg(ls.join(QStringLiteral(", ")));
        }
        if (o.discount) f << QStringLiteral(".discount = %1").arg(o.discount);
        // paid and settle are printed for every save, zeros included.
        if (o.type == OpType::Save) f << QStringLiteral(".paid = %1").arg(o.paid) << QStringLiteral(".settle = %1").arg(o.settle);
        if (o.auditPaid >= 0)
            f << QStringLiteral(".auditPaid = %1").arg(o.auditPaid) << QStringLiteral(".auditSettle = %1").arg(o.auditSettle);
        if (o.resetDiscount) f << QStringLiteral(".resetDiscount = true");
        if (o.balance) f << QStringLiteral(".balance = true");
        if (o.customer) f << QStringLiteral(".customer = true");
        if (o.payment) f << QStringLiteral(".payment = true");
        if (o.amount) f << QStringLiteral(".amount = %1").arg(o.amount);
        out << QStringLiteral("    {%1},").arg(f.join(QStringLiteral(", ")));
    }
    return QStringLiteral("{\n%1\n}").arg(out.join(QLatin1Char('\n')));
}

void DayRunner::runSeed(unsigned seed, int steps, DayTally& tally) {
    const std::vector<Op> ops = generate(seed, steps);
    int step = 0;
    ++tally.sequences;
    const QString d = run(ops, &step, &tally);
    if (d.isEmpty()) return;
    // One of a kind already shrunk is only listed: shrinking costs a run per step tried.
    const QString kind = QString(d).replace(QRegularExpression(QStringLiteral("[A-Z]{2}[0-9]{14}|-?[0-9][0-9.]*")), QStringLiteral("#"));
    if (tally.kinds.contains(kind)) {
        tally.divergences << QStringLiteral("seed %1, step %2: %3 (shrunk before)").arg(seed).arg(step + 1).arg(d);
        return;
    }
    tally.kinds << kind;
    // Shrinking reruns the whole sequence once per removal tried, so it is spent only on a new
    // kind.
    const std::vector<Op> shortest = shrink(ops);
    int shortStep = 0;
    // Runs the shortest sequence again to report the divergence it ends with, which may differ
    // from the first one.
    const QString shortD = run(shortest, &shortStep);
    tally.divergences << QStringLiteral("seed %1, step %2: %3\nshortest (%4 steps, diverges at its last: %5):\n%6")
                             .arg(seed)
                             .arg(step + 1)
                             .arg(d)
                             .arg(shortest.size())
                             .arg(shortD, toCode(shortest));
}
