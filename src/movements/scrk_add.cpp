/*
 * Describes the goods picker and line dialog that the production receipt and the defective-goods
 * return share, and resolves which window they serve. productionWindow reads the G.PassDocKind
 * value set by the window's pickerForm or lineForm, sets the shape's kind to Sctk or Scrk and
 * returns that window. The picker keeps its fixed title.
 */
#include "movements/scrk_add.h"

#include "core/forms.h"
#include "movements/scrk.h"
#include "movements/scrk_sele.h"
#include "security/rights.h"

DocLineShape productionLineShape() {
    DocLineShape s;
    // The shape starts as a receipt, and productionWindow switches the kind when the return opened
    // the dialog.
    s.kind = DocKindId::Scrk;
    s.base = QStringLiteral("scrk");
    s.pickerObjectName = QStringLiteral("F_Scrk_Add");
    s.pickerTitle = QStringLiteral("添加商品");
    s.dialogObjectName = QStringLiteral("F_Scrk_Sele");
    s.dialogTitle = QStringLiteral("生产入库商品设置");
    s.newGoods = false;
    s.goodsFilters = false;
    s.priceCaption = QStringLiteral("成本价：");
    s.lastPrice = false;
    s.rightCheck = checkRight;
    return s;
}

DocumentWindow* productionWindow(DocLineShape& shape) {
    // Any PassDocKind other than "sctk" resolves to the receipt.
    const bool ret = G.PassDocKind == QLatin1String("sctk");
    shape.kind = ret ? DocKindId::Sctk : DocKindId::Scrk;
    if (ret) return form<TF_Sctk>();
    return form<TF_Scrk>();
}

TF_Scrk_Add::TF_Scrk_Add(QWidget* parent) : DocLinePicker(parent) { build(productionLineShape()); }

DocumentWindow* TF_Scrk_Add::documentWindow() { return productionWindow(m_shape); }
QDialog* TF_Scrk_Add::lineForm() { return form<TF_Scrk_Sele>(); }
