#include "movements/scrk_sele.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "movements/scrk.h"
#include "movements/scrk_add.h"

TF_Scrk_Sele::TF_Scrk_Sele(QWidget* parent) : DocLineDialog(parent) { build(productionLineSpec()); }

DocumentWindow* TF_Scrk_Sele::documentWindow() {
    DocumentWindow* w = productionWindow(m_spec);
    setWindowTitle(m_spec.kind == DocKindId::Sctk ? QStringLiteral("生产退库商品设置") : QStringLiteral("生产入库商品设置"));
    return w;
}

// No purchase history here: a production line is priced at the goods' average cost.
void TF_Scrk_Sele::openHistory(const QString&, const QString&) { F_DataModule->query(QStringLiteral("Q_JhLs"))->close(); }

double TF_Scrk_Sele::proposedPrice(DataQuery* goods) { return goods->asFloat(QStringLiteral("g_pjjj")); }
