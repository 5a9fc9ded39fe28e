// The built-in layout of a printed list (a grid's rows under a title, with a sums row and footer
// lines) and the list print of a grid.
#include "core/report.h"

#include "core/datagrid.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

// Builds the printed list as HTML with placeholders: {{field|shape}} in the single detail row
// marked data-band="detail", {{sum:field|shape}} and {{count}} in the sums row, and {{序号}} and
// {{打印时间}}, all left for the Report to fill.
QString listReportLayout(const ListReport& list) {
    QString h;
    h += QStringLiteral("<html><head><meta charset=\"utf-8\">");
    h += QStringLiteral("<meta name=\"orientation\" content=\"%1\">").arg(list.landscape ? "landscape" : "portrait");
    if (!list.pageNumbers) h += QStringLiteral("<meta name=\"page-numbers\" content=\"off\">");
    h += QStringLiteral(
        "<style>body{font-family:'Noto Sans CJK SC';font-size:9pt;}"
        "h1{font-size:16pt;text-align:center;margin-bottom:4pt;}"
        "p.head{margin:0;} th{font-weight:bold;background-color:#eeeeee;} td.num{text-align:right;}"
        "tr.sum td{font-weight:bold;}</style></head><body>");
    h += QStringLiteral("<h1>%1</h1>").arg(reportEscape(list.title));
    QStringList head;
    if (!list.periodLine.isEmpty()) head << reportEscape(list.periodLine);
    if (list.printTime) head << reportEscape(list.printTimeCaption) + QStringLiteral("{{打印时间}}");
    if (!head.isEmpty())
        h += QStringLiteral("<p class=\"head\">%1</p>").arg(head.join(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;")));
    for (const QString& l : list.headerLines) h += QStringLiteral("<p class=\"head\">%1</p>").arg(reportEscape(l));

    // Widths: given ones relative to their sum, others sharing equally.
    int total = 0, unset = 0;
    for (const ReportColumn& c : list.columns) {
        if (c.width > 0) total += c.width;
        else ++unset;
    }
    const int serialWidth = list.serialColumn ? 5 : 0;
    // Columns without a width get the mean of the given widths, or 10 when none is given. Example:
    // widths 20, 30 and one unset give avg 25, and with the serial column sumWidth = 20+30+25+5 =
    // 80.
    const double avg = list.columns.isEmpty() ? 10 : (total > 0 && list.columns.size() > unset
                                                          ? double(total) / (list.columns.size() - unset) : 10.0);
    const double sumWidth = total + unset * avg + serialWidth;
    // Turns a width into a whole percent of sumWidth, at least 1. With sumWidth 80: 20 gives 25,
    // 30 gives 38 (37.5 rounded), 25 gives 31 and the serial 5 gives 6.
    auto pct = [&](double w) { return QString::number(std::max(1.0, std::round(w * 100.0 / sumWidth))); };
    // The suffix after the field in a placeholder tells the filler how to shape the value; formats
    // not listed here, such as Rate and Percent, get none.
    auto shapeOf = [](GridFormat f) -> QString {
        switch (f) {
        case GridFormat::Money: return QStringLiteral("|money");
        case GridFormat::Quantity: return QStringLiteral("|qty");
        case GridFormat::Integer: return QStringLiteral("|int");
        case GridFormat::Text: return QStringLiteral("|text");
        default: return QString();
        }
    };
    // Numeric formats, with or without a shape suffix, are right-aligned in the detail row.
    auto numeric = [](GridFormat f) {
        return f == GridFormat::Money || f == GridFormat::Quantity || f == GridFormat::Integer || f == GridFormat::Rate ||
               f == GridFormat::Percent;
    };

    h += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                        "style=\"border-collapse:collapse;border-color:#000000;\"><thead><tr>");
    if (list.serialColumn) h += QStringLiteral("<th width=\"%1%\">序号</th>").arg(pct(serialWidth));
    for (const ReportColumn& c : list.columns)
        h += QStringLiteral("<th width=\"%1%\">%2</th>").arg(pct(c.width > 0 ? c.width : avg), reportEscape(c.caption));
    h += QStringLiteral("</tr></thead><tr data-band=\"detail\">");
    if (list.serialColumn) h += QStringLiteral("<td align=\"center\">{{序号}}</td>");
    // Document numbers, codes and dates are read whole: they never break over two lines.
    auto whole = [](const QString& field) {
        // The test ignores case: "J_DJH" lowers to "j_djh" and matches.
        const QString f = field.toLower();
        return f.endsWith(QLatin1String("djh")) || f.endsWith(QLatin1String("_sn")) || f.endsWith(QLatin1String("rq"));
    };
    for (const ReportColumn& c : list.columns) {
        QString attrs = numeric(c.format) ? QStringLiteral(" class=\"num\" align=\"right\"") : QString();
        if (whole(c.field)) attrs += QStringLiteral(" style=\"white-space:nowrap;\"");
        h += QStringLiteral("<td%1>{{%2%3}}</td>").arg(attrs, reportEscape(c.field), shapeOf(c.format));
    }
    h += QStringLiteral("</tr>");
    bool anySum = false;
    for (const ReportColumn& c : list.columns) anySum = anySum || c.sum;
    // No sums row is written unless sumRow is set and some column is summed or the record count is
    // wanted.
    if (list.sumRow && (anySum || list.recordCount)) {
        h += QStringLiteral("<tr class=\"sum\">");
        QList<QString> cells;
        // The cells line up with the printed columns, so the serial column takes the first, empty
        // cell.
        if (list.serialColumn) cells << QString();
        for (const ReportColumn& c : list.columns) {
            cells << (c.sum ? QStringLiteral("{{sum:%1%2}}").arg(reportEscape(c.field), shapeOf(c.format)) : QString());
        }
        // "合计" in the first cell, "记录数：N" in the first free cell after it.
        if (!cells.isEmpty()) {
            if (cells[0].isEmpty()) cells[0] = QStringLiteral("合计");
            else cells[0] = QStringLiteral("合计：") + cells[0];  // the first column itself is summed
        }
        // The count takes the first empty cell after the first. Example: serial on, column A
        // unsummed, B summed gives cells "合计", "记录数：{{count}}", "{{sum:B}}". With no empty cell
        // the count is not shown.
        if (list.recordCount) {
            for (int i = 1; i < cells.size(); ++i)
                if (cells[i].isEmpty()) { cells[i] = QStringLiteral("记录数：{{count}}"); break; }
        }
        const int n = int(list.columns.size()) + (list.serialColumn ? 1 : 0);
        for (int i = 0; i < n && i < cells.size(); ++i) {
            // i is a printed cell; col maps it back to list.columns, and is -1 for the serial
            // cell.
            const int col = i - (list.serialColumn ? 1 : 0);
            // Alignment follows whether the column is summed, not what the cell holds: the count
            // or "合计" in an unsummed column stays left.
            const bool num = col >= 0 && col < list.columns.size() && list.columns[col].sum;
            h += QStringLiteral("<td%1>%2</td>").arg(num ? QStringLiteral(" class=\"num\" align=\"right\"") : QString(),
                                                   cells[i]);
        }
        h += QStringLiteral("</tr>");
    }
    h += QStringLiteral("</table>");
    // Footer lines may name sums: "应付合计金额：{{sum:j_yfje|money}}" is kept as a placeholder.
    static const QRegularExpression ph(QStringLiteral(R"(\{\{[^{}]*\}\})"));
    for (const QString& l : list.footerLines) {
        QString line;
        int last = 0;
        // Only the text between placeholders is escaped, so the braces and fields reach the filler
        // as written. Example: "应付：{{sum:j_yfje|money}}元" escapes "应付：" and "元" and keeps the
        // placeholder.
        auto it = ph.globalMatch(l);
        while (it.hasNext()) {
            const auto m = it.next();
            line += reportEscape(l.mid(last, m.capturedStart() - last)) + m.captured(0);
            last = m.capturedEnd();
        }
        line += reportEscape(l.mid(last));
        h += QStringLiteral("<p class=\"head\">%1</p>").arg(line);
    }
    h += QStringLiteral("</body></html>");
    return h;
}

ListReport gridListReport(const DataGrid* grid, const QString& title) {
    ListReport l;
    l.title = title;
    // The grid's summed fields are matched to visible fields ignoring case.
    const QStringList sums = grid->sumColumns();
    for (const QString& f : grid->visibleFields()) {
        bool summed = false;
        for (const QString& s : sums) summed = summed || s.compare(f, Qt::CaseInsensitive) == 0;
        // Width 0 makes every column share the page equally in the layout.
        l.columns << ReportColumn(f, grid->captionOf(f), 0, grid->columnFormat(f), summed);
    }
    l.recordCount = true;
    // More than 8 columns are printed landscape.
    l.landscape = l.columns.size() > 8;
    return l;
}

void previewListReport(const ListReport& list, DataQuery* data, QWidget* parent, const QVector<int>* rows) {
    Report r;
    r.setList(list);
    r.setDataSet(data);
    // Without a selection the report takes every row of the data set.
    if (rows) r.setRowSelection(*rows);
    r.preview(parent);
}
