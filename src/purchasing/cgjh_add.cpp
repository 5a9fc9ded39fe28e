/*
 * Describes the purchase goods picker and the line shape that it shares with the purchase line
 * dialog. The picker is built from purchaseLineShape, searches the catalogue through Q_GoodsJh and
 * opens the purchase line dialog and new-goods dialog. There is a single purchase window, so
 * documentWindow returns it directly, without the PassDocKind lookup that the department and
 * production pickers use.
 */
#include "purchasing/cgjh_add.h"

#include "core/forms.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_goods_add.h"
#include "purchasing/cgjh_sele.h"
#include "security/rights.h"

DocLineShape purchaseLineShape() {
    DocLineShape s;
    s.kind = DocKindId::Cgjh;
    s.base = QStringLiteral("cgjh");
    s.pickerObjectName = QStringLiteral("F_Cgjh_Add");
    s.pickerTitle = QStringLiteral("增加商品(采购进货)");
    s.dialogObjectName = QStringLiteral("F_Cgjh_Sele");
    s.dialogTitle = QStringLiteral("商品信息(采购进货)");
    s.goodsQuery = QStringLiteral("Q_GoodsJh");
    // The hint names F8 as the key that moves the selection into the document.
    s.selectHint = QStringLiteral("把左侧选中的的商品添加到当前的采购单据上!--快捷键 F8");
    s.rightCheck = checkRight;
    return s;
}

TF_Cgjh_Add::TF_Cgjh_Add(QWidget* parent) : DocLinePicker(parent) { build(purchaseLineShape()); }

DocumentWindow* TF_Cgjh_Add::documentWindow() { return form<TF_Cgjh>(); }
QDialog* TF_Cgjh_Add::lineForm() { return form<TF_Cgjh_Sele>(); }
QDialog* TF_Cgjh_Add::newGoodsForm() { return form<TF_Cgjh_Goods_Add>(); }
