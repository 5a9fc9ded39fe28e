/*
 * Supplies the purchase return's line description and its goods picker on the shared
 * DocLinePicker. The picker builds the goods list SQL from the class tab, the search text and,
 * with cs_ct, the return's supplier. It refuses goods whose whole-piece stock is not positive
 * unless cs_kc is on. The line dialog it opens and the window it writes to are both the registered
 * TF_Cgth forms.
 */
#include "purchasing/cgth_add.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "purchasing/cgth.h"
#include "purchasing/cgth_sele.h"
#include "security/rights.h"

#include <cmath>

DocLineShape purchaseReturnLineShape() {
    DocLineShape s;
    s.kind = DocKindId::Cgth;
    s.base = QStringLiteral("cgth");
    s.pickerObjectName = QStringLiteral("F_Cgth_Add");
    s.pickerTitle = QStringLiteral("增加商品(采购退货)");
    s.dialogObjectName = QStringLiteral("F_Cgth_Sele");
    s.dialogTitle = QStringLiteral("商品信息(采购退货)");
    s.goodsQuery = QStringLiteral("Q_GoodsTh");
    s.selectHint = QStringLiteral("把左侧选中的的商品添加到当前的退货单据上!\r快捷键 F8");
    s.newGoods = false;
    s.goodsFilters = false;
    s.priceCaption = QStringLiteral("退货单价：");
    // No amount field: the dialog takes price and quantity only.
    s.amountField = false;
    s.lastPrice = false;
    s.rightCheck = checkRight;
    return s;
}

TF_Cgth_Add::TF_Cgth_Add(QWidget* parent) : DocLinePicker(parent) { build(purchaseReturnLineShape()); }

DocumentWindow* TF_Cgth_Add::documentWindow() { return form<TF_Cgth>(); }
QDialog* TF_Cgth_Add::lineForm() { return form<TF_Cgth_Sele>(); }

// Builds the select and the where clause separately, so the class table join can be added to the
// from list; every value goes in as a bound parameter.
GoodsListSql TF_Cgth_Add::goodsListSql(bool classTab, const QString& classSn, const QString& search) {
    GoodsListSql r;
    const bool bought = G.isOn(QStringLiteral("cs_ct"));
    // With cs_ct only goods of a saved receipt of the return's supplier (audited or not).
    QString sql = QStringLiteral("select distinct a.*,a.g_kc as kc_sl from jxc_goods a");
    QString where = QStringLiteral(" where a.g_jy=0 and a.g_sn<>'00000000'");
    if (classTab) {
        // On the class tab only goods of class classSn are listed, via the join with
        // jxc_goodsclass.
        sql += QStringLiteral(",jxc_goodsclass b");
        where += QStringLiteral(" and a.gc_sn=b.gc_sn and b.gc_sn=:c");
        r.params.insert(QStringLiteral("c"), classSn);
    }
    // The subquery takes goods codes from jxc_jhsp lines whose jxc_jhd header has the picker's
    // partner (listPartner) as ghs_sn.
    if (bought) {
        where += QStringLiteral(" and a.g_sn in (select p.g_sn from jxc_jhsp p,jxc_jhd h where p.gl_djh=h.gl_djh and "
                                "h.ghs_sn=:ghs)");
        r.params.insert(QStringLiteral("ghs"), listPartner());
    }
    const QString t = search.trimmed();
    // A single :k pattern is matched against name, g_jm, code and spec; a search that is empty or
    // all blanks adds no filter.
    if (!t.isEmpty()) {
        where += QStringLiteral(" and (a.g_name like :k escape '\\' or a.g_jm like :k escape '\\' or "
                                "a.g_sn like :k escape '\\' or a.gg_name like :k escape '\\')");
        r.params.insert(QStringLiteral("k"), likeAnywhere(t));
    }
    // The class tab sorts by g_cgpl descending, the other tab by id.
    r.sql = sql + where + (classTab ? QStringLiteral(" order by a.g_cgpl desc") : QStringLiteral(" order by a.id"));
    return r;
}

// With cs_kc on, any goods item is accepted without reading its stock.
bool TF_Cgth_Add::acceptGoods(const QString& code) {
    if (G.isOn(QStringLiteral("cs_kc"))) return true;
    // The stock counts in whole pieces: a fraction below one is no stock to return.
    const double kc = getSqlValue(QStringLiteral("select g_kc from jxc_goods where g_sn=:g"), {{QStringLiteral("g"), code}})
                          .toDouble();
    // Examples: g_kc 0.6 truncates to 0 and -2.5 to -2, and both are refused; 1.2 truncates to 1
    // and is accepted.
    if (std::trunc(kc) <= 0) {
        msgInfo(QStringLiteral("库存为零不能退货！"));
        return false;
    }
    return true;
}
