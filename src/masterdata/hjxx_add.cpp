/*
 * Adds a shelf: the name typed into the shared add dialog becomes a new row of the shared Q_Hjxx
 * query under a freshly generated hj_sn.
 */
#include "masterdata/hjxx_add.h"

#include "core/datamodule.h"
#include "core/helpers.h"

TF_Hjxx_Add::TF_Hjxx_Add(QWidget* parent)
    : DictAddDialog(QStringLiteral("增加货架信息"), QStringLiteral("货架名称："), 16, parent) {
    setObjectName(QStringLiteral("F_Hjxx_Add"));
}

bool TF_Hjxx_Add::saveName(const QString& name) {
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Hjxx"));
    // The query is opened first so that append has a dataset to add to.
    if (!q->isOpen()) q->open();
    const QString sn = getNewSn(QStringLiteral("jxc_hjxx"), QStringLiteral("hj_sn"));
    q->append();
    q->setField(QStringLiteral("hj_sn"), sn);
    q->setField(QStringLiteral("hj_name"), name);
    q->post();
    return true;
}
