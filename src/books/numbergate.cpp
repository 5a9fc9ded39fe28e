#include "books/numbergate.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dataquery.h"
#include "core/dialect.h"
#include "core/sqlrun.h"

#include <cmath>

namespace {

QString shown(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("空");
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (std::isnan(d)) return QStringLiteral("nan");
        if (std::isinf(d)) return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

// A figure as a number: text is read as the program reads it (grouping commas dropped).
bool asNumber(const QVariant& v, double* out) {
    if (!v.isValid() || v.isNull()) return false;
    bool ok = false;
    // Text as a numeric field reads it: a comma only as thousands grouping ("1,2" is no number).
    if (v.typeId() == QMetaType::QString) return readNumber(v.toString(), out);
    *out = v.toDouble(&ok);
    return ok;
}

QString headerCaption(const DocKind& k, const QString& col) {
    const bool customer = k.partner == DocPartner::Customer;
    if (col == k.colPaid) return customer ? QStringLiteral("实收金额") : QStringLiteral("实付金额");
    if (col == k.colDiscount) return QStringLiteral("优惠金额");
    if (col == k.colPayable) {
        if (k.colPaid.isEmpty()) return QStringLiteral("金额");
        return customer ? QStringLiteral("应收金额") : QStringLiteral("应付金额");
    }
    return col;
}

QString where(const DocKind& k, const QString& djh) { return QStringLiteral("%1‘%2’").arg(k.name, djh); }

// The first row of a select giving (g_sn, field, value, rule) that breaks its rule, as a refusal.
QString firstBadRow(const QString& sql, const QVariantMap& params, const QString& place) {
    // Every audit asks, and the answer is nearly always "none": the question is kept prepared, the row
    // read the ordinary way when there is one.
    {
        SqlCachedStmt s = SqlRun().cached(sql);
        if (!s->bindNamed(params).next()) return {};
    }
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(sql);
    q.setParams(params);
    q.open();
    if (q.isEmpty()) return {};
    const QString goods = q.asString(QStringLiteral("g_sn"));
    const FigureRule rule = FigureRule(q.asInt(QStringLiteral("rule")));
    const QString at = goods.isEmpty() ? place : QStringLiteral("%1中商品‘%2’").arg(place, goods);
    return figureRefusal(at, {{q.asString(QStringLiteral("field")), q.value(QStringLiteral("v")), rule}});
}

// SQL condition: the column breaks the rule (NULL, text, non-finite, too large, or the sign).
QString breaks(const QString& col, FigureRule rule) {
    QString c = QStringLiteral("%1 is null or %3 or abs(%1)>=%2")
                    .arg(col, QString::number(kFigureLimit, 'f', 0), notStoredAsNumber(col));
    if (rule == FigureRule::Positive) c += QStringLiteral(" or %1<=0").arg(col);
    if (rule == FigureRule::NotNegative) c += QStringLiteral(" or %1<0").arg(col);
    return QLatin1Char('(') + c + QLatin1Char(')');
}

struct LineCol {
    QString col, field;
    FigureRule rule;
};

// One select over the given columns of a line table: the first offending line in line order.
QString lineSql(const QString& table, const QString& filter, const QList<LineCol>& cols, const QString& balancing) {
    QStringList parts;
    int order = 0;
    for (const LineCol& c : cols) {
        // The balancing line carries an amount with quantity 0: only its figures' sanity counts.
        const FigureRule rule = c.rule;
        QString cond = breaks(c.col, rule);
        if (!balancing.isEmpty() && rule != FigureRule::Any)
            cond = QStringLiteral("(case when %1 then %2 else %3 end)")
                       .arg(balancing, breaks(c.col, FigureRule::Any), breaks(c.col, rule));
        parts << QStringLiteral("select id,%1 as o,g_sn,'%2' as field,%3 as v,%4 as rule from %5 where %6 and %7")
                     .arg(order++)
                     .arg(c.field, c.col)
                     .arg(int(rule))
                     .arg(table, filter, cond);
    }
    return QStringLiteral("select * from (%1) as f order by id,o limit 1").arg(parts.join(QStringLiteral(" union all ")));
}

}  // namespace

bool saneFigure(double x) { return std::isfinite(x) && std::fabs(x) < kFigureLimit; }

QString figureRefusal(const QString& place, const QList<Figure>& figures) {
    for (const Figure& f : figures) {
        double x = 0;
        if (!asNumber(f.value, &x) || !saneFigure(x))
            return QStringLiteral("%1的%2不是有效的数字（%3），数字必须是有限的且绝对值小于1000000000000！")
                .arg(place, f.field, shown(f.value));
        if (f.rule == FigureRule::Positive && !(x > 0))
            return QStringLiteral("%1的%2必须大于0（%3）！").arg(place, f.field, shown(f.value));
        if (f.rule == FigureRule::NotNegative && x < 0)
            return QStringLiteral("%1的%2不能小于0（%3）！").arg(place, f.field, shown(f.value));
    }
    return {};
}

QString documentFigureRefusal(DocKindId kind, const QString& djh, const QVariantMap* headerAmounts) {
    const DocKind& k = docKind(kind);
    const bool stockTake = k.goodsRule == GoodsRule::StockTake;
    QList<LineCol> cols;
    // No kind prices a line below 0 (a return's sign is in its quantity and totals, the balancing
    // line keeps its own rule).
    if (!k.colPrice.isEmpty()) cols << LineCol{k.colPrice, QStringLiteral("单价"), stockTake ? FigureRule::Any : FigureRule::NotNegative};
    if (!k.colQty.isEmpty())
        cols << LineCol{k.colQty, stockTake ? QStringLiteral("盘点数量") : QStringLiteral("数量"),
                        stockTake ? FigureRule::NotNegative : FigureRule::Positive};
    if (stockTake) cols << LineCol{QStringLiteral("kc_sl"), QStringLiteral("库存数量"), FigureRule::Any};
    if (!k.colAmount.isEmpty()) cols << LineCol{k.colAmount, QStringLiteral("金额"), FigureRule::Any};
    const QVariantMap p{{QStringLiteral("n"), djh}};
    QString r = firstBadRow(lineSql(k.lineTable, QStringLiteral("gl_djh=:n"), cols, QStringLiteral("g_sn='00000000'")), p,
                            where(k, djh));
    if (!r.isEmpty()) return r;

    // The header's amounts as stored.
    QList<Figure> head;
    QStringList amountCols;
    for (const QString& c : {k.colPayable, k.colPaid, k.colDiscount})
        if (!c.isEmpty()) amountCols << c;
    if (amountCols.isEmpty()) return {};
    if (headerAmounts) {
        for (const QString& c : amountCols) {
            const QVariant v = headerAmounts->value(c);
            if (c == k.colDiscount && !v.isValid()) continue;
            head << Figure{headerCaption(k, c), v};
        }
        return figureRefusal(where(k, djh), head);
    }
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(QStringLiteral("select %1 from %2 where gl_djh=:n").arg(amountCols.join(QLatin1Char(',')), k.headTable));
    q.setParams(p);
    q.open();
    if (q.isEmpty()) return {};
    for (const QString& c : amountCols) {
        // A discount never written is no figure yet.
        if (c == k.colDiscount && q.isNull(c)) continue;
        head << Figure{headerCaption(k, c), q.isNull(c) ? QVariant() : q.value(c)};
    }
    return figureRefusal(where(k, djh), head);
}

QString basketFigureRefusal(DocKindId kind, const QString& djh) {
    const DocKind& k = docKind(kind);
    const bool stockTake = k.goodsRule == GoodsRule::StockTake;
    QList<LineCol> cols{
        {QStringLiteral("ts_sl"), stockTake ? QStringLiteral("盘点数量") : QStringLiteral("数量"),
         stockTake ? FigureRule::NotNegative : FigureRule::Positive},
        {QStringLiteral("ts_dj"), stockTake ? QStringLiteral("库存数量") : QStringLiteral("单价"),
         stockTake ? FigureRule::Any : FigureRule::NotNegative}};
    if (!stockTake) cols << LineCol{QStringLiteral("ts_zje"), QStringLiteral("金额"), FigureRule::Any};
    return firstBadRow(lineSql(QStringLiteral("jxc_tempspxf"), QStringLiteral("a_name=:a"), cols, QString()),
                       {{QStringLiteral("a"), G.CurrentAdmin}}, where(k, djh));
}

QString headerFigureRefusal(DocKindId kind, const QString& djh, const QVariantMap& fields) {
    const DocKind& k = docKind(kind);
    QList<Figure> figures;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const bool amount = it.key() == k.colPayable || it.key() == k.colPaid || it.key() == k.colDiscount;
        const int t = it.value().typeId();
        if (amount || t == QMetaType::Double || t == QMetaType::Float)
            figures << Figure{headerCaption(k, it.key()), it.value()};
    }
    return figureRefusal(where(k, djh), figures);
}
