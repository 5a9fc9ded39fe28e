/*
 * The colour member of the dictionary list family: table, columns, query and texts go to
 * DictListWindow, and this class adds the add dialog, the delete, and the three goods dialogs
 * whose comColor combo box is refilled.
 */
#include "masterdata/color.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "masterdata/color_add.h"

TF_Color::TF_Color(QWidget* parent)
    : DictListWindow({QStringLiteral("jxc_color"), QStringLiteral("color_sn"), QStringLiteral("color_name"),
                      QStringLiteral("Q_Color"), QStringLiteral("颜色管理"), QStringLiteral("编号"),
                      QStringLiteral("颜色名称"), QStringLiteral("颜色名称必须填写！"),
                      QStringLiteral("您确定要删除该颜色信息吗！")},
                     parent) {
    setObjectName(QStringLiteral("F_Color"));
}

QDialog* TF_Color::addDialog() { return form<TF_Color_Add>(); }

bool TF_Color::deleteCurrent() {
    // The row is removed with SQL on jxc_color, not through the list query, so the query is opened
    // again to drop it from the grid, and refill() fills the caller's combo box again from the
    // table.
    if (!msgConfirm(m_member.deleteConfirm)) return false;
    execSql(QStringLiteral("delete from jxc_color where color_sn=:sn"), {{QStringLiteral("sn"), currentSn()}});
    listQuery()->open();
    refill();
    return true;
}

QList<DictCaller> TF_Color::callers() const {
    return {{QStringLiteral("spxxgl_add"), QStringLiteral("TF_Spxxgl_Add"), QStringLiteral("comColor")},
            {QStringLiteral("spxxgl_modi"), QStringLiteral("TF_Spxxgl_Modi"), QStringLiteral("comColor")},
            {QStringLiteral("cgjh_goods_add"), QStringLiteral("TF_Cgjh_Goods_Add"), QStringLiteral("comColor")}};
}

void TF_Color::fillCallerCombo(QComboBox* combo) {
    // Sorted newest first; the entry selected is the name on the list's current row.
    refillGoodsCombo(combo, QStringLiteral("jxc_color"), QStringLiteral("color_name"), QStringLiteral("增加新颜色..."),
                     QStringLiteral("id desc"), currentName());
}
