/*
 * Builds the built-in HTML print templates of the stock documents. Each builder fills a
 * DocumentLayout with column heads, a detail row and a sum row made of double-brace placeholders.
 * render wraps these with the shared style sheet, the date and number line, the two party blocks
 * and the footer. layoutTable binds each report base name to a builder: documentDefaultLayout
 * searches it by name and runs the matching builder, and documentLayoutNames lists the names. No
 * placeholder is filled here; the returned text keeps them all in place.
 */
#include "documents/doclayouts.h"

#include <QList>
#include <functional>

namespace {

// One style sheet serves every layout. The grid class borders each cell of the line table, num
// right-aligns numeric cells, and blk borders the party blocks.
const QString kPageStyle = QStringLiteral(
    "<style>body{font-family:'Noto Sans CJK SC';font-size:10pt;} table{border-collapse:collapse;}"
    " .grid td,.grid th{border:1px solid #000;padding:2px 4px;} .num{text-align:right;}"
    " h2{text-align:center;margin:4px;} .blk td{padding:2px 4px;border:1px solid #000;}</style>");

// One printed document: title, line columns (header cells, row band, sum row), the buyer's and the
// seller's blocks and the closing row.
struct DocumentLayout {
    // Each field is an HTML fragment. lineHead, lineBand and sumRow are runs of cells without
    // their tr tags, which render adds around them.
    QString title, lineHead, lineBand, sumRow, buyerBlock, sellerBlock, footer;
};

QString render(const DocumentLayout& d) {
    // The order is fixed: title, date and number line, buyer block, line table, seller block,
    // footer. An empty block adds nothing.
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\">") + kPageStyle + QStringLiteral("</head><body>");
    html += QStringLiteral("<h2>") + d.title + QStringLiteral("</h2>");
    html += QStringLiteral("<table width=\"100%\"><tr><td>开单日期：{{jhDate}}</td><td align=\"right\">单号：{{gl_djh}}</td></tr></table>");
    html += d.buyerBlock;
    // The detail row is tagged data-band="detail", which sets the single row of per-line
    // placeholders apart from the head row and the sum row.
    html += QStringLiteral("<table class=\"grid\" width=\"100%\"><thead><tr>") + d.lineHead + QStringLiteral("</tr></thead><tr data-band=\"detail\">") +
            d.lineBand + QStringLiteral("</tr><tr>") + d.sumRow + QStringLiteral("</tr></table>");
    html += d.sellerBlock;
    html += QStringLiteral("<table width=\"100%\"><tr>") + d.footer + QStringLiteral("</tr></table></body></html>");
    return html;
}

// These are the five leading columns shared by every layout. Each builder appends its own columns
// to both the heads and the cells, and its sum row starts with a five-column span that sits under
// them.
const QString kLineHead = QStringLiteral("<th>序号</th><th>商品名称</th><th>商品编号</th><th>单位</th><th>规格型号</th>");
const QString kLineBand = QStringLiteral("<td>{{序号}}</td><td>{{g_name}}</td><td>{{g_sn}}</td><td>{{dw_name}}</td><td>{{gg_name}}</td>");

// The company's block ("购货单位" on a purchase, "销货单位" on a sale).
QString companyBlock(const QString& caption) {
    // Three rows beside a caption cell that spans them, over the fixed comName, comAddress and
    // comTele placeholders.
    return QStringLiteral("<table class=\"blk\" width=\"100%\"><tr><td rowspan=\"3\" width=\"6%\" align=\"center\">") + caption +
           QStringLiteral("<br>单位</td><td width=\"12%\">单位名称</td><td>{{comName}}</td></tr><tr><td>联系地址</td><td>{{comAddress}}</td></tr>"
                          "<tr><td>联系电话</td><td>{{comTele}}</td></tr></table>");
}

// The partner's block: `p` the variable prefix ("ghs", "kh"), `name` the caption of its name.
QString partnerBlock(const QString& caption, const QString& name, const QString& p) {
    // The prefix replaces %1 in all four placeholders. For example, "kh" gives {{khName}},
    // {{khLxr}}, {{khAddress}} and {{khTele}}.
    return QStringLiteral("<table class=\"blk\" width=\"100%\"><tr><td rowspan=\"2\" width=\"6%\" align=\"center\">") + caption +
           QStringLiteral("<br>单位</td><td width=\"12%\">") + name + QStringLiteral("</td><td>{{%1Name}}</td><td width=\"12%\">联系人</td><td>{{%1Lxr}}</td></tr>"
                                                                                       "<tr><td>联系地址</td><td>{{%1Address}}</td><td>联系电话</td><td>{{%1Tele}}</td></tr></table>")
                                                                            .arg(p);
}

// The purchase documents' built-in layout over the line columns <p>_dj, <p>_sl, <p>_zje; without cost
// the price and amount columns are left out. The return prints no line note: its last column is the
// document's own note ("单据说明").
QString purchaseLayout(bool cost, const QString& title, const QString& p, bool lineNote) {
    // The note column's head and cell both depend on lineNote. Without a line note, the cell stays
    // empty under the document-note heading.
    const QString noteHead = lineNote ? QStringLiteral("<th>备注</th>") : QStringLiteral("<th>单据说明</th>");
    const QString noteCell = lineNote ? QStringLiteral("<td>{{t_ph}}</td>") : QStringLiteral("<td></td>");
    // On a purchase the company buys and the supplier sells. sumRow starts with the five-column
    // span, and the footer is filled per branch.
    DocumentLayout d{title, kLineHead, kLineBand, QStringLiteral("<td colspan=\"5\">合计</td>"),
                     companyBlock(QStringLiteral("购货")), partnerBlock(QStringLiteral("销货"), QStringLiteral("供货商名称"), QStringLiteral("ghs")),
                     QString()};
    if (cost) {
        // With cost the table has 9 columns: the 5 shared ones plus price, quantity, amount and
        // note. The sum row matches them with the 5-span, an empty price cell, the two sums and
        // the note.
        d.lineHead += QStringLiteral("<th>单价</th><th>数量</th><th>总金额</th>") + noteHead;
        d.lineBand += QStringLiteral("<td class=\"num\">{{%1_dj|money}}</td><td class=\"num\">{{%1_sl|qty}}</td>"
                                     "<td class=\"num\">{{%1_zje|money}}</td>")
                          .arg(p) +
                      noteCell;
        d.sumRow += QStringLiteral("<td></td><td class=\"num\">{{sum:%1_sl|qty}}</td><td class=\"num\">{{sum:%1_zje|money}}</td>"
                                   "<td>备注：{{Note}}</td>")
                        .arg(p);
        // Payable and paid appear only with cost; the operator and receiver cells are appended
        // below in both cases.
        d.footer = QStringLiteral("<td>应付金额：{{yf}}</td><td>实付金额：{{sf}}</td>");
    } else {
        // Without cost the table has 7 columns. Its sum row is the 5-span, the quantity sum and
        // the note.
        d.lineHead += QStringLiteral("<th>数量</th>") + noteHead;
        d.lineBand += QStringLiteral("<td class=\"num\">{{%1_sl|qty}}</td>").arg(p) + noteCell;
        d.sumRow += QStringLiteral("<td class=\"num\">{{sum:%1_sl|qty}}</td><td>备注：{{Note}}</td>").arg(p);
    }
    d.footer += QStringLiteral("<td>操作员：{{a_name}}</td><td>收货人：</td>");
    return render(d);
}

// The sale and the customer return: the customer buys, the company sells; the sale shows the
// discount too.
QString salesLayout(const QString& title, const QString& p, bool discount) {
    // The blocks are swapped compared with the purchase: the customer block comes first as buyer,
    // and the company block follows as seller.
    DocumentLayout d{title, kLineHead, kLineBand, QString(), partnerBlock(QStringLiteral("购货"), QStringLiteral("客户名称"), QStringLiteral("kh")),
                     companyBlock(QStringLiteral("销货")), QString()};
    d.lineHead += QStringLiteral("<th>单价</th>");
    d.lineBand += QStringLiteral("<td class=\"num\">{{%1_dj|money}}</td>").arg(p);
    // before counts the columns ahead of quantity. The 5 shared columns plus price make 6, and the
    // discounted price and the rate raise it to 8.
    int before = 6;
    if (discount) {
        d.lineHead += QStringLiteral("<th>折后价</th><th>折扣</th>");
        d.lineBand += QStringLiteral("<td class=\"num\">{{sj|money}}</td><td class=\"num\">{{%1_dzl}}</td>").arg(p);
        before += 2;
    }
    d.lineHead += QStringLiteral("<th>数量</th><th>总计金额</th>");
    d.lineBand += QStringLiteral("<td class=\"num\">{{%1_sl|qty}}</td><td class=\"num\">{{%1_zje|money}}</td>").arg(p);
    // The sum row closes its own tr and opens a second one for the note, spanning every column.
    // With the discount, for example, 合计 spans 8 columns, the two sums follow, and the note spans
    // 10.
    d.sumRow = QStringLiteral("<td colspan=\"%1\">合计</td><td class=\"num\">{{sum:%2_sl|qty}}</td>"
                              "<td class=\"num\">{{sum:%2_zje|money}}</td></tr><tr><td colspan=\"%3\">备注：{{Note}}</td>")
                   .arg(before)
                   .arg(p)
                   .arg(before + 2);
    // The footer uses the same trick: it closes its row and adds a second one for the document
    // explanation, spanning the four footer cells.
    d.footer = QStringLiteral("<td>应付金额：{{yf}}</td><td>实付金额：{{sf}}</td><td>操作员：{{a_name}}</td><td>收货人：</td>"
                              "</tr><tr><td colspan=\"4\">单据说明：</td>");
    return render(d);
}

// The internal movements (production, department): the department instead of a partner, the lines at
// cost; `p` the line columns' prefix.
QString movementLayout(const QString& title, const QString& deptCaption, const QString& qtyCaption, const QString& p) {
    // The department line takes the buyer block's place, before the line table; there is no seller
    // block.
    DocumentLayout d{title, kLineHead, kLineBand, QString(),
                     QStringLiteral("<table width=\"100%\"><tr><td>") + deptCaption + QStringLiteral("{{deName}}</td></tr></table>"),
                     QString(), QString()};
    // Eight columns: the 5 shared ones plus quantity, total cost and note. These match the 5-span,
    // the two sums and the note of the sum row.
    d.lineHead += QStringLiteral("<th>") + qtyCaption + QStringLiteral("</th><th>总成本</th><th>备注</th>");
    d.lineBand += QStringLiteral("<td class=\"num\">{{%1_sl|qty}}</td><td class=\"num\">{{%1_zje|money}}</td><td>{{t_ph}}</td>").arg(p);
    d.sumRow = QStringLiteral("<td colspan=\"5\">合计</td><td class=\"num\">{{sum:%1_sl|qty}}</td>"
                              "<td class=\"num\">{{sum:%1_zje|money}}</td><td>备注：{{Note}}</td>")
                   .arg(p);
    d.footer = QStringLiteral("<td>操作员：{{a_name}}</td><td>审核人：</td>");
    return render(d);
}

// The stock-take: book and counted quantity per goods item, no money.
QString stockTakeLayout() {
    // No party blocks. The seven columns are the shared five plus book and counted quantity, and
    // the note row below spans all seven.
    DocumentLayout d{QStringLiteral("库存盘点单"), kLineHead, kLineBand, QString(), QString(), QString(), QString()};
    d.lineHead += QStringLiteral("<th>库存数量</th><th>盘点数量</th>");
    d.lineBand += QStringLiteral("<td class=\"num\">{{kc_sl|qty}}</td><td class=\"num\">{{pd_sl|qty}}</td>");
    d.sumRow = QStringLiteral("<td colspan=\"5\">合计</td><td class=\"num\">{{sum:kc_sl|qty}}</td>"
                              "<td class=\"num\">{{sum:pd_sl|qty}}</td></tr><tr><td colspan=\"7\">备注：{{Note}}</td>");
    d.footer = QStringLiteral("<td>操作员：{{a_name}}</td><td>审核人：</td>");
    return render(d);
}

struct LayoutEntry {
    QString baseName;
    std::function<QString()> layout;
};

// Built once, on the first call, as a function-local static; the lambdas build a fresh HTML string
// each time they run.
const QList<LayoutEntry>& layoutTable() {
    // The entries ending in 2 are the same purchase documents without the price and amount
    // columns.
    static const QList<LayoutEntry> table{
        {QStringLiteral("cgjh"), [] { return purchaseLayout(true, QStringLiteral("采购入库单"), QStringLiteral("jh"), true); }},
        {QStringLiteral("cgjh2"), [] { return purchaseLayout(false, QStringLiteral("采购入库单"), QStringLiteral("jh"), true); }},
        {QStringLiteral("cgth"), [] { return purchaseLayout(true, QStringLiteral("采购退货单"), QStringLiteral("th"), false); }},
        {QStringLiteral("cgth2"), [] { return purchaseLayout(false, QStringLiteral("采购退货单"), QStringLiteral("th"), false); }},
        {QStringLiteral("spxs"), [] { return salesLayout(QStringLiteral("商品销售单"), QStringLiteral("ls"), true); }},
        {QStringLiteral("xsth"), [] { return salesLayout(QStringLiteral("顾客退货单"), QStringLiteral("th"), false); }},
        {QStringLiteral("scrkd"), [] { return movementLayout(QStringLiteral("生产入库明细单"), QStringLiteral("生产部门："), QStringLiteral("生产数量"), QStringLiteral("sc")); }},
        {QStringLiteral("sctkd"), [] { return movementLayout(QStringLiteral("次品返工明细单"), QStringLiteral("返工部门："), QStringLiteral("返工数量"), QStringLiteral("sc")); }},
        {QStringLiteral("bmlyd"), [] { return movementLayout(QStringLiteral("部门领用明细单"), QStringLiteral("领用部门："), QStringLiteral("领用数量"), QStringLiteral("ly")); }},
        {QStringLiteral("bmthd"), [] { return movementLayout(QStringLiteral("部门退回明细单"), QStringLiteral("领用部门："), QStringLiteral("退回数量"), QStringLiteral("ly")); }},
        {QStringLiteral("kcpdd"), [] { return stockTakeLayout(); }},
    };
    return table;
}

}  // namespace

QString documentDefaultLayout(const QString& baseName) {
    // Case-insensitive and the first match wins, so "CGJH" finds the cgjh entry; an unknown name
    // falls through to an empty string.
    for (const LayoutEntry& e : layoutTable())
        if (e.baseName.compare(baseName, Qt::CaseInsensitive) == 0) return e.layout();
    return QString();
}

QStringList documentLayoutNames() {
    QStringList names;
    // Names are returned in table order, duplicates included.
    for (const LayoutEntry& e : layoutTable()) names << e.baseName;
    return names;
}
