#include "books/bookscheck.h"

#include "core/dialect.h"

#include "books/docengine.h"
#include "core/dataquery.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace {

const QString kConn = QStringLiteral("ADOConn");

// Stored figures are rounded to 6 decimals; a difference below this is no difference.
const QString kTolerance = QStringLiteral("0.00001");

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

// "x differs from y" for stored figures.
QString differs(const QString& a, const QString& b) {
    return QStringLiteral("abs((%1)-(%2))>%3+1e-12*abs(%2)").arg(a, b, kTolerance);
}

// A figure no column may hold: NULL, text, or beyond every finite double.
QString badFigure(const QString& col) {
    return QStringLiteral("(%1 is null or %2 or abs(%1)>1.7e308)").arg(col, notStoredAsNumber(col));
}

// The signed movement of a ledger row as the running quantity takes it (an opening row sets it).
const QString kMove = QStringLiteral(
    "case when gl_flag in ('cj','sc','pd','ct','st') then gl_sl when gl_flag in ('xt','lt','xs','ly') then -gl_sl "
    "else 0 end");

void checkFigures(QList<BooksFault>& out) {
    struct Cols {
        const char* table;
        const char* key;
        QStringList cols;
        const char* noun;
    };
    const QList<Cols> sets{
        {"jxc_goodslist", "gl_djh||' '||g_sn",
         {"gl_dj", "gl_sl", "gl_zje", "gl_kc", "gl_pjjj", "gl_kczje", "gl_sqsl", "gl_sqje"}, "库存台帐"},
        {"jxc_goods", "g_sn", {"g_kc", "g_pjjj", "g_hyj"}, "商品"},
        {"jxc_ysyfk", "k_type||' '||k_ghskh||' '||gl_djh", {"k_qcje", "k_yfje", "k_sfje", "k_ljje"}, "往来帐"},
        {"jxc_khxx", "kh_sn", {"kh_lwje"}, "客户"},
        {"jxc_ghsxx", "ghs_sn", {"ghs_lwje"}, "供货商"},
    };
    // One pass over each table: the rows with any bad figure, each bad column then one fault (in column
    // order, as one select per column would list them).
    for (const Cols& c : sets) {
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

void checkGoods(QList<BooksFault>& out) {
    // The walk: from the last opening row (or from zero) every movement after it. Every window here takes
    // the rows in the ledger's own key order (the last row is the one with no next), so none sorts them.
    collect(out, QStringLiteral(
        "with m as (select g_sn,gl_kdrq,id,case when gl_flag='qc' then gl_sl else %1 end as d,"
        " sum(case when gl_flag='qc' then 1 else 0 end) over (partition by g_sn order by gl_kdrq,id"
        " rows unbounded preceding) as seg,"
        " lead(id) over (partition by g_sn order by gl_kdrq,id) as nextid, gl_kc from jxc_goodslist),"
        " s as (select m.*,max(seg) over (partition by g_sn) as lastseg from m),"
        " w as (select g_sn,sum(d) as walk from s where seg=lastseg group by g_sn),"
        " l as (select g_sn,gl_kc from s where nextid is null),"
        " g as (select a.g_sn,a.g_kc,coalesce(l.gl_kc,0) as last,coalesce(w.walk,0) as walk from jxc_goods a"
        " left join l on l.g_sn=a.g_sn left join w on w.g_sn=a.g_sn where a.g_kc is not null)"
        " select '商品 '||g_sn as item,'库存数量与最后一行台帐结存不符' as what,last as expected,g_kc as actual"
        " from g where %2"
        " union all select '商品 '||g_sn,'库存数量与台帐收发累计不符',walk,g_kc from g where %3")
        .arg(kMove, differs(QStringLiteral("g_kc"), QStringLiteral("last")),
             differs(QStringLiteral("g_kc"), QStringLiteral("walk"))));
    // Each running row continues the previous one; its value is average cost × quantity.
    collect(out, QStringLiteral(
        "with r as (select g_sn,gl_djh,gl_flag,gl_sl,gl_kc,gl_pjjj,gl_kczje,"
        " lag(gl_kc,1,0) over (partition by g_sn order by gl_kdrq,id) as prev from jxc_goodslist),"
        " e as (select r.*,case when gl_flag='qc' then gl_sl else prev+%1 end as want from r)"
        " select '商品 '||g_sn||' 单据 '||gl_djh as item,'台帐结存未接续上一行' as what,want as expected,gl_kc as actual"
        " from e where %2"
        " union all select '商品 '||g_sn||' 单据 '||gl_djh,'台帐结存金额不等于平均价×结存数量',"
        " gl_pjjj*gl_kc,gl_kczje from r where %3")
        .arg(kMove, differs(QStringLiteral("gl_kc"), QStringLiteral("want")),
             QStringLiteral("abs(gl_kczje-gl_pjjj*gl_kc)>0.0001+1e-9*abs(gl_kczje)")));
}

void checkPartners(QList<BooksFault>& out) {
    struct Side {
        const char* type;
        const char* table;
        const char* prefix;
        const char* noun;
    };
    for (const Side& s : {Side{"kh", "jxc_khxx", "kh", "客户"}, Side{"ghs", "jxc_ghsxx", "ghs", "供货商"}}) {
        const QString noun = QString::fromUtf8(s.noun);
        const QString p = QString::fromUtf8(s.prefix);
        collect(out, QStringLiteral(
            "with r as (select k_ghskh,gl_djh,k_ljje,coalesce(k_qcje,0)+coalesce(k_yfje,0)-coalesce(k_sfje,0) as d,"
            " lag(k_ljje,1,0) over (partition by k_ghskh order by k_rq,id) as prev,"
            " lead(id) over (partition by k_ghskh order by k_rq,id) as nextid,"
            " sum(coalesce(k_qcje,0)+coalesce(k_yfje,0)-coalesce(k_sfje,0)) over (partition by k_ghskh) as total"
            " from jxc_ysyfk where k_type=:t),"
            " b as (select a.%1_sn as sn,a.%1_lwje as lw,coalesce(r.k_ljje,0) as last,coalesce(r.total,0) as total"
            " from %2 a left join r on r.k_ghskh=a.%1_sn and r.nextid is null where a.%1_lwje is not null)"
            " select '%3 '||k_ghskh||' 帐款 '||gl_djh as item,'往来帐余额未接续上一行' as what,prev+d as expected,"
            " k_ljje as actual from r where %4"
            " union all select '%3 '||sn,'往来余额与最后一行往来帐余额不符',last,lw from b where %5"
            " union all select '%3 '||sn,'往来余额与往来帐累计不符',total,lw from b where %6")
            .arg(p, QString::fromUtf8(s.table), noun, differs(QStringLiteral("k_ljje"), QStringLiteral("prev+d")),
                 differs(QStringLiteral("lw"), QStringLiteral("last")), differs(QStringLiteral("lw"), QStringLiteral("total"))),
            {{QStringLiteral("t"), QString::fromUtf8(s.type)}});
    }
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
                                      "c.%1 as payable,c.%2 as paid")
                           .arg(k.colPayable, k.colPaid),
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
    checkFigures(out);
    checkGoods(out);
    checkPartners(out);
    checkDocuments(out);
    checkDates(out);
    return out;
}
