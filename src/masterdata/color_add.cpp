#include "masterdata/color_add.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "masterdata/color.h"

TF_Color_Add::TF_Color_Add(QWidget* parent) : DictAddDialog(QStringLiteral("颜色"), QStringLiteral("颜色名称："), 16, parent) {
    setObjectName(QStringLiteral("F_Color_Add"));
}

bool TF_Color_Add::saveName(const QString& name) {
    const QString sn = getNewSn(QStringLiteral("jxc_color"), QStringLiteral("color_sn"));
    execSql(QStringLiteral("insert into jxc_color (color_sn,color_name) values (:sn,:name)"),
            {{QStringLiteral("sn"), sn}, {QStringLiteral("name"), name}});
    F_DataModule->query(QStringLiteral("Q_Color"))->open();  // newest first: the new colour is current
    // The goods dialog that asked for a colour gets it at once.
    if (G.GoodsAddCaller == QLatin1String("spxxgl_add") || G.GoodsAddCaller == QLatin1String("spxxgl_modi") ||
        G.GoodsAddCaller == QLatin1String("cgjh_goods_add"))
        form<TF_Color>()->refill();
    return true;
}
