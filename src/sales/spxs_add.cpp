/*
 * Builds the sale's goods pickers on the shared DocLinePicker. The protected constructor's gifts
 * flag selects the gift or the sale line shape and the matching line dialog; TF_Spxs_Add2 is the
 * gift variant. New goods are added through the purchase receipt's goods form. Goods are accepted
 * by the stock on the current grid row.
 */
#include "sales/spxs_add.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "purchasing/cgjh_goods_add.h"
#include "sales/salesdoc.h"
#include "sales/spxs.h"
#include "sales/spxs_sele.h"

TF_Spxs_Add::TF_Spxs_Add(QWidget* parent) : TF_Spxs_Add(false, parent) {}

TF_Spxs_Add::TF_Spxs_Add(bool gifts, QWidget* parent) : DocLinePicker(parent), m_gifts(gifts) {
    DocLineShape s = saleLineShape(gifts);
    build(s);
}

TF_Spxs_Add2::TF_Spxs_Add2(QWidget* parent) : TF_Spxs_Add(true, parent) {}

DocumentWindow* TF_Spxs_Add::documentWindow() { return form<TF_Spxs>(); }

QDialog* TF_Spxs_Add::lineForm() {
    if (m_gifts) return form<TF_Spxs_Sele2>();
    return form<TF_Spxs_Sele>();
}

QDialog* TF_Spxs_Add::newGoodsForm() { return form<TF_Cgjh_Goods_Add>(); }

bool TF_Spxs_Add::acceptGoods(const QString& code) {
    Q_UNUSED(code);
    DataQuery* q = activeGoodsGrid()->query();
    // Stock comes from kc_sl of the active grid's current row, not from a lookup by `code`; with
    // cs_kc on, goods without stock are accepted too.
    if (q->asFloat(QStringLiteral("kc_sl")) > 0 || G.isOn(QStringLiteral("cs_kc"))) return true;
    msgInfo(QStringLiteral("库存为零不能销售！"));
    return false;
}
