/*
 * Builds the pieces the sale and customer return windows share. These are the sales window shape,
 * the line shapes for sold goods, gifts and returns, the return picker's goods SQL, and the
 * customer sales history query. Each function returns a fresh value or opens Q_XsLs; none keeps
 * state. The settings cs_xt and cs_activate decide whether the goods list and the history are
 * limited to the given customer.
 */
#include "sales/salesdoc.h"

#include "core/datamodule.h"
#include "core/docui.h"
#include "core/helpers.h"
#include "security/rights.h"

using F = GridFormat;

// Customer-partner standard shape with xsgl rights; callers then set their own base, titles and
// queries.
DocWindowShape salesWindowShape(DocKindId kind) {
    DocWindowShape s = DocWindowShape::standard(kind, DocPartnerShape::customer());
    s.auditRight = QStringLiteral("xsgl");
    s.rightCheck = checkRight;
    s.rightRefusal = rightRefusalText;
    // Sale prices are no cost: every operator sees them.
    s.costRight.clear();
    s.payableCaption = QStringLiteral("应收金额：");
    s.paidCaption = QStringLiteral("实收金额：");
    // Once the document has lines its customer can no longer be changed.
    s.partnerFixedWithLines = true;
    s.import = false;
    s.newGoods = false;
    return s;
}

namespace {
// Columns of the Q_XsLs history rows; ls_xsrq comes from the jxc_lsxsd header that
// openSalesHistory joins in.
QList<GridColumn> historyColumns() {
    return {{"ls_xsrq", "销售日期", F::Text, 90}, {"gl_djh", "单据号", F::Text, 140},
            {"ls_dj", "销售单价", F::Money, 90},   {"ls_sl", "数量", F::Quantity, 80},
            {"ls_zje", "总金额", F::Money, 100}};
}
}  // namespace

// One shape serves both sale pickers and dialogs; gift selects the "2" object names and titles,
// restricts goods to g_iszp<>0, uses a one-decimal rate format and marks lines with (赠品).
DocLineShape saleLineShape(bool gift) {
    DocLineShape s;
    s.kind = DocKindId::Spxs;
    s.base = QStringLiteral("spxs");
    s.pickerObjectName = gift ? QStringLiteral("F_Spxs_Add2") : QStringLiteral("F_Spxs_Add");
    s.pickerTitle = gift ? QStringLiteral("增加商品(商品赠送)") : QStringLiteral("增加商品(商品销售)");
    s.dialogObjectName = gift ? QStringLiteral("F_Spxs_Sele2") : QStringLiteral("F_Spxs_Sele");
    s.dialogTitle = gift ? QStringLiteral("商品信息(商品赠送)") : QStringLiteral("商品信息(商品销售)");
    s.goodsQuery = QStringLiteral("Q_GoodsXs");
    s.goodsPriceColumn = {QStringLiteral("g_sj"), QStringLiteral("预设售价"), F::Money, 80};
    s.goodsFilters = false;
    s.goodsOrder = QStringLiteral("g_xspl");
    // Without gift no extra goods condition is set.
    if (gift) s.goodsCondition = QStringLiteral("g_iszp<>0");
    s.pricesAreCosts = false;
    s.priceCaption = QStringLiteral("参考售价：");
    s.lastPrice = false;
    s.basketPriceCaption = QStringLiteral("单价");  // a selling price, not a purchase price
    s.rateColumn = QStringLiteral("ls_dzl");
    // Example: a rate of 0.85 shows as 0.8500 on sold goods and as 0.9 on gifts (one decimal,
    // rounded).
    s.rateFormat = gift ? QStringLiteral("0.0") : QStringLiteral("0.0000");
    s.giftMarker = gift ? QStringLiteral("(赠品)") : QString();
    s.badQuantityText = QStringLiteral("数量不能为0或负数，重新输入！");
    s.quantityStartsAtOne = true;
    s.historyQuery = QStringLiteral("Q_XsLs");
    s.historyColumns = historyColumns();
    s.historySums = {QStringLiteral("ls_sl")};
    s.closeQuestion = QStringLiteral("所选商品还未保存，是否保存？");
    return s;
}

// The customer return shape shares the sale's price column and Q_XsLs history but has no amount
// field and no new goods.
DocLineShape returnLineShape() {
    DocLineShape s;
    s.kind = DocKindId::Xsth;
    s.base = QStringLiteral("xsth");
    s.pickerObjectName = QStringLiteral("F_Xsth_Add");
    s.pickerTitle = QStringLiteral("增加商品(销售退货)");
    s.dialogObjectName = QStringLiteral("F_Xsth_Sele");
    s.dialogTitle = QStringLiteral("商品信息(销售退货)");
    s.goodsQuery = QStringLiteral("Q_GoodsTh");
    s.goodsPriceColumn = {QStringLiteral("g_sj"), QStringLiteral("预设售价"), F::Money, 80};
    s.goodsFilters = false;
    s.pricesAreCosts = false;
    s.newGoods = false;
    s.priceCaption = QStringLiteral("退货单价：");
    s.amountField = false;
    s.lastPrice = false;
    s.basketPriceCaption = QStringLiteral("价格");
    s.quantityStartsAtOne = true;
    s.historyQuery = QStringLiteral("Q_XsLs");
    s.historyColumns = historyColumns();
    s.historySums = {QStringLiteral("ls_sl")};
    s.closeQuestion = QStringLiteral("当前单据还未保存，是否保存？");
    return s;
}

// The inner joins with jxc_lsxssp and jxc_lsxsd list only goods with at least one sale line;
// distinct removes the repeats from several lines of the same goods.
GoodsListSql returnGoodsListSql(bool classTab, const QString& classSn, const QString& search, const QString& customer) {
    GoodsListSql r;
    r.sql = QStringLiteral("select distinct a.*,a.g_kc as kc_sl from jxc_goods a,jxc_lsxssp c,jxc_lsxsd d where a.g_jy=0 "
                           "and a.g_sn<>'00000000' and a.g_sn=c.g_sn and c.gl_djh=d.gl_djh");
    if (classTab) {
        // Unlike the purchase return picker, the class filter compares a.gc_sn directly, without
        // joining the class table.
        r.sql += QStringLiteral(" and a.gc_sn=:c");
        r.params.insert(QStringLiteral("c"), classSn);
    }
    // With cs_xt on, only goods sold to `customer` are listed.
    if (G.isOn(QStringLiteral("cs_xt"))) {
        r.sql += QStringLiteral(" and d.kh_sn=:kh");
        r.params.insert(QStringLiteral("kh"), customer);
    }
    const QString t = search.trimmed();
    if (!t.isEmpty()) {
        r.sql += QStringLiteral(" and (a.g_name like :k escape '\\' or a.g_jm like :k escape '\\' or "
                                "a.g_sn like :k escape '\\' or a.gg_name like :k escape '\\')");
        r.params.insert(QStringLiteral("k"), likeAnywhere(t));
    }
    r.sql += classTab ? QStringLiteral(" order by a.g_xspl desc") : QStringLiteral(" order by a.id");
    return r;
}

// Joins the sale header for its date and keeps the ten most recent lines by id. Lines for other
// customers are included unless cs_activate is on.
void openSalesHistory(const QString& goods, const QString& customer) {
    QString sql = QStringLiteral("select b.ls_xsrq,a.* from jxc_lsxssp a,jxc_lsxsd b where a.gl_djh=b.gl_djh and a.g_sn=:g");
    QVariantMap p{{QStringLiteral("g"), goods}};
    if (G.isOn(QStringLiteral("cs_activate"))) {
        sql += QStringLiteral(" and b.kh_sn=:k");
        p.insert(QStringLiteral("k"), customer);
    }
    openQuery(F_DataModule->query(QStringLiteral("Q_XsLs")), sql + QStringLiteral(" order by a.id desc limit 10"), p);
}
