/*
 * Builds the production line dialog from the shared shape. finishBuild(false) hides the history
 * grid but leaves the cost editable, and documentWindow resolves the window and retitles the
 * dialog by kind.
 */
#include "movements/scrk_sele.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "movements/scrk.h"
#include "movements/scrk_add.h"

TF_Scrk_Sele::TF_Scrk_Sele(QWidget* parent) : AverageCostLineDialog(parent) {
    build(productionLineShape());
    finishBuild(false);
}

DocumentWindow* TF_Scrk_Sele::documentWindow() {
    DocumentWindow* w = productionWindow(m_shape);
    setWindowTitle(m_shape.kind == DocKindId::Sctk ? QStringLiteral("生产退库商品设置") : QStringLiteral("生产入库商品设置"));
    return w;
}
