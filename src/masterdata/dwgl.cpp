/*
 * The unit-of-measure member of the dictionary list family: table jxc_dw and query Q_Dw go to
 * DictListWindow, and this class adds the add dialog, the delete, and the three goods dialogs
 * whose ComDw combo box is refilled.
 */
#include "masterdata/dwgl.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "masterdata/dwgl_add.h"

TF_Dwgl::TF_Dwgl(QWidget* parent)
    : DictListWindow({QStringLiteral("jxc_dw"), QStringLiteral("dw_sn"), QStringLiteral("dw_name"), QStringLiteral("Q_Dw"),
                      QStringLiteral("单位管理"), QStringLiteral("编号"), QStringLiteral("单位名称"),
                      QStringLiteral("单位名称必须填写！"), QStringLiteral("您确定要删除该单位信息吗！")},
                     parent) {
    setObjectName(QStringLiteral("F_Dwgl"));
}

QDialog* TF_Dwgl::addDialog() { return form<TF_Dwgl_Add>(); }

bool TF_Dwgl::deleteCurrent() {
    // Deleted with SQL on jxc_dw by the current code, so the list query is opened again to drop
    // the row, and refill() fills the caller's combo box again from the table.
    if (!msgConfirm(m_member.deleteConfirm)) return false;
    execSql(QStringLiteral("delete from jxc_dw where dw_sn=:sn"), {{QStringLiteral("sn"), currentSn()}});
    listQuery()->open();
    refill();
    return true;
}

QList<DictCaller> TF_Dwgl::callers() const {
    return {{QStringLiteral("spxxgl_add"), QStringLiteral("TF_Spxxgl_Add"), QStringLiteral("ComDw")},
            {QStringLiteral("spxxgl_modi"), QStringLiteral("TF_Spxxgl_Modi"), QStringLiteral("ComDw")},
            {QStringLiteral("cgjh_goods_add"), QStringLiteral("TF_Cgjh_Goods_Add"), QStringLiteral("ComDw")}};
}

void TF_Dwgl::fillCallerCombo(QComboBox* combo) {
    // Units are listed newest first, with the list's current name selected.
    refillGoodsCombo(combo, QStringLiteral("jxc_dw"), QStringLiteral("dw_name"), QStringLiteral("增加新单位..."),
                     QStringLiteral("id desc"), currentName());
}
