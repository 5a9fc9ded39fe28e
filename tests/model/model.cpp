#include "model/model.h"

#include <algorithm>
#include <set>

namespace {

bool before(const QString& da, long long sa, const QString& db, long long sb) { return da != db ? da < db : sa < sb; }

// Kinds that add the booked quantity, and those that take it away (returns are booked negative).
bool adds(const QString& f) { return f == "cj" || f == "sc" || f == "pd" || f == "ct" || f == "st"; }
bool takes(const QString& f) { return f == "xt" || f == "lt" || f == "xs" || f == "ly"; }

}  // namespace

QString BooksModel::text(Micros m) {
    const QString sign = m < 0 ? QStringLiteral("-") : QString();
    const long long a = m < 0 ? -m : m;
    QString frac = QStringLiteral("%1").arg(a % 1000000, 6, 10, QLatin1Char('0'));
    while (frac.endsWith('0')) frac.chop(1);
    return sign + QString::number(a / 1000000) + (frac.isEmpty() ? QString() : "." + frac);
}

// (value / qty) to the average's decimals, a half away from zero, in exact integers.
Micros BooksModel::roundedAverage(Micros value, long long qty) const {
    long long unit = 1;
    for (int i = m_decimals; i < 6; ++i) unit *= 10;
    const long long den = qty * unit;
    const bool neg = (value < 0) != (den < 0);
    const long long n = value < 0 ? -value : value, d = den < 0 ? -den : den;
    long long q = n / d;
    if (2 * (n % d) >= d) ++q;
    return (neg ? -q : q) * unit;
}

void BooksModel::addGoods(int goods, long long qty, Micros average, const QString& date) {
    m_rows.push_back({goods, date, ++m_seq, "qc", qty, average * qty, average});
    replay();
}

void BooksModel::addPartner(const QString& account, const QString& date) {
    m_prows.push_back({account, date, ++m_seq, 0});
    replay();
}

int BooksModel::saveDoc(const ModelDoc& d) {
    m_docs.push_back(d);
    m_docs.back().status = 0;
    return int(m_docs.size()) - 1;
}

void BooksModel::audit(int id, int year, const Micros* paid, const int* settle) {
    ModelDoc& d = m_docs[id];
    if (paid) d.paid = *paid;
    if (settle) d.settle = *settle;
    if (d.settle == 0 && d.rewritesOnSettle) d.payable = d.paid;
    d.status = 1;
    d.auditYear = year;
    for (const ModelLine& l : d.lines) {
        // A stock-take sets the stock to the count: its row books counted − the stock at its audit (no
        // movement may be dated after it, so that is the stock at its place in the ledger).
        if (d.flag == "pd") m_rows.push_back({l.goods, d.date, ++m_seq, d.flag, l.qty - stock(l.goods), 0, 0, id});
        else m_rows.push_back({l.goods, d.date, ++m_seq, d.flag, d.sign * l.qty, d.sign * l.amount, 0, id});
    }
    // Settlement 0: due = paid, the balance does not move; else it moves by due − paid.
    if (!d.partner.isEmpty())
        m_prows.push_back({d.partner, d.date, ++m_seq, d.settle == 0 ? 0 : d.sign * (d.payable - d.paid), id});
    replay();
}

void BooksModel::unaudit(int id) {
    m_docs[id].status = 0;
    std::erase_if(m_rows, [&](const ModelRow& r) { return r.doc == id; });
    std::erase_if(m_prows, [&](const PartnerRow& r) { return r.doc == id; });
    replay();
}

int BooksModel::addEntry(const QString& account, const QString& date, Micros amount, bool payment) {
    const int e = m_nextEntry++;
    m_entries[e] = {account, payment};
    m_prows.push_back({account, date, ++m_seq, payment ? -amount : amount, -1, e});
    replay();
    return e;
}

void BooksModel::modifyEntry(int entry, const QString& date, Micros amount) {
    for (PartnerRow& r : m_prows)
        if (r.entry == entry) {
            r.date = date;
            r.delta = m_entries[entry].second ? -amount : amount;
        }
    replay();
}

void BooksModel::deleteEntry(int entry) {
    std::erase_if(m_prows, [&](const PartnerRow& r) { return r.entry == entry; });
    replay();
}

void BooksModel::settleYear(int year) {
    const QString y = QString::number(year);
    for (ModelDoc& d : m_docs)
        if (d.status == 1 && d.auditYear <= year) d.status = -1;
    // Goods: the leading run of opening rows and rows of settled documents folds into one opening row.
    std::set<int> goods;
    for (const ModelRow& r : m_rows) goods.insert(r.goods);
    for (int g : goods) {
        const std::vector<ModelRow> rows = goodsRows(g);
        size_t n = 0;
        while (n < rows.size() && (rows[n].flag == "qc" || m_docs[rows[n].doc].status == -1)) ++n;
        if (n == 0 || (n == 1 && rows[0].flag == "qc")) continue;
        const ModelRow last = rows[n - 1];
        std::set<long long> gone;
        for (size_t i = 0; i < n; ++i) gone.insert(rows[i].seq);
        std::erase_if(m_rows, [&](const ModelRow& r) { return r.goods == g && gone.count(r.seq); });
        m_rows.push_back({g, QString(), last.seq, "qc", last.kc, last.kczje, last.pjjj});
    }
    // Accounts: the rows up to the year not of a document still present become one opening row.
    std::map<QString, std::pair<QString, Micros>> folded;
    std::erase_if(m_prows, [&](const PartnerRow& r) {
        if (r.date.left(4) > y || (r.doc >= 0 && m_docs[r.doc].status != -1)) return false;
        auto& f = folded[r.account];
        f.first = std::max(f.first, r.date);
        f.second += r.delta;
        if (r.entry >= 0) m_entries.erase(r.entry);
        return true;
    });
    for (const auto& [account, f] : folded) m_prows.push_back({account, f.first, ++m_seq, f.second});
    replay();
}

// A document dated before any stock-take still present cannot be audited.
bool BooksModel::auditRefusedByStockTake(int id) const {
    for (const ModelDoc& d : m_docs)
        if (d.flag == "pd" && d.status >= 0 && d.date > m_docs[id].date) return true;
    return false;
}

// A document cannot be un-audited once a stock-take row was booked after its last row, on or after its date.
bool BooksModel::unauditRefusedByStockTake(int id) const {
    const ModelRow* last = nullptr;
    for (const ModelRow& r : m_rows)
        if (r.doc == id && (!last || r.seq > last->seq)) last = &r;
    if (!last) return false;
    for (const ModelRow& r : m_rows)
        if (r.flag == "pd" && r.date >= last->date && r.seq > last->seq) return true;
    return false;
}

// A stock-take is saved only when no stock-take and no movement is dated after it.
bool BooksModel::stockTakeSaveRefused(const QString& date) const {
    for (const ModelDoc& d : m_docs)
        if (d.flag == "pd" && d.status >= 0 && d.date > date) return true;
    for (const ModelRow& r : m_rows)
        if (r.date > date) return true;
    return false;
}

// ... and audited (or un-audited) only while no movement is dated after it.
bool BooksModel::stockTakeAuditRefused(int id) const {
    for (const ModelRow& r : m_rows)
        if (r.date > m_docs[id].date) return true;
    return false;
}

std::vector<ModelRow> BooksModel::goodsRows(int goods) const {
    std::vector<ModelRow> out;
    for (const ModelRow& r : m_rows)
        if (r.goods == goods) out.push_back(r);
    std::sort(out.begin(), out.end(), [](const ModelRow& a, const ModelRow& b) { return before(a.date, a.seq, b.date, b.seq); });
    return out;
}

long long BooksModel::stock(int goods) const {
    const auto rows = goodsRows(goods);
    return rows.empty() ? 0 : rows.back().kc;
}

Micros BooksModel::average(int goods) const {
    const auto rows = goodsRows(goods);
    return rows.empty() ? 0 : rows.back().pjjj;
}

std::vector<PartnerRow> BooksModel::partnerRows(const QString& account) const {
    std::vector<PartnerRow> out;
    for (const PartnerRow& r : m_prows)
        if (r.account == account) out.push_back(r);
    std::sort(out.begin(), out.end(), [](const PartnerRow& a, const PartnerRow& b) { return before(a.date, a.seq, b.date, b.seq); });
    return out;
}

Micros BooksModel::balance(const QString& account) const {
    const auto rows = partnerRows(account);
    return rows.empty() ? 0 : rows.back().running;
}

// Every goods item's chain and every account's balance, again from the first row.
void BooksModel::replay() {
    std::sort(m_rows.begin(), m_rows.end(), [](const ModelRow& a, const ModelRow& b) {
        return a.goods != b.goods ? a.goods < b.goods : before(a.date, a.seq, b.date, b.seq);
    });
    for (size_t i = 0; i < m_rows.size(); ++i) {
        ModelRow& r = m_rows[i];
        const ModelRow* prev = i > 0 && m_rows[i - 1].goods == r.goods ? &m_rows[i - 1] : nullptr;
        r.sqsl = prev ? prev->kc : 0;
        r.sqje = prev ? prev->kczje : 0;
        const Micros prevAverage = prev ? prev->pjjj : 0;
        long long q = r.sqsl;
        if (adds(r.flag)) q += r.qty;
        else if (takes(r.flag)) q -= r.qty;
        else if (r.flag == "qc") q = r.qty;
        r.kc = q;
        if (r.flag == "qc") r.pjjj = r.openingAverage;
        else if ((r.flag == "cj" || r.flag == "sc") && q > 0) r.pjjj = roundedAverage(r.amount + r.sqje, q);
        else r.pjjj = prevAverage;
        r.kczje = r.pjjj * q;  // exact: the average has at most six decimals
    }
    std::sort(m_prows.begin(), m_prows.end(), [](const PartnerRow& a, const PartnerRow& b) {
        return a.account != b.account ? a.account < b.account : before(a.date, a.seq, b.date, b.seq);
    });
    for (size_t i = 0; i < m_prows.size(); ++i) {
        const bool first = i == 0 || m_prows[i - 1].account != m_prows[i].account;
        m_prows[i].running = (first ? 0 : m_prows[i - 1].running) + m_prows[i].delta;
    }
}
