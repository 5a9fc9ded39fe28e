/*
 * Prices and fills the lines of a sale (jxc_lsxssp). A new line takes the customer's quoted price
 * when there is one, else the goods price column chosen by the customer's type. The line dialog
 * converts between amount and price through rate and quantity with the stored rounding. Barcode
 * entry and the kit outbound each write their lines inside one transaction. Barcode entry is
 * refused for an unknown goods code, a goods item already on the document, or an audited document.
 */
#include "books/salesrules.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "core/sqlrun.h"

#include <QHash>

QString levelPriceColumn(const QString& customerType) {
    static const QHash<QString, QString> columns{{QStringLiteral("1001"), QStringLiteral("g_sj1")},
                                                 {QStringLiteral("1002"), QStringLiteral("g_sj2")},
                                                 {QStringLiteral("1003"), QStringLiteral("g_sj3")},
                                                 {QStringLiteral("1004"), QStringLiteral("g_sj4")},
                                                 {QStringLiteral("1005"), QStringLiteral("g_sj5")}};
    // The type is trimmed before the lookup, so " 1003 " gives g_sj3; "1000", an empty type or any
    // other code falls back to g_sj.
    return columns.value(customerType.trimmed(), QStringLiteral("g_sj"));
}

double saleLinePrice(const QString& khSn, const QString& gSn, bool useQuote) {
    if (useQuote) {
        const QString quote = getKhbjPrice(khSn, gSn);
        if (!quote.isEmpty()) return quote.toDouble();
    }
    const QString column = levelPriceColumn(getKhTypeSn(khSn));
    // The column name comes only from the fixed map, never from caller text; only the goods code
    // is bound as a parameter.
    return getSqlValue(QStringLiteral("select %1 from jxc_goods where g_sn=:g").arg(column), {{QStringLiteral("g"), gSn}})
        .toDouble();
}

double saleLineAmount(double price, double rate, double qty) { return roundStored(price * rate * qty); }

double salePriceFromAmount(double amount, double rate, double qty) {
    // This avoids a division by zero. For example, amount 30, rate 0.5 and quantity 4 give 30 / 2
    // = 15, while rate 0 gives 0.
    if (rate == 0 || qty == 0) return 0;
    return roundStored(amount / (rate * qty));
}

DocResult addBarcodeSaleLine(const QString& djh, const QString& code, const QString& khSn) {
    const QString g = code.trimmed();
    if (g.isEmpty()) return {};
    DbTransaction tx;
    // The balancing goods is refused as though no goods had the code, so it never enters a sale by
    // scan.
    if (g == kBalancingGoods ||
        getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=:g"), {{QStringLiteral("g"), g}}).isEmpty())
        return DocResult::refused(QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    if (!getSqlValue(QStringLiteral("select g_sn from jxc_lsxssp where g_sn=:g and gl_djh=:n"),
                     {{QStringLiteral("g"), g}, {QStringLiteral("n"), djh}})
             .isEmpty())
        return DocResult::refused(QStringLiteral("该商品已加入，不能重复加入！"));
    const DocHeader h = readHeader(DocKindId::Spxs, djh);
    // A header that does not exist yet (an unsaved sale) passes; a saved one takes new lines only
    // while its status is 0.
    if (h.exists() && h.status != 0) return DocResult::refused(QStringLiteral("单据‘%1’已经审核，不能修改！").arg(djh));
    const double price = roundStored(saleLinePrice(khSn, g));
    // Quantity and ls_dzl are both 1, so the price is written to ls_dj, ls_zje and ls_zhje alike.
    execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,g_sn,a_name,t_ph,t_zp) "
                           "values (:n,:p,1,:p,1,:p,:g,:a,'','')"),
            {{QStringLiteral("n"), djh}, {QStringLiteral("p"), price}, {QStringLiteral("g"), g},
             {QStringLiteral("a"), G.CurrentAdmin}});
    tx.commit();
    return {};
}

bool kitComponentsShort(const QString& kitCode, double sets) {
    // This is true when any component's g_kc minus pl_sl × sets falls below 0. For example, pl_sl
    // 2 and 3 sets against stock 5 give 5 − 6 < 0, which counts as short.
    return !getSqlValue(QStringLiteral("select a.g_sn from jxc_goods a,jxc_plxx b where a.g_sn=b.pl_gsn and b.g_sn=:k "
                                       "and a.g_kc-b.pl_sl*:s<0 limit 1"),
                        {{QStringLiteral("k"), kitCode}, {QStringLiteral("s"), sets}})
                .isEmpty();
}

int replaceLinesWithKit(const QString& djh, const QString& kitCode, double sets) {
    DbTransaction tx;
    const QVariantMap n{{QStringLiteral("n"), djh}};
    // Every line of the number is deleted first, so the kit's components replace the sale's lines
    // rather than join them.
    execSql(QStringLiteral("delete from jxc_lsxssp where gl_djh=:n"), n);
    // Components go at the retail price whatever the customer's level.
    execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,t_zp) "
                           "select :n,b.g_sj,c.pl_sl*:s,round(b.g_sj*c.pl_sl*:s,6),c.pl_gsn,:a,1,1,'','' "
                           "from jxc_goods b,jxc_plxx c where b.g_sn=c.pl_gsn and c.g_sn=:k order by c.id"),
            {{QStringLiteral("n"), djh}, {QStringLiteral("s"), sets}, {QStringLiteral("a"), G.CurrentAdmin},
             {QStringLiteral("k"), kitCode}});
    // This is read before the commit, right after the insert, so it counts the component lines
    // just added.
    const int added = int(SqlRun().changes());
    tx.commit();
    return added;
}

QString kitRemark(const QString& kitName, double sets) {
    return QStringLiteral("%1：【数量：%2】 配料出库。").arg(kitName, numText(sets));
}
