/*
 * Reads and describes operator rights, which are kept as strings of '1' characters in the current
 * role's jxc_role row. checkRight reads one character of one column. rightGroups builds the fixed
 * tree of labelled leaves and their refusal texts, and rightRefusalText looks a text up by column
 * and position. requireRights and requireRight combine these, showing the refusal message when a
 * right is missing. Every check queries the database again rather than caching the role.
 */
#include "security/rights.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/prompts.h"

namespace {

// rcgl is accepted here, but no group in rightGroups uses it, so rightRefusalText finds no text
// for it.
const QStringList& rightColumns() {
    static const QStringList cols{QStringLiteral("cggl"), QStringLiteral("xsgl"), QStringLiteral("kcgl"),
                                  QStringLiteral("tjgl"), QStringLiteral("wlzk"), QStringLiteral("qtcz"),
                                  QStringLiteral("rcgl")};
    return cols;
}

RightGroup group(const char* caption, const char* column,
                 std::initializer_list<std::pair<const char*, const char*>> leaves) {
    RightGroup g{QString::fromUtf8(caption), QString::fromLatin1(column), {}};
    // Positions count from 1 in listing order. For example, the third cggl leaf, "采购退货录入", gets
    // position 3.
    int pos = 0;
    for (const auto& [label, refusal] : leaves)
        g.rights.append({g.column, ++pos, QString::fromUtf8(label), QString::fromUtf8(refusal)});
    return g;
}

}  // namespace

bool checkRight(const QString& column, int position) {
    // The column name goes into the statement text, so only the seven right strings are accepted.
    if (position < 1 || !rightColumns().contains(column)) return false;
    const QString v = getSqlValue(QStringLiteral("select ") + column + QStringLiteral(" from jxc_role where r_sn=:sn"),
                                  {{QStringLiteral("sn"), G.CurrentRoleSn}});
    // Example: with v = "1011", position 2 reads '0' and is denied, position 4 reads '1' and is
    // granted, and position 5 lies past the end and is denied.
    return position <= v.size() && v.at(position - 1) == QLatin1Char('1');
}

const QList<RightGroup>& rightGroups() {
    // Built once, on the first call. The order of the leaves fixes their positions, so inserting a
    // leaf mid-group would shift every later position and change what the stored role strings
    // mean. An empty refusal, as on the 审核 leaves, makes requireRight fall back to its generic
    // message.
    static const QList<RightGroup> groups{
        group("入库管理", "cggl",
              {{"采购入库录入", "采购入库！"},
               {"采购入库审核", ""},
               {"采购退货录入", "采购退货！"},
               {"采购退货审核", ""},
               {"生产入库录入", "生产入库！"},
               {"生产入库审核", ""},
               {"次品返工录入", "次品返工！"},
               {"次品返工审核", ""},
               {"入库统计", "入库统计！"},
               {"退货统计", "退货统计！"},
               {"商品库存查询", "商品库存查询！"}}),
        group("出库管理", "xsgl",
              {{"商品销售录入", "商品销售！"},
               {"商品销售审核", ""},
               {"顾客退货录入", "顾客退货！"},
               {"顾客退货审核", ""},
               {"部门领用录入", "部门领用！"},
               {"部门领用审核", ""},
               {"部门退回录入", "部门退回！"},
               {"部门退回审核", ""},
               {"出库统计", "出库统计！"},
               {"退库统计", "退库统计！"},
               {"商品库存查询", "商品库存查询！"}}),
        group("库存管理", "kcgl",
              {{"库存盘点录入", "库存盘点录入！"},
               {"库存盘点审核", ""},
               {"商品库存查询", "商品库存查询！"},
               {"库存报警", "库存报警！"}}),
        group("统计报表", "tjgl",
              {{"进销存明细表", "进销存明细表！"},
               {"进销存汇总表", "进销存汇总表！"},
               {"收货对帐单", "收货对帐单！"},
               {"发货对帐单", "发货对帐单！"},
               {"发货成本统计", "发货成本统计！"},
               {"销售毛利统计", "销售毛利统计！"},
               {"商品库存查询", "商品库存查询！"}}),
        group("往来帐款", "wlzk",
              {{"应收登记", "应收登记！"},
               {"收款登记", "收款登记！"},
               {"应收帐表", "应收帐表！"},
               {"应付登记", "应付登记！"},
               {"付款登记", "付款登记！"},
               {"应付帐表", "应付帐表！"},
               {"商品库存查询", "商品库存查询！"}}),
        group("其它操作", "qtcz",
              {{"商品管理", "商品信息管理！"},
               {"供货商设置", "供货商管理！"},
               {"客户设置", "客户管理！"},
               {"部门管理", "部门管理！"},
               {"系统设置", "系统设置！"},
               {"操作员设置", "操作员设置！"},
               {"角色管理", "角色管理！"},
               {"帐套管理", "帐套管理！"},
               {"报表设计", "报表设计！"},
               {"备份/恢复数据库", "备份/恢复数据库！"},
               {"数据清理", "数据清理！"},
               {"年终结算", "年终结算！"},
               {"显示商品成本价", ""}}),
    };
    return groups;
}

QString rightRefusalText(const QString& column, int position) {
    // The first group with a matching column decides. If the position is out of range there, the
    // loop goes on to the remaining groups and, finding none, returns "".
    for (const RightGroup& g : rightGroups()) {
        if (g.column != column) continue;
        if (position >= 1 && position <= g.rights.size()) return g.rights.at(position - 1).refusal;
    }
    return {};
}

QString refusalMessage(const QString& refusalText) { return QStringLiteral("您没有权限进行") + refusalText; }

// Within one check, any granted position is enough; across checks, all must pass, and the first
// failure stops further queries. With no positions nothing is granted, and the message ends in an
// empty text. Unlike requireRight, this function lets a database error from checkRight propagate.
bool requireRights(const QList<RightCheck>& checks) {
    for (const RightCheck& c : checks) {
        bool granted = false;
        for (int p : c.positions) {
            if (checkRight(c.column, p)) {
                granted = true;
                break;
            }
        }
        if (granted) continue;
        const QString text = !c.refusal.isEmpty() ? c.refusal
                             : c.positions.isEmpty() ? QString()
                                                     : rightRefusalText(c.column, c.positions.first());
        msgInfo(refusalMessage(text));
        return false;
    }
    return true;
}

bool requireRight(const QString& column, int position) {
    bool granted = false;
    try {
        granted = checkRight(column, position);
    } catch (const std::exception&) {
        granted = false;  // a right that cannot be read is not granted
    }
    if (granted) return true;
    const QString text = rightRefusalText(column, position);
    // Where the leaf has no refusal text, the generic message replaces a bare "您没有权限进行".
    msgInfo(text.isEmpty() ? QStringLiteral("您没有此项操作权限！") : refusalMessage(text));
    return false;
}
