/*
 * Describes the goods picker and line dialog that the department requisition and return share, and
 * resolves which of the two windows they serve. departmentLineShape starts as a requisition line
 * priced at average cost with no amount field. departmentWindow reads the G.PassDocKind value that
 * the window's pickerForm or lineForm wrote, sets the shape's kind to match and returns that
 * window, and the picker then retitles itself by the resolved kind.
 */
#include "movements/bmly_add.h"

#include "core/forms.h"
#include "movements/bmly.h"
#include "movements/bmly_sele.h"
#include "security/rights.h"

DocLineShape departmentLineShape() {
    DocLineShape s;
    s.kind = DocKindId::Bmly;
    s.base = QStringLiteral("bmly");
    s.pickerObjectName = QStringLiteral("F_Bmly_Add");
    s.pickerTitle = QStringLiteral("领用商品添加");
    s.dialogObjectName = QStringLiteral("F_Bmly_Sele");
    s.dialogTitle = QStringLiteral("领用商品设置");
    s.selectHint = QStringLiteral("请输入商品编号或名称查询商品,查询到商品后添加到右边所选商品");
    s.newGoods = false;
    s.goodsFilters = false;
    s.priceCaption = QStringLiteral("成本价：");
    s.amountField = false;
    s.lastPrice = false;
    // The line price is always proposed rather than carried from an earlier entry.
    s.priceAlwaysProposed = true;  // always the current average cost
    s.rightCheck = checkRight;
    return s;
}

DocumentWindow* departmentWindow(DocLineShape& shape) {
    // Any PassDocKind other than "bmth" resolves to the requisition.
    const bool ret = G.PassDocKind == QLatin1String("bmth");
    shape.kind = ret ? DocKindId::Bmth : DocKindId::Bmly;
    if (ret) return form<TF_Bmth>();
    return form<TF_Bmly>();
}

TF_Bmly_Add::TF_Bmly_Add(QWidget* parent) : DocLinePicker(parent) { build(departmentLineShape()); }

DocumentWindow* TF_Bmly_Add::documentWindow() {
    DocumentWindow* w = departmentWindow(m_shape);
    // The title follows the kind just resolved, so calling documentWindow also keeps the caption
    // current.
    setWindowTitle(m_shape.kind == DocKindId::Bmth ? QStringLiteral("退回商品添加") : QStringLiteral("领用商品添加"));
    return w;
}
QDialog* TF_Bmly_Add::lineForm() { return form<TF_Bmly_Sele>(); }
