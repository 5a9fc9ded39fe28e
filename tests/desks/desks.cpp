/*
 * Runs several workstation processes against one shared set of books and checks the result.
 * openDesk connects a process, and prepareDeskBooks fills in the goods and partners. After that,
 * each call to DeskWorker::step does one random save, audit, un-audit, delete or account entry,
 * and prints a tagged line before and after it, flushed at once. The parent passes that text to
 * readDeskOutput, which tallies outcomes per document key. judgeDeskBooks then compares those
 * tallies with what the database holds. serveDesk instead runs single timed operations read from
 * standard input, so that several processes can act on the same document at the same moment.
 */
#include "desks/desks.h"

#include "accounts/accounts.h"
#include "books/balances.h"
#include "books/bookscheck.h"
#include "books/docwork.h"
#include "books/stocktake.h"
#include "core/appglobals.h"
#include "core/dberror.h"
#include "core/dialect.h"
#include "core/helpers.h"
#include "core/serverdb.h"
#include "core/worklocks.h"
#include "mainwindow/startup.h"
#include "masterdata/goodsops.h"
#include "masterdata/partner.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

// The desk index used everywhere (0 to 3) is a position in this array, so the order here fixes
// which kind each index means.
const DocKindId kDeskKinds[] = {DocKindId::Cgjh, DocKindId::Spxs, DocKindId::Bmly, DocKindId::Kcpd};

// Runs a query on the connection named "ADOConn" and returns the first column of every row as
// text, in the order the query gives. An empty result gives an empty list.
QStringList column(const QString& sql, const QVariantMap& params = {}) {
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(sql);
    q.setParams(params);
    q.open();
    QStringList out;
    for (int i = 0; i < q.recordCount(); ++i) out << q.valueAt(i, 0).toString();
    return out;
}

// Key shared by the log tags and the judging, e.g. desk index 1 and number N give "1:N".
QString docKey(int which, const QString& djh) { return QStringLiteral("%1:%2").arg(which).arg(djh); }

// Each line is flushed at once so that the parent still reads it when it kills this process with
// SIGKILL right afterwards. Anything left buffered would be lost and would make finished
// operations look cut.
void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Five space-separated fields after "W", with the longest wait at one decimal. lastDeskStats reads
// them back in this order.
void emitStats() {
    const WorkStats& s = workStats();
    say(QStringLiteral("W %1 %2 %3 %4 %5")
             .arg(s.operations).arg(s.waits).arg(s.retries).arg(s.refusals).arg(s.longestWaitMs, 0, 'f', 1)
             .toUtf8());
}

// The list is read again on every call. value() gives an empty string for an index past the end,
// e.g. when fewer than kDeskPartners rows exist.
QString suppliers(int i) { return column(QStringLiteral("select ghs_sn from jxc_ghsxx order by ghs_sn")).value(i); }
QString customers(int i) { return column(QStringLiteral("select kh_sn from jxc_khxx order by kh_sn")).value(i); }

}  // namespace

// Zero-pads to three digits, e.g. 7 gives "W007", which matches the codes prepareDeskBooks
// creates.
QString deskGoods(int i) { return QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0')); }

// which must be 0 to 3, matching kDeskKinds.
const DocKind& deskKind(int which) { return docKind(kDeskKinds[which]); }

// Clears and refills the process-wide settings before connecting, so each desk acts as its own
// operator with its own program folder. The caller holds the returned module for as long as the
// desk works, as runDesk and main do.
std::unique_ptr<TF_DataModule> openDesk(const QString& home, const QString& url, const QString& operatorName) {
    G.reset();
    G.programDir = home;
    auto dm = std::make_unique<TF_DataModule>(home);
    ensureDataFiles(home);
    connectServerDb(ServerTarget::fromUrl(url));
    G.CurrentAdmin = operatorName;
    G.CurrentRoleSn = QStringLiteral("100001");
    G.CurrentZtDbName = url;
    G.LoggedIn = QStringLiteral("1");
    if (tableExists(QStringLiteral("jxc_xtcs"))) loadSystemParams();  // not yet for the set being made
    return dm;
}

void prepareDeskBooks() {
    // The system parameters are reloaded at the end so that this update takes effect on the open
    // connection.
    execSql(QStringLiteral("update jxc_xtcs set cs_xsjgts='0'"));
    // Goods i get 1000 in stock at price 5+i, with stock value hyj = kc × pjjj. For example, i=3
    // gives price 8 and value 8000.
    for (int i = 1; i <= kDeskGoods; ++i) {
        GoodsRecord r;
        r.sn = deskGoods(i);
        r.name = QStringLiteral("共用商品%1").arg(i);
        r.gcCid = QStringLiteral("2");
        r.gcSn = QStringLiteral("1000");
        r.dwName = QStringLiteral("个");
        r.kc = 1000;
        r.pjjj = r.jj = 5 + i;
        r.hyj = r.kc * r.pjjj;
        addGoods(r);
    }
    // Creates kDeskPartners suppliers and as many customers, numbered from 1. The same values
    // object is reused with only the name changed.
    for (int i = 1; i <= kDeskPartners; ++i) {
        PartnerValues v;
        v.name = QStringLiteral("供货商%1").arg(i);
        addPartner(PartnerSide::supplier(), v);
        v.name = QStringLiteral("客户%1").arg(i);
        addPartner(PartnerSide::customer(), v);
    }
    loadSystemParams();
}

// Inserts the lines before the header, then saveHeader books the header with the line count. On
// refusal the lines already inserted are removed, so a refused save leaves no stray lines.
QString saveDeskDocument(int which, const QString& number, const QStringList& goods, double qty, double price,
                         const QString& partner, const QString& d, QString* refusal) {
    // Each line's amount is rounded on its own and the total is rounded again. For example, qty 3
    // at 7.25 gives 21.75 per line, so two goods give a total of 43.5.
    const DocKindId kind = kDeskKinds[which];
    const DocKind& k = docKind(kind);
    // The lines go in one by one as the operator adds them, each on its own.
    double total = 0, book = 0;
    for (const QString& g : goods) {
        const double amount = roundStored(qty * price);
        total += amount;
        const QVariantMap p{{QStringLiteral("n"), number}, {QStringLiteral("g"), g},         {QStringLiteral("dj"), price},
                            {QStringLiteral("sl"), qty},   {QStringLiteral("zje"), amount}, {QStringLiteral("f"), k.lineFlag},
                            {QStringLiteral("a"), G.CurrentAdmin}};
        // A stock-take line records the stock the books hold at this moment. The sum of those
        // stocks becomes the header's book quantity.
        if (kind == DocKindId::Kcpd) {
            const double kc = getSqlValue(QStringLiteral("select g_kc from jxc_goods where g_sn=:g"), {{QStringLiteral("g"), g}}).toDouble();
            book += kc;
            execSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) values (:n,:g,:sl,:k,:a)"),
                    {{QStringLiteral("n"), number}, {QStringLiteral("g"), g}, {QStringLiteral("sl"), qty},
                     {QStringLiteral("k"), kc}, {QStringLiteral("a"), G.CurrentAdmin}});
        } else if (kind == DocKindId::Spxs) {
            // The same amount parameter fills both amount columns. The other columns not taken
            // from the parameters get fixed values.
            execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,t_zp)"
                                   " values (:n,:dj,:sl,:zje,:g,:a,1,:zje,'','')"),
                    p);
        } else if (kind == DocKindId::Cgjh) {
            execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) values (:n,:dj,:sl,:zje,:g,:a,'')"), p);
        } else {
            // The remaining kind, the requisition, has its table and column names taken from its
            // DocKind description.
            execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2,%3,%4,%5,a_name,t_ph) values (:n,:g,:dj,:sl,:zje,:f,:a,'')")
                        .arg(k.lineTable, k.colPrice, k.colQty, k.colAmount, k.lineFlagCol),
                    p);
        }
    }
    total = roundStored(total);
    QVariantMap f;
    if (kind == DocKindId::Kcpd) {
        // The stock-take header's counted quantity is qty times the number of goods, e.g. 4 each
        // over 3 goods gives 12.
        f = {{QStringLiteral("pd_sl"), qty * goods.size()}, {QStringLiteral("kc_sl"), book}, {QStringLiteral("pd_rq"), d},
             {QStringLiteral("pd_note"), QString()}};
    } else if (kind == DocKindId::Bmly) {
        // The amount is multiplied by the kind's amountSign. The paid column is filled only when
        // the kind names one.
        f = {{QStringLiteral("de_sn"), QStringLiteral("100001")}, {QStringLiteral("ck_sn"), QString()},
             {QStringLiteral("u_sn"), QString()}, {k.colDate, d}, {k.colNote, QString()}, {k.colPayable, k.amountSign * total}};
        if (!k.colPaid.isEmpty()) f[k.colPaid] = k.amountSign * total;
    } else if (kind == DocKindId::Spxs) {
        f = {{QStringLiteral("kh_sn"), partner}, {QStringLiteral("ls_xsrq"), d}, {QStringLiteral("ls_yfje"), total},
             {QStringLiteral("ls_sfje"), total}, {QStringLiteral("ls_note"), QString()}, {QStringLiteral("ls_yhje"), 0.0},
             {QStringLiteral("ls_jsfs"), 1}, {QStringLiteral("u_sn"), QString()}};
    } else {
        f = {{QStringLiteral("ghs_sn"), partner}, {QStringLiteral("j_jhrq"), d}, {QStringLiteral("j_yfje"), total},
             {QStringLiteral("j_sfje"), total}, {QStringLiteral("j_note"), QString()}, {QStringLiteral("j_yhje"), 0.0},
             {QStringLiteral("j_jsfs"), 1}, {QStringLiteral("u_sn"), QString()}, {QStringLiteral("ck_sn"), QString()}};
    }
    // saveHeader may store the document under a number other than the one asked for, and writes it
    // into saved. The caller receives the number actually used.
    QString saved = number;
    const DocResult r = saveHeader(kind, number, f, int(goods.size()), &saved);
    if (!r.ok) {
        if (refusal) *refusal = r.message;
        deleteUnsavedLines(kind, number, G.CurrentAdmin);
        return {};
    }
    return saved;
}

DeskWorker::DeskWorker(quint32 seed) : m_rnd(seed) {}

// One of 60 consecutive days from a fixed start, so documents on several desks share dates and
// date-based numbering.
QString DeskWorker::date() { return QDate(2026, 1, 1).addDays(pick(60)).toString(QStringLiteral("yyyy-MM-dd")); }

void DeskWorker::save(int which) {
    const DocKind& k = deskKind(which);
    const QString d = date();
    // The number is drawn before the save. Other desks may draw the same number meanwhile, which
    // is why the final number can differ from this one.
    const QString number = getNewDjhForDate(k.headTable, QStringLiteral("gl_djh"), k.prefix, d);
    QStringList goods;
    // Draws 1 to 4 goods from the 20 and drops repeats, so a document has 1 to 4 distinct lines.
    const int n = 1 + pick(4);
    for (int i = 0; i < n; ++i) {
        const QString g = deskGoods(1 + pick(kDeskGoods));
        if (!goods.contains(g)) goods << g;
    }
    // Index 0 (receipt) takes a supplier; the others take a customer.
    const QString partner = which == 0 ? suppliers(pick(kDeskPartners)) : customers(pick(kDeskPartners));
    // "B" goes out before any write, so a kill during the save leaves this key in flight. The "S"
    // line carries the number actually saved.
    say("B " + docKey(which, number).toUtf8());
    QString refusal;
    // Quantity is 1 to 9, and price lies between 1 and 30 rounded to two places.
    const QString saved = saveDeskDocument(which, number, goods, 1 + pick(9), roundHalfAway(1 + m_rnd.generateDouble() * 29, 2),
                                           partner, d, &refusal);
    if (saved.isEmpty()) say("R " + refusal.toUtf8());
    else say("S " + docKey(which, saved).toUtf8());
}

// Of pick(20): 0–5 saves (6 in 20), 6–14 act on an existing document (9 in 20) and 15–19 work on
// account entries (5 in 20).
void DeskWorker::step() {
    try {
        const int what = pick(20);
        // pick(3) gives 0 to 2, so this worker never touches stock-takes. Only serveDesk reaches
        // index 3.
        const int which = pick(3);
        const DocKind& k = deskKind(which);
        if (what < 6) {
            save(which);
        } else if (what < 15) {
            // audit (4 in 9), un-audit (3 in 9) or delete (2 in 9) of any desk's document
            const int act = what < 10 ? 0 : (what < 13 ? 1 : 2);
            // Audit and delete look for documents with status 0, un-audit for status 1. The prefix
            // limits the list to this kind's numbers.
            const QStringList list = column(QStringLiteral("select gl_djh from %1 where %2=:s and gl_djh like :p order by gl_djh")
                                                .arg(k.headTable, k.colStatus),
                                            {{QStringLiteral("s"), act == 1 ? 1 : 0}, {QStringLiteral("p"), k.prefix + QLatin1Char('%')}});
            // With nothing to act on, the step ends without output except the stats line.
            if (list.isEmpty()) return;
            const QString djh = list[pick(int(list.size()))];
            say("B " + docKey(which, djh).toUtf8());
            const DocResult r = act == 0 ? auditDocument(k.id, djh) : act == 1 ? unauditDocument(k.id, djh) : deleteDocument(k.id, djh);
            if (!r.ok) say("R " + r.message.toUtf8());
            else say(QByteArray(act == 0 ? "A " : act == 1 ? "U " : "D ") + docKey(which, djh).toUtf8());
        } else {
            // Customer or supplier side and registration or payment, each with even odds. The
            // amount is 1 to 500 rounded to two places.
            const bool customer = pick(2) == 0;
            const AccountSide& side = customer ? AccountSide::customer() : AccountSide::supplier();
            const EntryKind& entry = pick(2) == 0 ? side.registration : side.payment;
            EntryValues v;
            v.partner = customer ? customers(pick(kDeskPartners)) : suppliers(pick(kDeskPartners));
            v.date = date();
            v.amount = roundHalfAway(1 + m_rnd.generateDouble() * 499, 2);
            const QStringList rows = column(QStringLiteral("select id from jxc_ysyfk where k_type=:t and k_djlx=:l"),
                                            {{QStringLiteral("t"), side.kType}, {QStringLiteral("l"), entry.djlx}});
            // how 0 changes and 1 deletes a random existing entry of that side and type. 2 and 3,
            // or an empty list, add a new entry.
            const int how = pick(4);
            if (how < 2 && !rows.isEmpty()) {
                const qint64 id = rows[pick(int(rows.size()))].toLongLong();
                // The key "e:new" for an add cannot match any id, so only changes and deletes of a
                // known entry can be marked in flight by id.
                say("B e:" + QByteArray::number(id));
                if (how == 0) {
                    modifyEntry(side, entry, id, v);
                    say("M " + QByteArray::number(id));
                } else {
                    deleteEntry(side, id);
                    say("E- " + QByteArray::number(id));
                }
            } else {
                // A new entry takes a fresh number under its type.
                v.number = getNewDjh(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), entry.djlx);
                say("B e:new");
                const qint64 id = addEntry(side, entry, v);
                say("E+ " + QByteArray::number(id));
            }
        }
    } catch (const DbError& e) {
        // The refusals a desk may meet when another got there first (an entry changed or deleted that
        // another desk deleted meanwhile): anything else is a fault.
        if (e.message() == kBusyMessage || e.message() == QStringLiteral("该记录已不存在！")) say("R " + e.message().toUtf8());
        else say("X " + e.message().simplified().toUtf8());
    }
    // The stats line follows every step, including refused ones, errors and steps that found
    // nothing to do.
    emitStats();
}

// "B" remembers the operation begun. The next non-"W" line is its outcome and clears it, even when
// its tag matches none below (such as "M"), yet still counts as an operation.
void readDeskOutput(const QByteArray& out, DeskLog& log, bool killed) {
    QString begun;
    for (const QByteArray& raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty()) continue;
        const QString tag = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (tag == QLatin1String("B")) {
            begun = rest;
            continue;
        }
        if (tag == QLatin1String("W")) continue;
        ++log.operations;
        if (tag == QLatin1String("S")) ++log.saved[rest];
        else if (tag == QLatin1String("A")) ++log.audited[rest];
        else if (tag == QLatin1String("U")) ++log.unaudited[rest];
        else if (tag == QLatin1String("D")) ++log.deleted[rest];
        else if (tag == QLatin1String("E+")) log.entriesAdded << rest.toLongLong();
        else if (tag == QLatin1String("E-")) log.entriesDeleted << rest.toLongLong();
        else if (tag == QLatin1String("R")) ++log.refusals;
        else if (tag == QLatin1String("X")) log.errors << rest;
        begun.clear();
    }
    // Only for a killed desk does an open "B" count as cut. For example, "B 0:N" followed only by
    // a "W" line puts "0:N" in inFlight.
    if (killed && !begun.isEmpty()) log.inFlight << begun;
}

// Takes the fields after the last "\nW ", e.g. "W 12 3 0 1 45.5" gives [12,3,0,1,45.5]. An empty
// list means no stats line was found.
QList<double> lastDeskStats(const QByteArray& out) {
    const int at = out.lastIndexOf("\nW ");
    if (at < 0) return {};
    const int end = out.indexOf('\n', at + 1);
    QList<double> v;
    // A final line with no newline, as a kill can leave it, is read to the end of the output.
    for (const QByteArray& f : out.mid(at + 3, end < 0 ? -1 : end - at - 3).split(' ')) v << f.toDouble();
    return v;
}

QStringList judgeDeskBooks(const DeskLog& log) {
    QStringList faults;
    // The books checker's own findings come first, each marked with its source.
    for (const BooksFault& f : checkBooks()) faults << QStringLiteral("checker: ") + f.text();
    // Every document a desk was told of: there as the count of reported operations says.
    QSet<QString> keys;
    for (const auto* m : {&log.saved, &log.audited, &log.unaudited, &log.deleted})
        for (auto it = m->begin(); it != m->end(); ++it) keys << it.key();
    const bool newEntryCut = log.inFlight.contains(QStringLiteral("e:new"));
    for (const QString& key : std::as_const(keys)) {
        const int which = key.section(QLatin1Char(':'), 0, 0).toInt();
        const QString djh = key.section(QLatin1Char(':'), 1);
        const DocHeader h = readHeader(deskKind(which).id, djh);
        // Saves minus deletes must be 0 or 1, and audits minus un-audits likewise. For example,
        // saved once and deleted once gives 0, so the header must be gone.
        const int present = log.saved.value(key) - log.deleted.value(key);
        const int audited = log.audited.value(key) - log.unaudited.value(key);
        // An operation a kill cut may have committed unreported: such a document's counts prove nothing.
        if (log.inFlight.contains(key)) continue;
        if (present < 0 || present > 1 || audited < 0 || audited > 1)
            faults << QStringLiteral("%1: reported saved %2, audited %3, un-audited %4, deleted %5 times")
                          .arg(djh).arg(log.saved.value(key)).arg(log.audited.value(key)).arg(log.unaudited.value(key)).arg(log.deleted.value(key));
        // A document present in the books must also hold the status the counts give.
        if (h.exists() != (present == 1))
            faults << QStringLiteral("%1: reported %2, the books %3").arg(djh, present ? QStringLiteral("saved") : QStringLiteral("deleted"),
                                                                        h.exists() ? QStringLiteral("hold it") : QStringLiteral("do not"));
        else if (h.exists() && h.status != audited)
            faults << QStringLiteral("%1: reported status %2, the books hold %3").arg(djh).arg(audited).arg(h.status);
    }
    // An added entry is checked only if no desk reported deleting it and no operation on its id
    // was cut.
    for (qint64 id : log.entriesAdded) {
        if (log.entriesDeleted.contains(id) || log.inFlight.contains(QStringLiteral("e:%1").arg(id))) continue;
        if (getSqlValue(QStringLiteral("select id from jxc_ysyfk where id=:id"), {{QStringLiteral("id"), id}}).isEmpty())
            faults << QStringLiteral("entry %1: reported added, not in the books").arg(id);
    }
    Q_UNUSED(newEntryCut);
    // A document booked once: as many stock ledger rows as lines, at most one partner ledger row.
    for (int which = 0; which < 4; ++which) {
        const DocKind& k = deskKind(which);
        // For each audited document of the kind, compares its rows in jxc_goodslist with its line
        // rows.
        for (const QString& djh : column(QStringLiteral("select c.gl_djh from %1 c where c.%2=1 and c.gl_djh like :p and "
                                                        "(select count(*) from jxc_goodslist l where l.gl_djh=c.gl_djh)<>"
                                                        "(select count(*) from %3 b where b.gl_djh=c.gl_djh)")
                                             .arg(k.headTable, k.colStatus, k.lineTable),
                                         {{QStringLiteral("p"), k.prefix + QLatin1Char('%')}}))
            faults << QStringLiteral("%1: audited, its ledger rows are not one per line").arg(djh);
        // Groups rows in jxc_goodslist by document, goods and quantity. It reports a document
        // where a group outnumbers that goods' lines.
        for (const QString& djh : column(QStringLiteral("select gl_djh from jxc_goodslist where gl_djh like :p group by gl_djh,g_sn,gl_sl "
                                                        "having count(*)>(select count(*) from %1 b where b.gl_djh=jxc_goodslist.gl_djh "
                                                        "and b.g_sn=jxc_goodslist.g_sn)")
                                             .arg(k.lineTable),
                                         {{QStringLiteral("p"), k.prefix + QLatin1Char('%')}}))
            faults << QStringLiteral("%1: booked twice").arg(djh);
    }
    // Within these four types, a number may have only one row in jxc_ysyfk.
    for (const QString& djh : column(QStringLiteral("select gl_djh from jxc_ysyfk where k_djlx in ('CJ','XS','CT','XT') "
                                                    "group by gl_djh having count(*)>1")))
        faults << QStringLiteral("%1: two partner ledger rows").arg(djh);
    // One document per number, one entry per number.
    for (const QString& djh : column(QStringLiteral("select gl_djh from (select gl_djh from jxc_jhd union all select gl_djh from jxc_lsxsd "
                                                    "union all select gl_djh from jxc_bmlyd union all select gl_djh from jxc_kcpd) x "
                                                    "group by gl_djh having count(*)>1")))
        faults << QStringLiteral("%1: two documents under one number").arg(djh);
    // Other entry types whose number is not a receipt or sale number must not share a number.
    for (const QString& djh : column(QStringLiteral("select gl_djh from jxc_ysyfk where gl_djh<>'' and k_djlx not in ('CJ','XS','CT','XT') "
                                                    "and gl_djh not in (select gl_djh from jxc_jhd union all select gl_djh from jxc_lsxsd) "
                                                    "group by gl_djh having count(*)>1")))
        faults << QStringLiteral("%1: two account entries under one number").arg(djh);
    // Every "X" line any desk printed counts as a fault.
    for (const QString& e : log.errors) faults << QStringLiteral("a desk saw: ") + e;
    return faults;
}

// Prints "ready" once, then serves one line at a time until standard input ends (return 0). It
// returns 1 if standard input cannot be opened.
int serveDesk() {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return 1;
    say("ready");
    for (;;) {
        const QByteArray raw = in.readLine();
        if (raw.isEmpty()) return 0;
        // Fields: wall-clock milliseconds, operation, desk index and document number, then goods,
        // quantity and date for a save.
        const QStringList a = QString::fromUtf8(raw).trimmed().split(QLatin1Char(' '));
        const qint64 at = a.value(0).toLongLong();
        const QString op = a.value(1);
        const int which = a.value(2).toInt();
        const QString djh = a.value(3);
        // Sleeping until the given moment lets the parent line up several processes on the same
        // document at once.
        const qint64 wait = at - QDateTime::currentMSecsSinceEpoch();
        if (wait > 0) QThread::msleep(quint64(wait));
        try {
            const DocKindId kind = kDeskKinds[which];
            DocResult r;
            QString saved;
            if (op == QLatin1String("audit")) {
                // Stock-takes are audited through auditStockTakes, where any message means
                // refusal.
                if (kind == DocKindId::Kcpd) {
                    const QString m = auditStockTakes({djh});
                    r = m.isEmpty() ? DocResult{} : DocResult::refused(m.trimmed());
                } else {
                    r = auditDocument(kind, djh);
                }
            } else if (op == QLatin1String("unaudit")) {
                r = unauditDocument(kind, djh);
            } else if (op == QLatin1String("delete")) {
                r = deleteDocument(kind, djh);
            } else if (op == QLatin1String("save")) {
                QString refusal;
                // A one-line document at price 10 with the first supplier or customer.
                saved = saveDeskDocument(which, djh, {a.value(4)}, a.value(5).toDouble(), 10,
                                         which == 0 ? suppliers(0) : customers(0), a.value(6), &refusal);
                if (saved.isEmpty()) r = DocResult::refused(refusal);
            }
            // Only a save fills saved, so other successes print a bare "ok". An op name that
            // matches none leaves r at its default and also prints "ok".
            if (r.ok) say(("ok " + saved).trimmed().toUtf8());
            else say("refused " + r.message.simplified().toUtf8());
        } catch (const DbError& e) {
            say("error " + e.message().simplified().toUtf8());
        }
    }
}
