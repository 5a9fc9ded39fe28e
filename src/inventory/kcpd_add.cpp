/*
 * Builds the one DocLineShape that the stock-take's goods picker and count dialog are both built
 * from, so the two dialogs agree on kind, captions, basket columns and the right check. Prices,
 * amounts, last prices, history and line notes are switched off, and the basket's ts_dj column is
 * captioned as stock. Each class's documentWindow points back to TF_Kcpd, and the picker hands off
 * to TF_Kcpd_Sele as its line form.
 */
#include "inventory/kcpd_add.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "inventory/kcpd.h"
#include "security/rights.h"

using F = GridFormat;

DocLineShape stockTakeLineShape() {
    DocLineShape s;
    s.kind = DocKindId::Kcpd;
    s.base = QStringLiteral("kcpd");
    s.pickerObjectName = QStringLiteral("F_Kcpd_Add");
    s.pickerTitle = QStringLiteral("盘点商品添加");
    s.dialogObjectName = QStringLiteral("F_Kcpd_Sele");
    s.dialogTitle = QStringLiteral("盘点商品设置");
    s.selectHint = QStringLiteral("把左侧选中的的商品添加到当前的采购单据上!--快捷键 F8");
    s.newGoods = false;
    s.goodsFilters = false;
    s.goodsPriceColumn = GridColumn{};  // no price column
    s.goodsOrder = QStringLiteral("g_xspl");
    s.pricesAreCosts = false;
    s.priced = false;
    s.amountField = false;
    s.lastPrice = false;
    s.history = false;
    s.lineNotes = false;
    s.quantityCaption = QStringLiteral("盘点数量：");
    // The goods block, the count and the buttons need this height at the program's font.
    s.dialogSize = QSize(506, 250);
    s.stockProposed = true;
    s.basketColumns = {{"g_sn", "商品编号", F::Text, 64}, {"g_name", "商品名称", F::Text, 80},
                       {"dw_name", "单位", F::Text, 32}, {"ts_dj", "库存数量", F::Quantity, 56},
                       {"ts_sl", "盘点数量", F::Quantity, 56}};
    s.basketSums = {QStringLiteral("ts_dj"), QStringLiteral("ts_sl")};
    s.rightCheck = checkRight;
    return s;
}

TF_Kcpd_Add::TF_Kcpd_Add(QWidget* parent) : DocLinePicker(parent) { build(stockTakeLineShape()); }

DocumentWindow* TF_Kcpd_Add::documentWindow() { return form<TF_Kcpd>(); }
QDialog* TF_Kcpd_Add::lineForm() { return form<TF_Kcpd_Sele>(); }

TF_Kcpd_Sele::TF_Kcpd_Sele(QWidget* parent) : DocLineDialog(parent) { build(stockTakeLineShape()); }

DocumentWindow* TF_Kcpd_Sele::documentWindow() { return form<TF_Kcpd>(); }

// The shape turns history off, so this override ignores both arguments and opens nothing.
void TF_Kcpd_Sele::openHistory(const QString&, const QString&) {}

// A refused count shows the message and returns false; a count of zero or more is accepted.
bool TF_Kcpd_Sele::acceptQuantity(double q) {
    if (q < 0) {
        msgInfo(QStringLiteral("数量不能为负数！"));
        return false;
    }
    return true;
}
