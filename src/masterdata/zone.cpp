/*
 * Sets up the shared partner dictionary form for zones in jxc_zone, using columns, captions and
 * messages from zoneShape. After a change, refillCaller asks the calling supplier or customer add
 * or modify form to refill its zone list. A zone counts as in use while any supplier or customer
 * names it.
 */
#include "masterdata/zone.h"

#include "core/forms.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_modi.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_modi.h"

namespace {
PartnerDictShape zoneShape() {
    PartnerDictShape s;
    s.tabCaption = QStringLiteral("所属地区设置");
    s.table = QStringLiteral("jxc_zone");
    s.queryName = QStringLiteral("Q_Zone");
    s.snCol = QStringLiteral("z_sn");
    s.nameCol = QStringLiteral("z_name");
    s.defaultCol = QStringLiteral("z_default");
    s.nameCaption = QStringLiteral("所属地区");
    s.editLabel = QStringLiteral("所属地区：");
    s.msgNameEmpty = QStringLiteral("地区名称必须填写！");
    // One message for both sides, as the operators know it.
    s.msgInUse = QStringLiteral("该地区供货商在使用，不能删除！");
    s.msgConfirmDelete = QStringLiteral("您确定要删除当前地区吗！");
    // A row comes back if either suppliers or customers use the name, so a zone used only by
    // customers is refused too, with the shared message.
    s.inUseSql = QStringLiteral("select 1 where exists (select 1 from jxc_ghsxx where z_name=:name) "
                                "or exists (select 1 from jxc_khxx where z_name=:name)");
    return s;
}
}  // namespace

TF_Zone::TF_Zone(QWidget* parent) : PartnerDictForm(zoneShape(), parent) { setObjectName(QStringLiteral("F_Zone")); }

void TF_Zone::refillCaller(const QString& caller, const QString& name) {
    // Callers are matched by exact name, and an unknown caller gets no refill.
    if (caller == QLatin1String("ghsgl_add")) form<TF_Ghsgl_Add>()->refillZones(name);
    else if (caller == QLatin1String("ghsgl_modi")) form<TF_Ghsgl_Modi>()->refillZones(name);
    else if (caller == QLatin1String("khgl_add")) form<TF_Khgl_Add>()->refillZones(name);
    else if (caller == QLatin1String("khgl_modi")) form<TF_Khgl_Modi>()->refillZones(name);
}
