/*
 * Runs the kill test's child steps and judges the books after each kill. A KillWorker, seeded and
 * then prepared with the partner codes, does one random step at a time: it saves, audits,
 * un-audits or deletes a document of four kinds, changes an account entry, or now and then settles
 * the year on a copy. Before writing, each step calls begin with the keys it may touch, and after
 * the work commits it calls done with the facts those keys now hold. printBegin and printFacts
 * turn these calls into "B", "F" and "op" lines on stdout, and readChildLog folds those lines into
 * a ChildLog in the driver. judgeBooks then reopens the books and runs the integrity check, the
 * books checker and checkFacts, which compares each settled fact with what factValue reads back.
 */
#include "kill/killwork.h"

#include "accounts/accounts.h"
#include "books/balances.h"
#include "books/docengine.h"
#include "books/stocktake.h"
#include "accountsets/dbfiles.h"
#include "books/bookscheck.h"
#include "maintenance/maintops.h"
#include "core/appglobals.h"
#include "core/dberror.h"
#include "core/helpers.h"
#include "mainwindow/startup.h"
#include "masterdata/goodsops.h"
#include "masterdata/partner.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>

namespace {

// Goods K001 to K008 are made by generateKillBooks, and each document line picks one of them at
// random.
const int kGoods = 8;
// step and saveDocument index this list; the insert code gives Cgjh and Spxs their own line
// tables, writes Bmly through its DocKind column names and handles Kcpd apart.
const DocKindId kKinds[] = {DocKindId::Cgjh, DocKindId::Spxs, DocKindId::Bmly, DocKindId::Kcpd};

// The number is zero-padded to three digits: goodsSn(7) gives "K007".
QString goodsSn(int i) { return QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')); }

// The first column (named "c") of every row.
QStringList codes(const QString& sql, const QVariantMap& params = {}) {
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(sql);
    q.setParams(params);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.asString(QStringLiteral("c"));
    return out;
}

// The documents of a kind with the given status; the kinds sharing a table are told apart by prefix.
QStringList documents(const DocKind& k, int status) {
    // The pattern is the kind's prefix plus '%', so only this kind's numbers come back from a
    // table that other kinds share.
    return codes(QStringLiteral("select gl_djh as c from %1 where %2=:s and gl_djh like :p order by gl_djh")
                     .arg(k.headTable, k.colStatus),
                 {{QStringLiteral("s"), status}, {QStringLiteral("p"), k.prefix + QLatin1Char('%')}});
}

// Keys have the form "doc:<kind as int>:<number>" and "entry:<id>", and factValue splits them back
// on ':'.
QString docKey(DocKindId kind, const QString& djh) { return QStringLiteral("doc:%1:%2").arg(int(kind)).arg(djh); }
QString entryKey(qint64 id) { return QStringLiteral("entry:%1").arg(id); }

// A missing document reads "-", the same fact step reports after a delete, so a deleted document
// keeps checking as gone.
QString docFact(DocKindId kind, const QString& djh) {
    const DocHeader h = readHeader(kind, djh);
    return h.exists() ? QString::number(h.status) : QStringLiteral("-");
}

QString entryFact(qint64 id) {
    // Joins the date and the payable plus paid amount rounded to 2 places, and a null amount
    // counts as 0: payable 100 with a null paid amount sums to 100.
    const QString v = getSqlValue(QStringLiteral("select k_rq || '|' || round(coalesce(k_yfje,0)+coalesce(k_sfje,0),2)"
                                                 " from jxc_ysyfk where id=:id"),
                                  {{QStringLiteral("id"), id}});
    return v.isEmpty() ? QStringLiteral("-") : v;
}

}  // namespace

// Each call resets the globals and logs in as admin. runChild, generateKillBooks and judgeBooks
// each hold the returned module for as long as they use the books.
std::unique_ptr<TF_DataModule> openKillBooks(const QString& home) {
    G.reset();
    G.programDir = home;
    auto dm = std::make_unique<TF_DataModule>(home);
    ensureDataFiles(home);
    connectDb(QStringLiteral("jxc.mdb"));
    G.CurrentAdmin = QStringLiteral("admin");
    G.CurrentRoleSn = QStringLiteral("100001");
    G.CurrentZtDbName = QStringLiteral("jxc.mdb");
    G.LoggedIn = QStringLiteral("1");
    loadSystemParams();
    return dm;
}

// Builds the small account set once per campaign, before any child starts.
void generateKillBooks(const QString& home) {
    auto dm = openKillBooks(home);
    execSql(QStringLiteral("update jxc_xtcs set cs_xsjgts='0'"));
    for (int i = 1; i <= kGoods; ++i) {
        GoodsRecord r;
        r.sn = goodsSn(i);
        r.name = QStringLiteral("测试商品%1").arg(i);
        r.gcCid = QStringLiteral("2");
        r.gcSn = QStringLiteral("1000");
        r.dwName = QStringLiteral("个");
        // Stock and cost grow with i: goods 2 starts with 40 units at cost 5.5, a value of 220.
        r.kc = 20 * i;
        r.pjjj = r.jj = 3.5 + i;
        r.hyj = r.kc * r.pjjj;
        addGoods(r);
    }
    // The same PartnerValues is reused for both sides, with only the name changed.
    for (int i = 1; i <= 3; ++i) {
        PartnerValues v;
        v.name = QStringLiteral("供货商%1").arg(i);
        addPartner(PartnerSide::supplier(), v);
        v.name = QStringLiteral("客户%1").arg(i);
        addPartner(PartnerSide::customer(), v);
    }
}

const QString kYearEndCopy = QStringLiteral("yearend.mdb");

// Reads what the books hold now for a key, in the same form printFacts reports it, so that
// checkFacts can compare the two as strings.
QString factValue(const QString& key) {
    if (key == QLatin1String("copy:yearend")) {  // the copy the year-end settles: settled or not
        const QString path = F_DataModule->dbPath(kYearEndCopy);
        if (!QFileInfo::exists(path)) return QStringLiteral("-");
        QString v;
        {
            QSqlDatabase db = TF_DataModule::openSqlite(QStringLiteral("t_yearend"), path);
            QSqlQuery q(db);
            // Gives "settled" when jxc_nj has a 2026 row, "open" when it has none, and "?" when
            // the query fails.
            v = q.exec(QStringLiteral("select count(*) from jxc_nj where nj_year='2026'")) && q.next()
                    ? (q.value(0).toInt() > 0 ? QStringLiteral("settled") : QStringLiteral("open"))
                    : QStringLiteral("?");
        }
        TF_DataModule::closeConnection(QStringLiteral("t_yearend"));
        return v;
    }
    const QStringList p = key.split(QLatin1Char(':'));
    if (p.value(0) == QLatin1String("doc")) return docFact(DocKindId(p.value(1).toInt()), p.value(2));
    if (p.value(0) == QLatin1String("entry")) return entryFact(p.value(1).toLongLong());
    return QStringLiteral("?");
}

KillWorker::KillWorker(quint32 seed) : m_rnd(seed) {}

// Must run before step, which picks partners from these lists by index.
void KillWorker::prepare() {
    m_suppliers = codes(QStringLiteral("select ghs_sn as c from jxc_ghsxx order by ghs_sn"));
    m_customers = codes(QStringLiteral("select kh_sn as c from jxc_khxx order by kh_sn"));
}

// Dates are offset from 2026-01-01 by pick(90) days, which keeps them in the year that
// yearEndOnCopy settles.
QString KillWorker::date() { return QDate(2026, 1, 1).addDays(pick(90)).toString(QStringLiteral("yyyy-MM-dd")); }

// Draws uniformly between lo and hi and rounds to cents, half away from zero: lo 1, hi 30 and a
// draw of 0.5 give 15.5.
double KillWorker::money(double lo, double hi) { return roundHalfAway(lo + m_rnd.generateDouble() * (hi - lo), 2); }

// A document of 1–4 lines, saved in one transaction (a receipt or sale settled by its paid amount is
// balanced at save). Returns its number, "" when the save was refused.
QString KillWorker::saveDocument(int which, const std::function<void(const QStringList&)>& begin) {
    const DocKindId kind = kKinds[which];
    const DocKind& k = docKind(kind);
    const QString d = date();
    // The number is fixed before begin, so the key the driver watches is the one this save writes.
    const QString djh = getNewDjhForDate(k.headTable, QStringLiteral("gl_djh"), k.prefix, d);
    // begin is called before the transaction opens. A kill after this point leaves the key in
    // flight, and the driver then accepts either outcome.
    begin({docKey(kind, djh)});
    DbTransaction tx;
    double total = 0, counted = 0, book = 0;
    const int n = 1 + pick(4);
    QStringList used;
    for (int i = 0; i < n; ++i) {
        const QString g = goodsSn(1 + pick(kGoods));
        if (kind == DocKindId::Kcpd) {  // one count per goods item
            if (used.contains(g)) continue;
            used << g;
            const double kc = getSqlValue(QStringLiteral("select g_kc from jxc_goods where g_sn=:g"), {{QStringLiteral("g"), g}})
                                  .toDouble();
            // The count stays near the book stock and never goes below 0: book stock 2 with a pick
            // of 0 gives −1, which is stored as 0.
            const double pd = qMax(0.0, kc + pick(7) - 3);
            execSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) values (:n,:g,:p,:k,'admin')"),
                    {{QStringLiteral("n"), djh}, {QStringLiteral("g"), g}, {QStringLiteral("p"), pd}, {QStringLiteral("k"), kc}});
            counted += pd;
            book += kc;
            continue;
        }
        const double qty = 1 + pick(kind == DocKindId::Bmly ? 3 : 9);
        const double price = money(1, 30);
        // Each line amount is rounded as stored, and the header total is summed from these rounded
        // amounts.
        const double amount = roundStored(qty * price);
        total += amount;
        const QVariantMap p{{QStringLiteral("n"), djh}, {QStringLiteral("g"), g},       {QStringLiteral("dj"), price},
                            {QStringLiteral("sl"), qty}, {QStringLiteral("zje"), amount}, {QStringLiteral("f"), k.lineFlag}};
        if (kind == DocKindId::Spxs)
            execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,t_zp)"
                                   " values (:n,:dj,:sl,:zje,:g,'admin',1,:zje,'','')"),
                    p);
        else if (kind == DocKindId::Cgjh)
            execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph)"
                                   " values (:n,:dj,:sl,:zje,:g,'admin','')"),
                    p);
        else
            execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2,%3,%4,%5,a_name,t_ph) values (:n,:g,:dj,:sl,:zje,:f,'admin','')")
                        .arg(k.lineTable, k.colPrice, k.colQty, k.colAmount, k.lineFlagCol),
                    p);
    }
    total = roundStored(total);
    QVariantMap f;
    int lines = n;
    if (kind == DocKindId::Kcpd) {
        // A stock-take's line count is its number of distinct goods, which is fewer than n when
        // the same goods item was drawn twice.
        lines = int(used.size());
        f = {{QStringLiteral("pd_sl"), counted}, {QStringLiteral("kc_sl"), book}, {QStringLiteral("pd_rq"), d},
             {QStringLiteral("pd_note"), QString()}};
    } else if (kind == DocKindId::Bmly) {
        // Requisitions go to a fixed department. Their payable is the total times the kind's sign,
        // and the paid amount matches it when the kind has a paid column.
        f = {{QStringLiteral("de_sn"), QStringLiteral("100001")}, {QStringLiteral("ck_sn"), QString()},
             {QStringLiteral("u_sn"), QString()}, {k.colDate, d}, {k.colNote, QString()}, {k.colPayable, k.amountSign * total}};
        if (!k.colPaid.isEmpty()) f[k.colPaid] = k.amountSign * total;
    } else {
        const bool sale = kind == DocKindId::Spxs;
        // With settle 0 the payable is the paid amount; otherwise it is the full total. Example:
        // total 50, paid 30 and settle 0 give payable 30, and the branch below calls addZeroLine
        // with 50 and 30.
        const int settle = pick(2);
        const double paid = pick(3) == 0 ? total : money(0, total);
        const QString partner = sale ? m_customers[pick(m_customers.size())] : m_suppliers[pick(m_suppliers.size())];
        const double payable = settle == 0 ? paid : total;
        if (sale)
            f = {{QStringLiteral("kh_sn"), partner}, {QStringLiteral("ls_xsrq"), d}, {QStringLiteral("ls_yfje"), payable},
                 {QStringLiteral("ls_sfje"), paid}, {QStringLiteral("ls_note"), QString()}, {QStringLiteral("ls_yhje"), 0.0},
                 {QStringLiteral("ls_jsfs"), settle}, {QStringLiteral("u_sn"), QString()}};
        else
            f = {{QStringLiteral("ghs_sn"), partner}, {QStringLiteral("j_jhrq"), d}, {QStringLiteral("j_yfje"), payable},
                 {QStringLiteral("j_sfje"), paid}, {QStringLiteral("j_note"), QString()}, {QStringLiteral("j_yhje"), 0.0},
                 {QStringLiteral("j_jsfs"), settle}, {QStringLiteral("u_sn"), QString()}, {QStringLiteral("ck_sn"), QString()}};
        // The header is saved with n lines, and the extra line is added inside the same
        // transaction before the commit.
        if (settle == 0 && roundStored(total - paid) != 0) {
            // A refused save returns "", and step then reports no fact for it.
            if (!saveHeader(kind, djh, f, n).ok) return {};
            addZeroLine(sale ? QStringLiteral("xs") : QStringLiteral("cg"), djh, total, paid);
            tx.commit();
            return djh;
        }
    }
    if (!saveHeader(kind, djh, f, lines).ok) return {};
    tx.commit();
    return djh;
}

// The year-end settled on a copy of the books, made as a backup is made: the live books go on.
void KillWorker::yearEndOnCopy(const std::function<void(const QStringList&)>& begin, const std::function<void(const Facts&)>& done) {
    // From here the key is in flight, so a kill during the copy or the settlement leaves the
    // driver to read whatever state the copy is in.
    begin({QStringLiteral("copy:yearend")});
    const QString live = F_DataModule->currentDbFile();
    // Copies the live books to yearend.mdb and points the connection at the copy, so settleYear
    // changes only the copy.
    backupConnection(QStringLiteral("ADOConn"), F_DataModule->dbPath(kYearEndCopy));
    connectDb(kYearEndCopy);
    try {
        settleYear(QStringLiteral("2026"));
    } catch (...) {
        connectDb(live);
        throw;
    }
    connectDb(live);
    // The settlement's own safety copies would pile up.
    const QDir data(F_DataModule->dataDir());
    for (const QString& f : data.entryList({QStringLiteral("yearend_*.bak")}, QDir::Files)) QFile::remove(data.filePath(f));
    done({{QStringLiteral("copy:yearend"), QStringLiteral("settled")}});
}

namespace {

QStringList integrityFaults(const QString& what) {
    // SQLite answers "ok" for a sound file; any other answer becomes one fault with the caller's
    // prefix.
    const QString integrity = getSqlValue(QStringLiteral("pragma integrity_check"));
    return integrity == QLatin1String("ok") ? QStringList() : QStringList{what + QStringLiteral("integrity_check: ") + integrity};
}

// The copy the year-end settles, when there is one: integrity_check and the books checker on it.
QStringList checkYearEndCopy() {
    const QString path = F_DataModule->dbPath(kYearEndCopy);
    if (!QFileInfo::exists(path)) return {};
    const QString live = F_DataModule->currentDbFile();
    QStringList out;
    // Switches the shared connection to the copy for both checks, then back to the live books.
    connectDb(kYearEndCopy);
    out << integrityFaults(QStringLiteral("year-end copy: "));
    for (const BooksFault& f : checkBooks()) out << QStringLiteral("year-end copy: ") + f.text();
    connectDb(live);
    return out;
}

}  // namespace

// Runs in the driver on freshly opened books after each kill. A DbError from any check becomes a
// single "did not open" fault instead of ending the campaign.
QStringList judgeBooks(const QString& home, ChildLog& log) {
    QStringList found;
    try {
        auto dm = openKillBooks(home);
        found << integrityFaults(QString());
        for (const BooksFault& f : checkBooks()) found << f.text();
        // checkFacts also settles the in-flight keys in log, so the next kill is judged against
        // the state this one left.
        found << checkFacts(log);
        found << checkYearEndCopy();
        // A year-end killed while its new file was being made leaves that file; the cleanup every start
        // runs on data/ removes it (its lock died with the child).
        removeCopyLeftovers(F_DataModule->dataDir());
        // QDir::Hidden is needed because the staged names start with '.'.
        for (const QString& f : QDir(F_DataModule->dataDir()).entryList({QStringLiteral(".jxc-copy-*.tmp")}, QDir::Files | QDir::Hidden))
            found << QStringLiteral("a staged file left after the cleanup: ") + f;
    } catch (const DbError& e) {
        found << QStringLiteral("the books did not open: ") + e.message();
    }
    return found;
}

// pick(60) sends a rare step to the year-end. The value of what then chooses: 0–5 save, 6–9 audit,
// 10–11 un-audit, 12–13 delete, 14–19 account entry.
void KillWorker::step(const std::function<void(const QStringList&)>& begin, const std::function<void(const Facts&)>& done) {
    if (pick(60) == 0) {
        yearEndOnCopy(begin, done);
        return;
    }
    const int what = pick(20);
    const int which = pick(4);
    const DocKindId kind = kKinds[which];
    const DocKind& k = docKind(kind);
    if (what < 6) {
        const QString djh = saveDocument(which, begin);
        if (!djh.isEmpty()) done({{docKey(kind, djh), QStringLiteral("0")}});
        return;
    }
    if (what < 14) {  // audit, un-audit or delete of a document of the kind
        // Audits and deletes take documents with status 0, and un-audits take status 1: what 11
        // gives status 1.
        const int status = what < 10 ? 0 : (what < 12 ? 1 : 0);
        const QStringList list = documents(k, status);
        // With no candidate the step ends before begin, so it prints nothing and no operation is
        // counted.
        if (list.isEmpty()) return;
        const QString djh = list[pick(list.size())];
        begin({docKey(kind, djh)});
        bool ok = false;
        if (what < 10) {
            if (kind == DocKindId::Kcpd) {
                // auditStockTakes returns the refusals, so an empty list means this count was
                // audited.
                ok = auditStockTakes({djh}).isEmpty();
            } else {
                AuditOptions o;
                if (kind != DocKindId::Bmly && pick(2) == 0) {  // the audit dialog's options
                    const double lines = lineTotal(k.id, djh, true);
                    // The paid amount is drawn from 0 to the line total, or from 0 to 1 when the
                    // line total is below 1.
                    o.paid = money(0, qMax(1.0, lines));
                    o.settle = pick(2);
                    o.balanceAtAudit = true;
                    o.resetDiscount = pick(2) == 0;
                    o.copyHandler = true;
                    o.note = QStringLiteral("审核");
                }
                ok = auditDocument(kind, djh, o).ok;
            }
            // The facts "1", "0" and "-" are the strings docFact reads back for an audited, an
            // unaudited and a deleted document.
            if (ok) done({{docKey(kind, djh), QStringLiteral("1")}});
        } else if (what < 12) {
            ok = kind == DocKindId::Kcpd ? unauditStockTakes({djh}).isEmpty() : unauditDocument(kind, djh).ok;
            if (ok) done({{docKey(kind, djh), QStringLiteral("0")}});
        } else if (deleteDocument(kind, djh).ok) {
            done({{docKey(kind, djh), QStringLiteral("-")}});
        }
        return;
    }
    // An account entry: added, changed or deleted.
    const bool customer = pick(2) == 0;
    const AccountSide& side = customer ? AccountSide::customer() : AccountSide::supplier();
    const EntryKind& entry = pick(2) == 0 ? side.registration : side.payment;
    EntryValues v;
    v.partner = customer ? m_customers[pick(m_customers.size())] : m_suppliers[pick(m_suppliers.size())];
    v.date = date();
    v.amount = money(1, 500);
    const QStringList rows = codes(QStringLiteral("select id as c from jxc_ysyfk where k_type=:t and k_djlx=:l"),
                                   {{QStringLiteral("t"), side.kType}, {QStringLiteral("l"), entry.djlx}});
    const int how = pick(4);
    // Changing or deleting needs an existing row of this side and entry kind; otherwise the step
    // adds a new one.
    if (how < 2 && !rows.isEmpty()) {
        const qint64 id = rows[pick(rows.size())].toLongLong();
        begin({entryKey(id)});
        if (how == 0) {
            modifyEntry(side, entry, id, v);
            done({{entryKey(id), entryFact(id)}});
        } else {
            // Ids are reused (the next one is the highest + 1), so a deleted row leaves no fact.
            deleteEntry(side, id);
            done({{entryKey(id), QString()}});
        }
    } else {
        // An added entry's id is not known until the insert, so no key is in flight, and a kill
        // during the add leaves nothing to check.
        begin({});
        const qint64 id = addEntry(side, entry, v);
        done({{entryKey(id), entryFact(id)}});
    }
}

// Flushed at once, so the driver holds the in-flight keys before any write can be killed.
void printBegin(const QStringList& keys) {
    std::printf("B %s\n", qPrintable(keys.join(QLatin1Char(' '))));
    std::fflush(stdout);
}

void printFacts(const Facts& facts) {
    QByteArray out;
    for (auto it = facts.begin(); it != facts.end(); ++it) out += "F " + it.key().toUtf8() + '\t' + it.value().toUtf8() + '\n';
    // "op" ends each completed step. An empty value prints as "F key" plus a tab, which
    // readChildLog takes as a removal.
    out += "op\n";
    // One write, so that a child stopped at any moment leaves whole lines behind.
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
}

void readChildLog(const QByteArray& out, ChildLog& log) {
    // Lines are applied in order: "B" replaces the in-flight keys, "F" sets a fact or drops it,
    // and "op" counts a step and clears the in-flight keys. Other lines, such as "ready", are
    // ignored.
    for (const QByteArray& line : out.split('\n')) {
        if (line == "op") {
            ++log.operations;
            log.inFlight.clear();
        } else if (line.startsWith("B ")) {
            log.inFlight = QString::fromUtf8(line.mid(2)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        } else if (line.startsWith("F ")) {
            const int tab = line.indexOf('\t');
            const QString key = QString::fromUtf8(line.mid(2, tab - 2));
            const QString value = QString::fromUtf8(line.mid(tab + 1));
            if (value.isEmpty()) log.facts.remove(key);
            else log.facts[key] = value;
        }
    }
}

// Keys in flight at the kill are skipped. Example: if a kill hits the audit of a document whose
// fact is "0", its key is skipped here and then reset to whatever the books hold, "1" or "0".
QStringList checkFacts(ChildLog& log) {
    QStringList out;
    for (auto it = log.facts.begin(); it != log.facts.end(); ++it) {
        if (log.inFlight.contains(it.key())) continue;
        const QString now = factValue(it.key());
        if (now != it.value())
            out << QStringLiteral("%1: reported %2, the books hold %3").arg(it.key(), it.value(), now);
    }
    // The operation in flight may have happened or not: from now on the books say which.
    for (const QString& key : std::as_const(log.inFlight)) log.facts[key] = factValue(key);
    log.inFlight.clear();
    return out;
}
