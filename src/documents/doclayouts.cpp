#include "documents/doclayouts.h"

#include <QList>
#include <functional>

namespace {

const QString kPageStyle = QStringLiteral(
    "<style>body{font-family:'Noto Sans CJK SC';font-size:10pt;} table{border-collapse:collapse;}"
    " .grid td,.grid th{border:1px solid #000;padding:2px 4px;} .num{text-align:right;}"
    " h2{text-align:center;margin:4px;} .blk td{padding:2px 4px;border:1px solid #000;}</style>");

// The purchase documents' built-in layout over the line columns <p>_dj, <p>_sl, <p>_zje; without cost
// the price and amount columns are left out. The return prints no line note: its last column is the
// document's own note ("单据说明").
QString purchaseLayout(bool cost, const QString& title, const QString& p, bool lineNote) {
    const QString noteHead = lineNote ? QStringLiteral("<th>备注</th>") : QStringLiteral("<th>单据说明</th>");
    const QString noteCell = lineNote ? QStringLiteral("<td>{{t_ph}}</td>") : QStringLiteral("<td></td>");
    QString lineHead = QStringLiteral("<th>序号</th><th>商品名称</th><th>商品编号</th><th>单位</th><th>规格型号</th>");
    QString lineBand = QStringLiteral("<td>{{序号}}</td><td>{{g_name}}</td><td>{{g_sn}}</td><td>{{dw_name}}</td><td>{{gg_name}}</td>");
    QString sumRow = QStringLiteral("<td colspan=\"5\">合计</td>");
    if (cost) {
        lineHead += QStringLiteral("<th>单价</th><th>数量</th><th>总金额</th>") + noteHead;
        lineBand += QStringLiteral("<td class=\"num\">{{%1_dj|money}}</td><td class=\"num\">{{%1_sl|qty}}</td>"
                                   "<td class=\"num\">{{%1_zje|money}}</td>")
                        .arg(p) +
                    noteCell;
        sumRow += QStringLiteral("<td></td><td class=\"num\">{{sum:%1_sl|qty}}</td><td class=\"num\">{{sum:%1_zje|money}}</td>"
                                 "<td>备注：{{Note}}</td>")
                      .arg(p);
    } else {
        lineHead += QStringLiteral("<th>数量</th>") + noteHead;
        lineBand += QStringLiteral("<td class=\"num\">{{%1_sl|qty}}</td>").arg(p) + noteCell;
        sumRow += QStringLiteral("<td class=\"num\">{{sum:%1_sl|qty}}</td><td>备注：{{Note}}</td>").arg(p);
    }
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\">") + kPageStyle + QStringLiteral("</head><body>");
    html += QStringLiteral("<h2>") + title + QStringLiteral("</h2>");
    html += QStringLiteral("<table width=\"100%\"><tr><td>开单日期：{{jhDate}}</td><td align=\"right\">单号：{{gl_djh}}</td></tr></table>");
    html += QStringLiteral("<table class=\"blk\" width=\"100%\"><tr><td rowspan=\"3\" width=\"6%\" align=\"center\">购货<br>单位</td>"
                           "<td width=\"12%\">单位名称</td><td>{{comName}}</td></tr><tr><td>联系地址</td><td>{{comAddress}}</td></tr>"
                           "<tr><td>联系电话</td><td>{{comTele}}</td></tr></table>");
    html += QStringLiteral("<table class=\"grid\" width=\"100%\"><thead><tr>") + lineHead + QStringLiteral("</tr></thead><tr data-band=\"detail\">") +
            lineBand + QStringLiteral("</tr><tr>") + sumRow + QStringLiteral("</tr></table>");
    html += QStringLiteral("<table class=\"blk\" width=\"100%\"><tr><td rowspan=\"2\" width=\"6%\" align=\"center\">销货<br>单位</td>"
                           "<td width=\"12%\">供货商名称</td><td>{{ghsName}}</td><td width=\"12%\">联系人</td><td>{{ghsLxr}}</td></tr>"
                           "<tr><td>联系地址</td><td>{{ghsAddress}}</td><td>联系电话</td><td>{{ghsTele}}</td></tr></table>");
    html += QStringLiteral("<table width=\"100%\"><tr>");
    if (cost) html += QStringLiteral("<td>应付金额：{{yf}}</td><td>实付金额：{{sf}}</td>");
    html += QStringLiteral("<td>操作员：{{a_name}}</td><td>收货人：</td></tr></table></body></html>");
    return html;
}

struct LayoutEntry {
    QString baseName;
    std::function<QString()> layout;
};

const QList<LayoutEntry>& layoutTable() {
    static const QList<LayoutEntry> table{
        {QStringLiteral("cgjh"), [] { return purchaseLayout(true, QStringLiteral("采购入库单"), QStringLiteral("jh"), true); }},
        {QStringLiteral("cgjh2"), [] { return purchaseLayout(false, QStringLiteral("采购入库单"), QStringLiteral("jh"), true); }},
        {QStringLiteral("cgth"), [] { return purchaseLayout(true, QStringLiteral("采购退货单"), QStringLiteral("th"), false); }},
        {QStringLiteral("cgth2"), [] { return purchaseLayout(false, QStringLiteral("采购退货单"), QStringLiteral("th"), false); }},
    };
    return table;
}

}  // namespace

QString documentDefaultLayout(const QString& baseName) {
    for (const LayoutEntry& e : layoutTable())
        if (e.baseName.compare(baseName, Qt::CaseInsensitive) == 0) return e.layout();
    return QString();
}

QStringList documentLayoutNames() {
    QStringList names;
    for (const LayoutEntry& e : layoutTable()) names << e.baseName;
    return names;
}
