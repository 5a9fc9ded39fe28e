/*
 * Supplier type dictionary. typeShape fills a PartnerDictShape with the jxc_ghstype table, the
 * Q_GhsType query, column names, captions and messages, and PartnerDictForm runs the form from
 * that shape. refillCaller then refreshes the type list of the supplier form that opened it.
 */
#include "masterdata/ghsgl_type.h"

#include "core/forms.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_modi.h"

namespace {
PartnerDictShape typeShape() {
    PartnerDictShape s;
    s.tabCaption = QStringLiteral("供货商类型设置");
    s.table = QStringLiteral("jxc_ghstype");
    s.queryName = QStringLiteral("Q_GhsType");
    s.snCol = QStringLiteral("gt_sn");
    s.nameCol = QStringLiteral("gt_name");
    s.defaultCol = QStringLiteral("gt_default");
    s.nameCaption = QStringLiteral("供货商类型");
    s.editLabel = QStringLiteral("供货商类型：");
    s.msgNameEmpty = QStringLiteral("供货商类型名称必须填写！");
    s.msgInUse = QStringLiteral("该类型供货商在使用，不能删除！");
    s.msgConfirmDelete = QStringLiteral("您确定要删除当前类型吗！");
    // A type counts as in use once any jxc_ghsxx row carries its name; limit 1 stops at the first
    // match.
    s.inUseSql = QStringLiteral("select gt_name from jxc_ghsxx where gt_name=:name limit 1");
    return s;
}
}  // namespace

TF_Ghsgl_Type::TF_Ghsgl_Type(QWidget* parent) : PartnerDictForm(typeShape(), parent) {
    setObjectName(QStringLiteral("F_Ghsgl_Type"));
}

void TF_Ghsgl_Type::refillCaller(const QString& caller, const QString& name) {
    // Only the two supplier edit callers are handled; any other caller name leaves every form
    // untouched.
    if (caller == QLatin1String("ghsgl_add")) form<TF_Ghsgl_Add>()->refillTypes(name);
    else if (caller == QLatin1String("ghsgl_modi")) form<TF_Ghsgl_Modi>()->refillTypes(name);
}
