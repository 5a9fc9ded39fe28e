/*
 * Both sale line dialogs share one class. m_gift, fixed by the constructor, picks the line shape
 * and which checks confirmLine makes, and TF_Spxs_Sele2 is the gift variant. The overrides give
 * DocLineDialog the sales window, the customer's sales history and the proposed price.
 */
#include "sales/spxs_sele.h"

#include "books/salesrules.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "sales/salesdoc.h"
#include "sales/spxs.h"

#include <QLabel>

TF_Spxs_Sele::TF_Spxs_Sele(QWidget* parent) : TF_Spxs_Sele(false, parent) {}

TF_Spxs_Sele::TF_Spxs_Sele(bool gift, QWidget* parent) : DocLineDialog(parent), m_gift(gift) {
    build(saleLineShape(gift));
}

TF_Spxs_Sele2::TF_Spxs_Sele2(QWidget* parent) : TF_Spxs_Sele(true, parent) {}

DocumentWindow* TF_Spxs_Sele::documentWindow() { return form<TF_Spxs>(); }

void TF_Spxs_Sele::openHistory(const QString& goods, const QString& partner) { openSalesHistory(goods, partner); }

double TF_Spxs_Sele::proposedPrice(DataQuery* goods) {
    // A quote of the customer counts for a new line only; an edited line keeps its own price.
    const bool quote = G.FormMode == shape().base + QStringLiteral("_add");
    return saleLinePrice(linePartner(), goods->asString(QStringLiteral("g_sn")), quote);
}

// The stock is read from the gkc field, so a quantity up to that stock passes without a question.
// A gift line checks only the stock. A sold line first compares the discounted price with the
// goods' g_pjjj: price 10 at rate 0.8 gives 8, and a cost of 8 already asks. Declining that
// question returns false before any stock check.
bool TF_Spxs_Sele::confirmLine(double price, double rate, double qty) {
    const double stock = gkc->text().toDouble();
    if (m_gift) {
        return qty <= stock ||
               msgConfirm(QStringLiteral("库存数量小于赠送数量，赠送后将产生负库存，继续赠送吗?"));
    }
    const double cost = getSqlValue(QStringLiteral("select g_pjjj from jxc_goods where g_sn=:g"),
                                    {{QStringLiteral("g"), gsn->text()}})
                            .toDouble();
    if (roundStored(price * rate) <= roundStored(cost) &&
        !msgConfirm(QStringLiteral("打折后售价小于进价，继续销售吗?")))
        return false;
    return qty <= stock ||
           msgConfirm(QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?"));
}
