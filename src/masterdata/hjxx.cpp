/*
 * Shelf dictionary list over jxc_hjxx: the shared list window does the listing, while this class
 * supplies its add dialog, a guarded delete and the goods dialogs whose shelf box it refills.
 */
#include "masterdata/hjxx.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "masterdata/hjxx_add.h"

// The base gets the table, its code and name columns, the shared query Q_Hjxx, and the window's
// titles and messages.
TF_HJxx::TF_HJxx(QWidget* parent)
    : DictListWindow({QStringLiteral("jxc_hjxx"), QStringLiteral("hj_sn"), QStringLiteral("hj_name"),
                      QStringLiteral("Q_Hjxx"), QStringLiteral("货架信息"), QStringLiteral("货架编号"),
                      QStringLiteral("货架名称"), QStringLiteral("货架名称必须填写！"),
                      QStringLiteral("您确定要删除该货架信息吗！")},
                     parent) {
    setObjectName(QStringLiteral("F_HJxx"));
}

QDialog* TF_HJxx::addDialog() { return form<TF_Hjxx_Add>(); }

bool TF_HJxx::deleteCurrent() {
    // Code 100001 is refused with the default-shelf message before any question is asked; both
    // this and a cancelled confirmation return false.
    if (currentSn() == QLatin1String("100001")) {
        msgInfo(QStringLiteral("默认货架不能删除！"));
        return false;
    }
    if (!msgConfirm(m_member.deleteConfirm)) return false;
    // Deletes the row the list query stands on, then refills the list.
    listQuery()->deleteRecord();
    refill();
    return true;
}

// Each entry pairs a caller name with its dialog class and that dialog's shelf box, comHjxx.
QList<DictCaller> TF_HJxx::callers() const {
    return {{QStringLiteral("spxxgl_add"), QStringLiteral("TF_Spxxgl_Add"), QStringLiteral("comHjxx")},
            {QStringLiteral("spxxgl_modi"), QStringLiteral("TF_Spxxgl_Modi"), QStringLiteral("comHjxx")},
            {QStringLiteral("cgjh_goods_add"), QStringLiteral("TF_Cgjh_Goods_Add"), QStringLiteral("comHjxx")}};
}

void TF_HJxx::fillCallerCombo(QComboBox* combo) {
    refillGoodsCombo(combo, QStringLiteral("jxc_hjxx"), QStringLiteral("hj_name"), QStringLiteral("增加新货架..."),
                     QStringLiteral("id"), currentName());
}
