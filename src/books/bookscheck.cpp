#include "books/bookscheck.h"

#include "core/dialect.h"

#include "books/docengine.h"
#include "core/dataquery.h"
#include "core/helpers.h"
#include "core/sqlrun.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <cmath>
#include <functional>

namespace {

const QString kConn = QStringLiteral("ADOConn");

// Stored figures are rounded to 6 decimals; a difference below this is no difference.
constexpr double kToleranceFigure = 0.00001;

QString fmt(double v) {
    if (std::isnan(v)) return QStringLiteral("NULL");
    return QString::number(v, 'f', 6).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Runs a select whose columns are item, what, expected, actual; each row is one fault.
void collect(QList<BooksFault>& out, const QString& sql, const QVariantMap& params = {}) {
    DataQuery q(kConn);
    q.setSql(sql);
    q.setParams(params);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        BooksFault f;
        f.item = q.asString(QStringLiteral("item"));
        f.what = q.asString(QStringLiteral("what"));
        f.expected = q.isNull(QStringLiteral("expected")) ? std::nan("") : q.asFloat(QStringLiteral("expected"));
        f.actual = q.isNull(QStringLiteral("actual")) ? std::nan("") : q.asFloat(QStringLiteral("actual"));
        out << f;
    }
}

// A figure no column may hold: NULL, text, or beyond every finite double.
QString badFigure(const QString& col) {
    return QStringLiteral("(%1 is null or %2 or abs(%1)>1.7e308)").arg(col, notStoredAsNumber(col));
}

// The ledger flags that move the running quantity in and out (an opening row sets it).
const QStringList kIn{QStringLiteral("cj"), QStringLiteral("sc"), QStringLiteral("pd"), QStringLiteral("ct"), QStringLiteral("st")};
const QStringList kOut{QStringLiteral("xt"), QStringLiteral("lt"), QStringLiteral("xs"), QStringLiteral("ly")};

// The figure columns of each table, in the order their faults are listed.
struct FigureCols {
    const char* table;
    const char* key;
    QStringList cols;
    const char* noun;
};
const QList<FigureCols>& figureCols() {
    static const QList<FigureCols> sets{
        {"jxc_goodslist", "gl_djh||' '||g_sn",
         {"gl_dj", "gl_sl", "gl_zje", "gl_kc", "gl_pjjj", "gl_kczje", "gl_sqsl", "gl_sqje"}, "库存台帐"},
        {"jxc_goods", "g_sn", {"g_kc", "g_pjjj", "g_hyj"}, "商品"},
        {"jxc_ysyfk", "k_type||' '||k_ghskh||' '||gl_djh", {"k_qcje", "k_yfje", "k_sfje", "k_ljje"}, "往来帐"},
        {"jxc_khxx", "kh_sn", {"kh_lwje"}, "客户"},
        {"jxc_ghsxx", "ghs_sn", {"ghs_lwje"}, "供货商"},
    };
    return sets;
}
const FigureCols& figureColsOf(const char* table) {
    for (const FigureCols& c : figureCols())
        if (qstrcmp(c.table, table) == 0) return c;
    Q_UNREACHABLE();
}

// The figure check of a ledger read row by row in its pass (the two ledgers are read once for all their
// checks): the bad columns of each row, listed column by column as the select of the other tables does.
class RowFigures {
public:
    // `first`: the row's column holding the table's first figure column; the others follow in order.
    RowFigures(const char* table, int first) : m_cols(figureColsOf(table)), m_first(first), m_faults(m_cols.cols.size()) {}
    void check(const SqlStmt& r, const std::function<QString()>& key) {
        for (int i = 0; i < m_cols.cols.size(); ++i) {
            const int col = m_first + i;
            const bool number = r.isNumber(col);
            const double v = number ? r.real(col) : std::nan("");
            // A server's NaN counts as bad: it compares above every figure there.
            if (number && !std::isnan(v) && std::fabs(v) <= 1.7e308) continue;
            BooksFault f;
            f.item = QString::fromUtf8(m_cols.noun) + QLatin1Char(' ') + key();
            f.what = m_cols.cols[i] + QStringLiteral("不是有效的数字");
            f.expected = 0;
            f.actual = v;
            m_faults[i] << f;
        }
    }
    void appendTo(QList<BooksFault>& out) const {
        for (const QList<BooksFault>& l : m_faults) out << l;
    }

private:
    const FigureCols& m_cols;
    int m_first;
    QList<QList<BooksFault>> m_faults;
};

void checkFigures(QList<BooksFault>& out, const QList<const char*>& tables) {
    // One pass over each table: the rows with any bad figure, each bad column then one fault (in column
    // order, as one select per column would list them).
    for (const char* table : tables) {
        const FigureCols& c = figureColsOf(table);
        QStringList flags, where;
        for (int i = 0; i < c.cols.size(); ++i) {
            const QString& col = c.cols[i];
            flags << QStringLiteral("case when %1 then 1 else 0 end as b%2,case when not (%3) then %4 end as a%2")
                         .arg(badFigure(col), QString::number(i), notStoredAsNumber(col), col);
            where << badFigure(col);
        }
        DataQuery q(kConn);
        q.setSql(QStringLiteral("select '%1 '||coalesce(%2,'') as item,%3 from %4 where %5")
                     .arg(QString::fromUtf8(c.noun), QString::fromUtf8(c.key), flags.join(QLatin1Char(',')),
                          QString::fromUtf8(c.table), where.join(QStringLiteral(" or "))));
        q.open();
        for (int i = 0; i < c.cols.size(); ++i) {
            const QString b = QStringLiteral("b%1").arg(i), a = QStringLiteral("a%1").arg(i);
            for (q.first(); !q.eof(); q.next()) {
                if (q.asInt(b) == 0) continue;
                BooksFault f;
                f.item = q.asString(QStringLiteral("item"));
                f.what = c.cols[i] + QStringLiteral("不是有效的数字");
                f.expected = 0;
                f.actual = q.isNull(a) ? std::nan("") : q.asFloat(a);
                out << f;
            }
        }
    }
}

// A stored figure as SQL reads it: NULL as NaN, which no comparison below finds different.
double figure(const SqlStmt& r, int col) { return r.isNull(col) ? std::nan("") : r.real(col); }

// SQL's || of texts: NULL when any part is NULL (the fault then names no item, as the select did).
QString joined(const SqlStmt& r, const QString& head, std::initializer_list<std::pair<int, QString>> parts) {
    QString item = head;
    for (const auto& [col, after] : parts) {
        if (r.isNull(col)) return QString();
        item += r.text(col) + after;
    }
    return item;
}

bool differsFrom(double actual, double expected) {
    return std::fabs(actual - expected) > kToleranceFigure + 1e-12 * std::fabs(expected);
}

BooksFault fault(const QString& item, const QString& what, double expected, double actual) {
    BooksFault f;
    f.item = item;
    f.what = what;
    f.expected = expected;
    f.actual = actual;
    return f;
}

// The money decimals the books' average costs are rounded to: the checked books' own setting (a restore
// checks a file that is not the set in use), 2 when it is missing or unreadable.
int booksMoneyDecimals(const SqlRun& run) {
    SqlStmt s = run.prepare(QStringLiteral("select cs_xsws from jxc_xtcs order by id limit 1"));
    bool ok = false;
    const int d = s.next() ? s.text(0).trimmed().toInt(&ok) : 0;
    return ok ? qBound(0, d, 6) : 2;
}

// The month-end balances (books/monthbalances.h): a made month's row of a goods item holds its last ledger
// row's running quantity and value up to the month's end, and a goods item without rows by then has none;
// a goods item marked stale from a month on is not held to the months from there. Fed the ledger rows in
// key order, as the goods check reads them.
class MonthEndCheck {
public:
    explicit MonthEndCheck(const SqlRun& run) {
        if (!tableExists(QStringLiteral("jxc_monthbal_done"), kConn)) return;
        SqlStmt m = run.prepare(QStringLiteral("select ym from jxc_monthbal_done order by ym"));
        while (m.next()) m_months << m.text(0);
        if (m_months.isEmpty()) return;
        SqlStmt s = run.prepare(QStringLiteral("select g_sn,min(ym) from jxc_monthbal_stale group by g_sn"));
        while (s.next()) m_stale.insert(s.text(0), s.text(1));
        SqlStmt g = run.prepare(QStringLiteral("select g_sn from jxc_goods"));
        while (g.next()) m_goodsKnown.insert(g.text(0));
        SqlStmt b = run.prepare(QStringLiteral("select g_sn,ym,mb_kc,mb_kczje from jxc_monthbal"));
        while (b.next()) m_stored[b.text(0)].insert(b.text(1), {figure(b, 2), figure(b, 3)});
    }
    void row(const QString& goods, const QString& date, double kc, double value) {
        if (m_months.isEmpty()) return;
        if (goods != m_goods) {
            endGoods();
            m_goods = goods;
        }
        const QString month = date.left(7);
        while (m_next < m_months.size() && m_months.at(m_next) < month) closeMonth(m_months.at(m_next++));
        m_has = true;
        m_kc = kc;
        m_value = value;
    }
    void finish(QList<BooksFault>& out) {
        endGoods();
        // Rows of goods items the ledger has no rows of.
        for (auto g = m_stored.cbegin(); g != m_stored.cend(); ++g)
            for (auto m = g->cbegin(); m != g->cend(); ++m)
                if (!isStale(g.key(), m.key()))
                    m_faults << fault(item(g.key(), m.key()), QStringLiteral("月末结存多出一行"), 0, m->first);
        out << m_faults;
    }

private:
    bool isStale(const QString& goods, const QString& ym) const {
        const auto it = m_stale.constFind(goods);
        return it != m_stale.constEnd() && *it <= ym;
    }
    static QString item(const QString& goods, const QString& ym) {
        return QStringLiteral("商品 %1 %2月末").arg(goods, ym);
    }
    void endGoods() {
        if (m_goods.isNull()) return;
        while (m_next < m_months.size()) closeMonth(m_months.at(m_next++));
        m_stored.remove(m_goods);
        m_goods = QString();
        m_next = 0;
        m_has = false;
    }
    void closeMonth(const QString& ym) {
        if (isStale(m_goods, ym) || !m_goodsKnown.contains(m_goods)) return;
        const auto rows = m_stored.constFind(m_goods);
        const bool held = rows != m_stored.constEnd() && rows->contains(ym);
        const std::pair<double, double> stored = held ? rows->value(ym) : std::pair{std::nan(""), std::nan("")};
        if (!m_has) {
            if (held) m_faults << fault(item(m_goods, ym), QStringLiteral("月末结存多出一行"), 0, stored.first);
            return;
        }
        if (!held) {
            m_faults << fault(item(m_goods, ym), QStringLiteral("月末结存缺少一行"), m_kc, std::nan(""));
            return;
        }
        if (differsFrom(stored.first, m_kc))
            m_faults << fault(item(m_goods, ym), QStringLiteral("月末结存数量与台帐不符"), m_kc, stored.first);
        if (differsFrom(stored.second, m_value))
            m_faults << fault(item(m_goods, ym), QStringLiteral("月末结存金额与台帐不符"), m_value, stored.second);
    }

    QStringList m_months;
    QHash<QString, QString> m_stale;
    QSet<QString> m_goodsKnown;
    QHash<QString, QHash<QString, std::pair<double, double>>> m_stored;
    QList<BooksFault> m_faults;
    QString m_goods;
    qsizetype m_next = 0;
    bool m_has = false;
    double m_kc = 0, m_value = 0;
};

void checkGoods(QList<BooksFault>& out, QList<BooksFault>& figures) {
    // Per goods: the walk from its last opening row (or from zero) and its last row's figures; per row:
    // its opening the previous row's closing, its stock continuing the previous row's, its average moved
    // only by a receipt that leaves stock (the moving average) and carried by every other row, and its
    // value average cost × quantity.
    struct Tally {
        double walk = 0, last = 0, lastAverage = 0, lastValue = 0;
        bool rows = false;
    };
    QHash<QString, Tally> tally;
    QList<BooksFault> chain, value, opening, average;
    RowFigures bad("jxc_goodslist", 5);
    SqlRun run;
    const int decimals = booksMoneyDecimals(run);
    MonthEndCheck monthEnd(run);
    QString goods;
    Tally* t = nullptr;
    // One read of the ledger in key order instead of several window passes over it.
    scanInKeyOrder(run, QStringLiteral("jxc_goodslist"), {QStringLiteral("g_sn"), QStringLiteral("gl_kdrq"), QStringLiteral("id")},
                   QStringLiteral("gl_djh,gl_flag,gl_dj,gl_sl,gl_zje,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje"),
                   [&](const SqlStmt& r) {
                       bad.check(r, [&] { return r.isNull(3) ? QString() : r.text(3) + QLatin1Char(' ') + r.text(0); });
                       const QString g = r.text(0);
                       if (!t || g != goods) {
                           goods = g;
                           t = &tally[g];
                       }
                       // The previous row's closing (nothing before the goods' first row).
                       const bool first = !t->rows;
                       const double prevKc = t->last, prevAverage = t->lastAverage, prevValue = t->lastValue;
                       const QString flag = r.text(4);
                       const double qty = figure(r, 6), zje = figure(r, 7), kc = figure(r, 8), pjjj = figure(r, 9),
                                    kczje = figure(r, 10), sqsl = figure(r, 11), sqje = figure(r, 12);
                       const bool openingRow = flag == QLatin1String("qc");
                       const double move = openingRow ? qty : kIn.contains(flag) ? qty : kOut.contains(flag) ? -qty : 0.0;
                       if (openingRow) t->walk = 0;
                       if (!std::isnan(move)) t->walk += move;
                       t->rows = true;
                       t->last = std::isnan(kc) ? 0 : kc;
                       t->lastAverage = std::isnan(pjjj) ? 0 : pjjj;
                       t->lastValue = std::isnan(kczje) ? 0 : kczje;
                       const double want = openingRow ? qty : prevKc + move;
                       const auto item = [&] { return joined(r, QStringLiteral("商品 "), {{0, QStringLiteral(" 单据 ")}, {3, QString()}}); };
                       // The new checks name the row by its id too: an opening row has no document number.
                       const auto row = [&] {
                           return joined(r, QStringLiteral("商品 "), {{0, QStringLiteral(" 单据 ")}, {3, QStringLiteral(" 行 ")}, {2, QString()}});
                       };
                       if (differsFrom(kc, want)) chain << fault(item(), QStringLiteral("台帐结存未接续上一行"), want, kc);
                       if (differsFrom(sqsl, prevKc)) opening << fault(row(), QStringLiteral("台帐上期数量不等于上一行结存"), prevKc, sqsl);
                       if (differsFrom(sqje, prevValue))
                           opening << fault(row(), QStringLiteral("台帐上期金额不等于上一行结存金额"), prevValue, sqje);
                       // Only a purchase or production receipt that leaves stock moves the average; the goods'
                       // first row sets it (an opening row to its own figure, any other row to 0).
                       if ((flag == QLatin1String("cj") || flag == QLatin1String("sc")) && kc > 0) {
                           const double moved = averageCost(zje + prevValue, kc, decimals);
                           if (differsFrom(pjjj, moved))
                               average << fault(row(), QStringLiteral("台帐平均价不等于(金额+上一行结存金额)÷结存数量"), moved, pjjj);
                       } else if (!(first && openingRow)) {
                           const double carried = first ? 0.0 : prevAverage;
                           if (differsFrom(pjjj, carried))
                               average << fault(row(), QStringLiteral("台帐平均价未沿用上一行平均价"), carried, pjjj);
                       }
                       // The stored rounding (6 decimals) is well inside the tolerance: rounded only to be shown.
                       if (differsFrom(kczje, pjjj * kc))
                           value << fault(item(), QStringLiteral("台帐结存金额不等于平均价×结存数量"), roundStored(pjjj * kc), kczje);
                       monthEnd.row(g, r.text(1), kc, kczje);
                   });
    QList<BooksFault> last, walk, goodsAverage, goodsValue;
    SqlStmt g = run.prepare(QStringLiteral("select g_sn,g_kc,g_pjjj,g_hyj from jxc_goods"));
    while (g.next()) {
        const Tally k = tally.value(g.text(0));
        const double kc = figure(g, 1), pjjj = figure(g, 2), hyj = figure(g, 3);
        const QString item = joined(g, QStringLiteral("商品 "), {{0, QString()}});
        if (differsFrom(kc, k.last)) last << fault(item, QStringLiteral("库存数量与最后一行台帐结存不符"), k.last, kc);
        if (differsFrom(kc, k.walk)) walk << fault(item, QStringLiteral("库存数量与台帐收发累计不符"), k.walk, kc);
        // Without ledger rows the goods' average is free (its next receipt sets it); its value is 0.
        if (k.rows && differsFrom(pjjj, k.lastAverage))
            goodsAverage << fault(item, QStringLiteral("商品平均价与最后一行台帐平均价不符"), k.lastAverage, pjjj);
        if (differsFrom(hyj, k.lastValue))
            goodsValue << fault(item, QStringLiteral("库存金额与最后一行台帐结存金额不符"), k.lastValue, hyj);
    }
    bad.appendTo(figures);
    out << last << walk << goodsAverage << goodsValue << chain << opening << average << value;
    monthEnd.finish(out);
}

void checkPartners(QList<BooksFault>& out, QList<BooksFault>& figures) {
    // Per partner of each side: each balance the previous one plus opening, payable and less paid; the
    // partner's balance its last row's and the sum of its rows.
    struct Tally {
        double total = 0, last = 0;
    };
    QHash<QString, Tally> tally[2];
    QList<BooksFault> chain[2];
    const QString types[2] = {QStringLiteral("kh"), QStringLiteral("ghs")};
    const QString nouns[2] = {QStringLiteral("客户"), QStringLiteral("供货商")};
    SqlRun run;
    QString partner, type;
    double prev = 0;
    Tally* t = nullptr;
    int side = -1;
    RowFigures bad("jxc_ysyfk", 5);
    scanInKeyOrder(run, QStringLiteral("jxc_ysyfk"),
                   {QStringLiteral("k_ghskh"), QStringLiteral("k_type"), QStringLiteral("k_rq"), QStringLiteral("id")},
                   QStringLiteral("gl_djh,k_qcje,k_yfje,k_sfje,k_ljje"), [&](const SqlStmt& r) {
                       bad.check(r, [&] {
                           return r.isNull(1) || r.isNull(0) || r.isNull(4)
                                      ? QString()
                                      : r.text(1) + QLatin1Char(' ') + r.text(0) + QLatin1Char(' ') + r.text(4);
                       });
                       const QString p = r.text(0), k = r.text(1);
                       if (side < 0 || p != partner || k != type) {
                           partner = p;
                           type = k;
                           side = k == types[0] ? 0 : k == types[1] ? 1 : 2;
                           t = side < 2 ? &tally[side][p] : nullptr;
                           prev = 0;
                       }
                       if (!t) return;
                       const auto part = [&](int col) { return r.isNull(col) ? 0.0 : r.real(col); };
                       const double ljje = figure(r, 8), d = part(5) + part(6) - part(7);
                       if (differsFrom(ljje, prev + d))
                           chain[side] << fault(joined(r, nouns[side] + QLatin1Char(' '), {{0, QStringLiteral(" 帐款 ")}, {4, QString()}}),
                                                QStringLiteral("往来帐余额未接续上一行"), prev + d, ljje);
                       t->total += d;
                       t->last = std::isnan(ljje) ? 0 : ljje;
                       prev = ljje;
                   });
    bad.appendTo(figures);
    for (int i = 0; i < 2; ++i) {
        QList<BooksFault> last, total;
        SqlStmt a = run.prepare(QStringLiteral("select %1_sn,%1_lwje from %2 where %1_lwje is not null")
                                    .arg(types[i], i == 0 ? QStringLiteral("jxc_khxx") : QStringLiteral("jxc_ghsxx")));
        while (a.next()) {
            const Tally k = tally[i].value(a.text(0));
            const double lw = figure(a, 1);
            const QString item = joined(a, nouns[i] + QLatin1Char(' '), {{0, QString()}});
            if (differsFrom(lw, k.last)) last << fault(item, QStringLiteral("往来余额与最后一行往来帐余额不符"), k.last, lw);
            if (differsFrom(lw, k.total)) total << fault(item, QStringLiteral("往来余额与往来帐累计不符"), k.total, lw);
        }
        out << chain[i] << last << total;
    }
}

// What the audit books as the partner's due: the paid amount for a document settled by what was paid
// (settlement 0; a purchase or sale also rewrites its header so, a return keeps its full amount there),
// else the header's payable.
QString payableBooked(const DocKind& k) {
    if (k.colSettle.isEmpty()) return QStringLiteral("c.") + k.colPayable;
    return QStringLiteral("case when coalesce(c.%1,1)=0 then c.%2 else c.%3 end").arg(k.colSettle, k.colPaid, k.colPayable);
}

void checkDocuments(QList<BooksFault>& out) {
    for (DocKindId id : allDocKinds()) {
        const DocKind& k = docKind(id);
        QString where = QStringLiteral("1=1");
        if (!k.headFlagCol.isEmpty()) where += QStringLiteral(" and c.%1=%2").arg(k.headFlagCol).arg(k.headFlag);
        if (k.headByPrefix) where += QStringLiteral(" and substr(c.gl_djh,1,%1)='%2'").arg(k.prefix.size()).arg(k.prefix);
        const QString status = QStringLiteral("coalesce(c.%1,0)").arg(k.colStatus);
        const QString base = QStringLiteral(
            "with d as (select c.gl_djh,%1 as st,"
            " (select count(*) from %2 b where b.gl_djh=c.gl_djh) as lines,"
            " (select count(*) from jxc_goodslist l where l.gl_djh=c.gl_djh) as rows,"
            " (select count(*) from jxc_ysyfk y where y.gl_djh=c.gl_djh) as prows%3 from %4 c where %5)")
            .arg(status, k.lineTable,
                 k.accountType.isEmpty()
                     ? QString()
                     : QStringLiteral(",(select sum(k_yfje) from jxc_ysyfk y where y.gl_djh=c.gl_djh) as yf,"
                                      "(select sum(k_sfje) from jxc_ysyfk y where y.gl_djh=c.gl_djh) as sf,"
                                      "%1 as payable,c.%2 as paid")
                           .arg(payableBooked(k), k.colPaid),
                 k.headTable, where);
        // Header and partner row agree to the cent (a spread share is rounded to 3 decimals).
        QString sql = base + QStringLiteral(
            " select '%1 '||gl_djh as item,'已审核单据的台帐行数与明细行数不符' as what,lines as expected,rows as actual"
            " from d where st=1 and rows<>lines"
            " union all select '%1 '||gl_djh,'未审核单据有台帐行',0,rows from d where st<>1 and rows<>0"
            " union all select '%1 '||gl_djh,'未审核单据有往来帐行',0,prows from d where st<>1 and prows<>0").arg(k.name);
        if (!k.accountType.isEmpty())
            sql += QStringLiteral(
                " union all select '%1 '||gl_djh,'已审核单据的往来帐行数不是1',1,prows from d where st=1 and prows<>1"
                " union all select '%1 '||gl_djh,'往来帐应付(应收)金额与单据不符',payable,yf from d"
                " where st=1 and prows=1 and %2"
                " union all select '%1 '||gl_djh,'往来帐实付(实收)金额与单据不符',paid,sf from d"
                " where st=1 and prows=1 and %3")
                       .arg(k.name, QStringLiteral("abs(yf-coalesce(payable,0))>=0.005"),
                            QStringLiteral("abs(sf-coalesce(paid,0))>=0.005"));
        collect(out, sql);
    }
}

// Ledger rows dated other than a real yyyy-MM-dd sort among the real dates wrongly and fall out of
// every period; opening stock rows are dated ''. One fault per date value, with its row count.
void checkDates(QList<BooksFault>& out) {
    struct DateCol {
        const char* table;
        const char* col;
        const char* allowEmpty;  // rows that may carry ''
        const char* noun;
    };
    const DateCol cols[] = {{"jxc_goodslist", "gl_kdrq", "gl_flag='qc'", "台帐"},
                            {"jxc_ysyfk", "k_rq", "1=1", "往来帐"}};
    for (const DateCol& c : cols) {
        DataQuery q(kConn);
        q.setSql(QStringLiteral("select %1 as d,count(*) as n from %2 where not (coalesce(%1,'')='' and %3) group by %1")
                     .arg(QLatin1String(c.col), QLatin1String(c.table), QLatin1String(c.allowEmpty)));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString d = q.isNull(QStringLiteral("d")) ? QString() : q.asString(QStringLiteral("d"));
            const QDate date = QDate::fromString(d, QStringLiteral("yyyy-MM-dd"));
            if (date.isValid() && date.toString(QStringLiteral("yyyy-MM-dd")) == d) continue;
            BooksFault f;
            f.item = QStringLiteral("%1日期‘%2’").arg(QString::fromUtf8(c.noun), q.isNull(QStringLiteral("d")) ? QStringLiteral("NULL") : d);
            f.what = QStringLiteral("%1行的日期不是有效的日期（年-月-日）").arg(QString::fromUtf8(c.noun));
            f.expected = 0;
            f.actual = q.asFloat(QStringLiteral("n"));
            out << f;
        }
    }
}

}  // namespace

QString BooksFault::text() const {
    return QStringLiteral("%1：%2（应为 %3，实为 %4）").arg(item, what, fmt(expected), fmt(actual));
}

QList<BooksFault> checkBooks() {
    QList<BooksFault> out;
    const SqlReadSnapshot snapshot{SqlRun()};  // every check sees the same books
    // The two ledgers' figures are checked in their passes; the faults keep the order of the tables.
    QList<BooksFault> goods, partners, ledgerFigures, accountFigures;
    checkGoods(goods, ledgerFigures);
    checkPartners(partners, accountFigures);
    out << ledgerFigures;
    checkFigures(out, {"jxc_goods"});
    out << accountFigures;
    checkFigures(out, {"jxc_khxx", "jxc_ghsxx"});
    out << goods << partners;
    checkDocuments(out);
    checkDates(out);
    return out;
}
