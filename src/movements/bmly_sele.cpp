/*
 * Builds the line dialog of both department windows from the shared shape. finishBuild(true) hides
 * the history grid and makes the cost read-only, so the line takes the average cost.
 * acceptQuantity refuses a requisition quantity above the displayed stock and any quantity of zero
 * or below, each with its own message.
 */
#include "movements/bmly_sele.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "movements/bmly.h"
#include "movements/bmly_add.h"

#include <QLabel>

TF_Bmly_Sele::TF_Bmly_Sele(QWidget* parent) : AverageCostLineDialog(parent) {
    build(departmentLineShape());
    finishBuild(true);
}

DocumentWindow* TF_Bmly_Sele::documentWindow() {
    DocumentWindow* w = departmentWindow(m_shape);
    setWindowTitle(m_shape.kind == DocKindId::Bmth ? QStringLiteral("退回商品设置") : QStringLiteral("领用商品设置"));
    return w;
}



bool TF_Bmly_Sele::acceptQuantity(double q) {
    // A requisition may not take more than the stock shown; a return is never limited.
    if (m_shape.kind == DocKindId::Bmly && q > roundStored(gkc->text().toDouble())) {
        msgInfo(QStringLiteral("领用数量不能大于库存数量，重新输入！"));
        return false;
    }
    if (q == 0) {
        msgInfo(QStringLiteral("数量不能为0，重新输入！"));
        return false;
    }
    if (q < 0) {
        msgInfo(QStringLiteral("数量不能为负数！"));
        return false;
    }
    return true;
}
