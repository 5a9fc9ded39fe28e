/*
 * Fills an HTML report layout and sends it to a printer, a PDF, page images, an HTML file or an
 * xlsx sheet. Filler replaces each {{name|format}} placeholder with a variable, a data field, a
 * sum or a built-in value, and repeats the element marked data-band="detail" once for each row.
 * Pager lays the filled HTML out on a QTextDocument at the target device's resolution and draws
 * one page at a time, with an optional page-number footer. Report picks its layout from an
 * override, a template file or a list layout, and renders it fresh on every output. Preview and
 * print go to the output hook when one is set, and to Qt's dialogs otherwise.
 */
#include "core/report.h"

#include "core/dialogfit.h"

#include "core/appglobals.h"
#include "core/dataquery.h"
#include "core/dberror.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "core/xlsexport.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolBar>
#include <cmath>

namespace {

// The family used for all report text, and the font whose glyphs radicalToIdeograph reads.
const char* kFontFamily = "Noto Sans CJK SC";
// Shared by pageCount and exportPdf, so that the page count is worked out with the same line
// breaks the PDF gets.
constexpr int kPdfDpi = 300;

// Function-local static, so the hook exists on first use. It starts empty, which leaves preview
// and print on the real dialogs.
ReportOutputHook& outputHook() {
    static ReportOutputHook h;
    return h;
}

QString nowText() { return dateTimeText(AppClock::now()); }

// The old engine's variables were text expressions: 'value'.
QString unquote(const QString& v) {
    // Strips one pair of outer quotes and turns doubled quotes into single ones: 'it''s' becomes
    // it's. A lone ' is shorter than 2 characters and is returned as it is.
    if (v.size() >= 2 && v.startsWith('\'') && v.endsWith('\'')) return v.mid(1, v.size() - 2).replace("''", "'");
    return v;
}

// "money", "qty", "int", "text", or a number of decimals.
struct FormatShape {
    // True only when the text was recognised. When it is false, the field's own format applies
    // instead.
    bool given = false;
    // "text": the value's string, with no number formatting.
    bool text = false;
    GridFormat grid = GridFormat::Auto;
    // Stays -1 unless the shape was a decimal count from 0 to 10.
    int decimals = -1;
};

// Trimmed and case-insensitive. " Money" gives grid Money, "2" gives decimals 2, and "12", "-1" or
// "abc" leave given false.
FormatShape parseFormatShape(const QString& shape) {
    FormatShape f;
    const QString s = shape.trimmed().toLower();
    if (s.isEmpty()) return f;
    f.given = true;
    if (s == QLatin1String("money")) f.grid = GridFormat::Money;
    else if (s == QLatin1String("qty")) f.grid = GridFormat::Quantity;
    else if (s == QLatin1String("int")) f.grid = GridFormat::Integer;
    else if (s == QLatin1String("text")) f.text = true;
    else {
        bool ok = false;
        const int d = s.toInt(&ok);
        if (ok && d >= 0 && d <= 10) f.decimals = d;
        else f.given = false;
    }
    return f;
}

// Before rounding, the scaled value is nudged away from zero by a billionth of its size. With v =
// 2.675 and 2 decimals, scaled is 267.4999… and the nudge lifts it to 267.5000002, which rounds to
// 268, giving "2.68".
QString fixedText(double v, int decimals) {
    const double p = std::pow(10.0, decimals);
    double scaled = v * p;
    scaled = std::round(scaled + std::copysign(1e-9 * std::max(1.0, std::fabs(scaled)), scaled));
    double r = scaled / p;
    // A result of -0 (for example -0.001 at 2 decimals) is replaced by +0, so the text is "0.00"
    // and not "-0.00".
    if (r == 0) r = 0;
    return QString::number(r, 'f', decimals);
}

// The checks run in this order: null gives empty text; "text" gives the raw string; a decimal
// count gives fixed text; a Text grid gives the raw string; Auto gives grid formatting only to
// doubles. Any other named shape converts the value to a number and falls back to the raw string
// when that fails.
QString formatValue(const QVariant& v, const FormatShape& shape, GridFormat fallback) {
    if (v.isNull()) return QString();
    if (shape.text) return v.toString();
    GridFormat g = shape.given ? shape.grid : fallback;
    if (shape.given && shape.decimals >= 0) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? fixedText(d, shape.decimals) : v.toString();
    }
    if (g == GridFormat::Text) return v.toString();
    if (g == GridFormat::Auto) {
        if (v.typeId() == QMetaType::Double) return formatGridNumber(v.toDouble(), GridFormat::Auto);
        return v.toString();
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? formatGridNumber(d, g) : v.toString();
}

// The element marked data-band="detail": [start, end) of the whole element, or start -1.
QPair<int, int> findBand(const QString& html) {
    // Finds the first detail attribute and steps back to the '<' that opens its element. For <tr
    // data-band="detail"><td>…</td></tr> the range runs from "<tr" to just past "</tr>".
    static const QRegularExpression mark(QStringLiteral(R"(data-band\s*=\s*["']?detail["']?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = mark.match(html);
    if (!m.hasMatch()) return {-1, -1};
    const int start = html.lastIndexOf('<', m.capturedStart());
    if (start < 0) return {-1, -1};
    int i = start + 1;
    while (i < html.size() && (html[i].isLetterOrNumber())) ++i;
    const QString tag = html.mid(start + 1, i - start - 1).toLower();
    if (tag.isEmpty()) return {-1, -1};
    // The '>' that ends the opening tag. Counting starts after it, so the band's own opening tag
    // is not counted a second time.
    const int tagEnd = html.indexOf('>', m.capturedEnd());
    if (tagEnd < 0) return {-1, -1};
    // Walk to the matching close tag, counting nested elements of the same name.
    const QRegularExpression re(QStringLiteral("<(/?)%1(?=[\\s>/])").arg(QRegularExpression::escape(tag)),
                                QRegularExpression::CaseInsensitiveOption);
    // The lookahead after the tag name keeps "<tr" from matching inside "<track", so that only
    // same-name tags change the depth.
    int depth = 1;
    auto it = re.globalMatch(html, tagEnd + 1);
    while (it.hasNext()) {
        const auto t = it.next();
        if (t.captured(1).isEmpty()) ++depth;
        else if (--depth == 0) {
            const int close = html.indexOf('>', t.capturedEnd());
            if (close < 0) return {-1, -1};
            return {start, close + 1};
        }
    }
    // An unclosed row (HTML allows leaving </tr> out) ends where the next one begins or the table ends.
    static const QRegularExpression stop(QStringLiteral("<(tr|/table|/tbody|/tfoot)(?=[\\s>/])"),
                                         QRegularExpression::CaseInsensitiveOption);
    // For example, <tr data-band="detail"><td>x</td><tr>… ends just before the second "<tr". With
    // no stop mark at all, the band runs to the end of the text.
    const auto s = stop.match(html, tagEnd + 1);
    return {start, s.hasMatch() ? int(s.capturedStart()) : int(html.size())};
}

// Used for a single fill. It holds a reference to the ReportFill, so it must not outlive that
// fill. Variable names are looked up in lower case, and sums are cached for each field.
class Filler {
public:
    explicit Filler(const ReportFill& f) : m_fill(f) {
        for (auto it = f.variables.begin(); it != f.variables.end(); ++it) m_vars.insert(it.key().toLower(), it.value());
    }

    // Text before and after the band is filled with the first row and serial 0, and the band
    // itself is repeated once per row with serials 1..n. With no rows the band vanishes. With no
    // band, the whole layout is filled once.
    QString fill(const QString& layout) {
        const auto [bs, be] = findBand(layout);
        if (bs < 0) return fillSegment(layout, firstRow(), 0);
        QString out = fillSegment(layout.left(bs), firstRow(), 0);
        const QString band = layout.mid(bs, be - bs);
        const int n = rowCount();
        for (int i = 0; i < n; ++i) out += fillSegment(band, rowAt(i), i + 1);
        out += fillSegment(layout.mid(be), firstRow(), 0);
        return out;
    }

private:
    int rowCount() const {
        if (!m_fill.data) return 0;
        // When rows is given, it picks and orders the record indexes. Otherwise every record of
        // the data is used in order.
        return m_fill.rows ? int(m_fill.rows->size()) : m_fill.data->recordCount();
    }
    int rowAt(int i) const { return m_fill.rows ? m_fill.rows->at(i) : i; }
    // -1 when there are no rows. Field placeholders outside the band then fall through to an empty
    // result.
    int firstRow() const { return rowCount() > 0 ? rowAt(0) : -1; }

    GridFormat fieldFormat(const QString& field) const { return m_fill.formats.value(field.toLower(), GridFormat::Auto); }

    // Adds the field over the same rows the band shows, in a long double, and rounds to 6 decimals
    // so that 0.1 + 0.2 gives 0.3. An unknown field, or no data, sums to 0. A value that is not
    // numeric adds 0.
    double sumOf(const QString& field) {
        const QString key = field.toLower();
        auto it = m_sums.find(key);
        if (it != m_sums.end()) return *it;
        long double acc = 0;
        const int c = m_fill.data ? m_fill.data->fieldIndex(field) : -1;
        if (c >= 0) {
            const int n = rowCount();
            for (int i = 0; i < n; ++i) acc += m_fill.data->valueAt(rowAt(i), c).toDouble();
        }
        const double v = std::round(double(acc) * 1e6) / 1e6;
        m_sums.insert(key, v);
        return v;
    }

    // Looked up in this order: sum:field, then a data field inside the band, 序号, variables,
    // count/记录数, 打印时间, 打印日期, then a field outside the band. Inside the band a field hides a
    // variable with the same name; outside it the variable wins.
    QString resolve(const QString& name, const QString& formatText, int row, int serial) {
        const FormatShape shape = parseFormatShape(formatText);
        const QString lower = name.toLower();
        if (lower.startsWith(QLatin1String("sum:"))) {
            const QString field = name.mid(4).trimmed();
            // A Text-format field is summed and shown as Auto, so the total still gets number
            // formatting.
            return formatValue(sumOf(field), shape, fieldFormat(field) == GridFormat::Text ? GridFormat::Auto
                                                                                           : fieldFormat(field));
        }
        if (m_fill.data && row >= 0 && serial > 0 && m_fill.data->fieldIndex(name) >= 0)
            return formatValue(m_fill.data->valueAt(row, name), shape, fieldFormat(name));
        if (name == QStringLiteral("序号")) return serial > 0 ? QString::number(serial) : QString();
        auto v = m_vars.find(lower);
        // Variables are strings. They are shown unchanged unless a format is given, in which case
        // formatValue converts them.
        if (v != m_vars.end()) return shape.given ? formatValue(*v, shape, GridFormat::Auto) : *v;
        if (lower == QLatin1String("count") || name == QStringLiteral("记录数")) return QString::number(rowCount());
        if (name == QStringLiteral("打印时间")) return nowText();
        if (name == QStringLiteral("打印日期")) return todayText();
        // A field outside the band: the first row's value (a document number in the heading, say).
        if (m_fill.data && row >= 0 && m_fill.data->fieldIndex(name) >= 0)
            return formatValue(m_fill.data->valueAt(row, name), shape, fieldFormat(name));
        return QString();
    }

    QString fillSegment(const QString& text, int row, int serial) {
        // Matches {{ name }} or {{ name | format }}, with spaces trimmed. The name holds no braces
        // or pipe. For example, {{ sum:amount | money }} gives name "sum:amount" and format
        // "money".
        static const QRegularExpression ph(QStringLiteral(R"(\{\{\s*([^{}|]+?)\s*(?:\|\s*([^{}]*?)\s*)?\}\})"));
        QString out;
        out.reserve(text.size());
        int last = 0;
        auto it = ph.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            out += QStringView(text).mid(last, m.capturedStart() - last);
            // Values are escaped after they are resolved, so the layout's own markup is the only
            // HTML in the output.
            out += reportEscape(resolve(m.captured(1), m.captured(2), row, serial));
            last = m.capturedEnd();
        }
        out += QStringView(text).mid(last);
        return out;
    }

    const ReportFill& m_fill;
    QHash<QString, QString> m_vars;
    QHash<QString, double> m_sums;
};

// Needs name= before content=, with the values quoted. For <meta name="paper" content="A5"> it
// returns "A5". When the tag is absent the result is empty.
QString metaContent(const QString& html, const QString& name) {
    const QRegularExpression re(
        QStringLiteral(R"(<meta\s+name\s*=\s*["']%1["']\s+content\s*=\s*["']([^"']*)["'])").arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(html).captured(1).trimmed();
}

// A4 unless the meta tag names A5, B5, LETTER or A3, in any case. One margin in millimetres
// applies to all four sides, and a value that is missing, not numeric, or outside 0–50 becomes 12.
QPageLayout pageLayoutFor(const QString& html, QPageLayout::Orientation orientation) {
    QPageSize size(QPageSize::A4);
    const QString paper = metaContent(html, QStringLiteral("paper")).toUpper();
    if (paper == QLatin1String("A5")) size = QPageSize(QPageSize::A5);
    else if (paper == QLatin1String("B5")) size = QPageSize(QPageSize::B5);
    else if (paper == QLatin1String("LETTER")) size = QPageSize(QPageSize::Letter);
    else if (paper == QLatin1String("A3")) size = QPageSize(QPageSize::A3);
    bool ok = false;
    double margin = metaContent(html, QStringLiteral("margins")).toDouble(&ok);
    if (!ok || margin < 0 || margin > 50) margin = 12;
    return QPageLayout(size, orientation, QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
}

QFont reportFont(double pointSize) {
    QFont f(QString::fromLatin1(kFontFamily));
    f.setPointSizeF(pointSize);
    // Shaping gives digits after Latin letters ("CJ2603...") alternate glyphs that have no code point:
    // their text would be lost when a PDF is searched or copied. Reports need no shaping.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// The filled HTML laid out in pages of a device: each page's body, and a line with the page number.
class Pager {
public:
    Pager(const QString& html, QPaintDevice* device, const QSizeF& paintSize, bool pageNumbers)
        : m_paintSize(paintSize), m_pageNumbers(pageNumbers) {
        // The layout measures text with the output device, so its line breaks match what is drawn
        // on that device.
        m_doc.documentLayout()->setPaintDevice(device);
        m_doc.setDefaultFont(reportFont(10));
        m_doc.setDocumentMargin(0);
        m_doc.setHtml(html);
        QFontMetricsF fm(reportFont(8), device);
        // The footer is two lines of 8-point text tall, and is taken off the page height so the
        // body does not run into it.
        m_footer = pageNumbers ? fm.height() * 2 : 0;
        m_doc.setPageSize(QSizeF(paintSize.width(), paintSize.height() - m_footer));
    }
    // At least 1, so an empty document still yields a page with its footer.
    int pages() const { return std::max(1, m_doc.pageCount()); }

    // Shifts the document up by whole page heights and clips to the body area. With h = 3000, page
    // index 1 draws document y 3000–6000 at 0–3000. Text is forced to black.
    void drawPage(QPainter* p, int page) {
        const double h = m_paintSize.height() - m_footer;
        p->save();
        p->setClipRect(QRectF(0, 0, m_paintSize.width(), h));
        p->translate(0, -page * h);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, page * h, m_paintSize.width(), h);
        ctx.palette.setColor(QPalette::Text, Qt::black);
        m_doc.documentLayout()->draw(p, ctx);
        p->restore();
        if (m_pageNumbers) {
            p->save();
            p->setFont(reportFont(8));
            p->setPen(Qt::black);
            // The footer reads 第n页/共m页, centred in the strip under the body.
            p->drawText(QRectF(0, h, m_paintSize.width(), m_footer), Qt::AlignCenter,
                        QStringLiteral("第%1页/共%2页").arg(page + 1).arg(pages()));
            p->restore();
        }
    }
    QTextDocument& document() { return m_doc; }

private:
    QTextDocument m_doc;
    QSizeF m_paintSize;
    double m_footer = 0;
    bool m_pageNumbers = true;
};

bool pageNumbersWanted(const QString& html) {
    // Page numbers are on unless the meta value is "off", in any case.
    return metaContent(html, QStringLiteral("page-numbers")).toLower() != QLatin1String("off");
}

// Checks only that the folder exists, so that a clear message can be shown. Other write failures
// surface in each export.
void checkWritable(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.absoluteDir().exists())
        throw DbError(QStringLiteral("无法写入文件：%1（文件夹不存在）").arg(QDir::toNativeSeparators(path)));
}

QString withCharset(const QString& html) {
    // Any occurrence of the word, anywhere in the text, counts as a charset already declared.
    if (html.contains(QLatin1String("charset"), Qt::CaseInsensitive)) return html;
    static const QRegularExpression head(QStringLiteral("<head[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(html);
    // Placed right after <head …>. Without a head tag, the meta tag goes at the very start.
    if (m.hasMatch()) return QString(html).insert(m.capturedEnd(), QStringLiteral("<meta charset=\"utf-8\">"));
    return QStringLiteral("<meta charset=\"utf-8\">") + html;
}

// Text that is a plain number (not a code with leading zeros) is written to the sheet as a number.
QVariant sheetValue(const QString& text) {
    // "-12.50" becomes -12.5. "0012", "1,000" and "+5" stay text. The whole part is limited to 15
    // digits, so a double holds it exactly.
    static const QRegularExpression num(QStringLiteral(R"(^-?(0|[1-9][0-9]{0,14})(\.[0-9]+)?$)"));
    const QString t = text.trimmed();
    if (num.match(t).hasMatch()) return t.toDouble();
    return text;
}

// Qt names each glyph of an embedded font by the lowest code point that maps to it. In the CJK fonts a
// radical (U+2E80-U+2FDF) shares its glyph with the ideograph, so the text of a PDF read back or searched
// comes out as "⼊库" or "⻚" instead of "入库", "页". The map of the to-Unicode tables is rewritten
// in place: each radical becomes the ideograph of the same glyph. The entries keep their length, so the
// file's offsets stay valid.
const QHash<ushort, ushort>& radicalToIdeograph() {
    // Built once. Every ideograph U+4E00–U+9FFF is mapped from its glyph, keeping the lowest code
    // point for each glyph. Each radical whose glyph matches one of those then maps to that
    // ideograph.
    static const QHash<ushort, ushort> map = [] {
        QHash<ushort, ushort> m;
        const QRawFont raw = QRawFont::fromFont(reportFont(10));
        if (raw.isValid()) {
            QString all;
            for (uint u = 0x4E00; u <= 0x9FFF; ++u) all += QChar(char16_t(u));
            const QList<quint32> glyphs = raw.glyphIndexesForString(all);
            QHash<quint32, ushort> byGlyph;
            for (int i = 0; i < glyphs.size(); ++i)
                if (glyphs[i] && !byGlyph.contains(glyphs[i])) byGlyph.insert(glyphs[i], ushort(0x4E00 + i));
            for (uint r = 0x2E80; r <= 0x2FDF; ++r) {
                const QList<quint32> g = raw.glyphIndexesForString(QString(QChar(char16_t(r))));
                if (g.size() == 1 && g[0] && byGlyph.contains(g[0])) m.insert(ushort(r), byGlyph.value(g[0]));
            }
        }
        // For Kangxi radicals not yet mapped, including when the font is not found, NFKC
        // normalisation supplies the ideograph. Only a single character at or above U+3400 is
        // taken.
        for (uint r = 0x2F00; r <= 0x2FD5; ++r) {
            if (m.contains(ushort(r))) continue;
            const QString n = QString(QChar(char16_t(r))).normalized(QString::NormalizationForm_KC);
            if (n.size() == 1 && n[0].unicode() >= 0x3400) m.insert(ushort(r), n[0].unicode());
        }
        return m;
    }();
    return map;
}

// Reads the whole file and rewrites only the destination values of bfrange and bfchar entries. If
// the file cannot be read, nothing maps, or nothing changes, the file is left as it is.
void fixPdfToUnicode(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return;
    QByteArray pdf = in.readAll();
    in.close();
    const auto& map = radicalToIdeograph();
    if (map.isEmpty()) return;
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]+)>"));
    bool changed = false;
    auto fixToken = [&](qsizetype pos, const QString& hex) {
        // Only 4-digit destinations, which are one UTF-16 unit, are changed. Longer sequences are
        // skipped.
        if (hex.size() != 4) return;
        const ushort u = ushort(hex.toUInt(nullptr, 16));
        ushort to = 0;
        if (u == 0x0009) to = 0x0020;  // the space glyph is also the tab's
        else if (const auto it = map.find(u); it != map.end()) to = *it;
        if (!to) return;
        // Written back as four upper-case hex digits, so 0x5165 gives "5165" and 0x20 gives
        // "0020". The byte count stays the same.
        const QByteArray rep = QByteArray::number(to, 16).toUpper().rightJustified(4, '0');
        pdf.replace(pos, 4, rep);
        changed = true;
    };
    // Two passes: the range sections first, then the single-character sections.
    for (const bool range : {true, false}) {
        const QByteArray begin = range ? "beginbfrange" : "beginbfchar";
        const QByteArray end = range ? "endbfrange" : "endbfchar";
        qsizetype from = 0;
        for (;;) {
            const qsizetype b = pdf.indexOf(begin, from);
            if (b < 0) break;
            const qsizetype e = pdf.indexOf(end, b);
            if (e < 0) break;
            const qsizetype start = b + begin.size();
            // Latin-1 maps each byte to one character, so positions in region are byte offsets
            // from start in the PDF.
            const QString region = QString::fromLatin1(pdf.mid(start, e - start));
            qsizetype lineStart = 0;
            while (lineStart < region.size()) {
                qsizetype lineEnd = region.indexOf('\n', lineStart);
                if (lineEnd < 0) lineEnd = region.size();
                const QString line = region.mid(lineStart, lineEnd - lineStart);
                QList<QPair<qsizetype, QString>> toks;  // position of the hex digits in the line, digits
                auto it = token.globalMatch(line);
                while (it.hasNext()) {
                    const auto m = it.next();
                    toks.append({m.capturedStart(1), m.captured(1)});
                }
                const qsizetype base = start + lineStart;
                // A range line is <lo> <hi> <dst> or <lo> <hi> [<d1> <d2> …]. Each array entry is
                // fixed. A single destination is fixed only when lo equals hi, because in a real
                // range the destination counts up from it.
                if (range && toks.size() >= 3) {
                    if (line.contains('[')) {
                        for (int i = 2; i < toks.size(); ++i) fixToken(base + toks[i].first, toks[i].second);
                    } else if (toks[0].second.compare(toks[1].second, Qt::CaseInsensitive) == 0) {
                        fixToken(base + toks[2].first, toks[2].second);
                    }
                } else if (!range && toks.size() == 2) {
                    fixToken(base + toks[1].first, toks[1].second);
                }
                lineStart = lineEnd + 1;
            }
            from = e + end.size();
        }
    }
    if (!changed) return;
    // QSaveFile replaces the file only on commit, so a failed write leaves the PDF Qt wrote.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(pdf);
        out.commit();
    }
}

}  // namespace

// Braces become character references, so a filled value never contains the {{ }} pattern of a
// placeholder. CRLF is replaced before LF, so each line break gives one <br> and leaves no stray
// CR.
QString reportEscape(const QString& text) {
    QString s = text.toHtmlEscaped();
    s.replace('{', QStringLiteral("&#123;"));
    s.replace('}', QStringLiteral("&#125;"));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    s.replace('\n', QStringLiteral("<br>"));
    return s;
}

QString fillReportLayout(const QString& layout, const ReportFill& fill) { return Filler(fill).fill(layout); }

// Templates live in the "report" folder under the program directory.
QString reportTemplateDir() { return QDir(G.programDir).filePath(QStringLiteral("report")); }

// ---------------------------------------------------------------------------

Report::Report(const QString& baseName) : m_base(baseName) {}

// "report\sales.fr3" loses ".fr3", gets forward slashes and loses its "report/" prefix, giving
// <program>/report/sales.html.
QString Report::templatePath() const {
    QString base = m_base;
    if (base.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive)) base.chop(4);
    base.replace('\\', '/');
    if (base.startsWith(QLatin1String("report/"), Qt::CaseInsensitive)) base = base.mid(7);
    return QDir(reportTemplateDir()).filePath(base + QStringLiteral(".html"));
}

bool Report::hasTemplateFile() const { return !m_base.isEmpty() && QFileInfo(templatePath()).isFile(); }

// The override comes first, then a template file that opens and is under 16 MiB, then the layout
// from setList. The file is read again on every call.
QString Report::layout() const {
    if (m_hasOverride) return m_override;
    if (hasTemplateFile()) {
        QFile f(templatePath());
        if (f.open(QIODevice::ReadOnly) && f.size() < 16 * 1024 * 1024) return QString::fromUtf8(f.readAll());
    }
    return m_defaultLayout;
}

void Report::setVariable(const QString& name, const QString& value) { m_vars.insert(name, unquote(value)); }

// Only columns with a non-Auto format are registered. The list's landscape flag applies only when
// no orientation was set explicitly.
void Report::setList(const ListReport& list) {
    m_defaultLayout = listReportLayout(list);
    for (const ReportColumn& c : list.columns)
        if (c.format != GridFormat::Auto) setFieldFormat(c.field, c.format);
    if (!m_orientationSet) m_orientation = list.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// An explicit setting comes first, then a meta orientation of landscape or portrait in the layout,
// then the stored value.
QPageLayout::Orientation Report::orientation() const {
    if (m_orientationSet) return m_orientation;
    const QString o = metaContent(layout(), QStringLiteral("orientation")).toLower();
    if (o == QLatin1String("landscape")) return QPageLayout::Landscape;
    if (o == QLatin1String("portrait")) return QPageLayout::Portrait;
    return m_orientation;
}

QString Report::renderHtml() const {
    ReportFill f;
    f.variables = m_vars;
    f.data = m_data;
    f.formats = m_formats;
    // Points at the member list only when a row selection is in use. Otherwise every record is
    // filled.
    f.rows = m_useRows ? &m_rows : nullptr;
    return fillReportLayout(layout(), f);
}

// The PDF writer goes to an in-memory buffer and nothing is painted. Only the layout is built, so
// the count matches exportPdf.
int Report::pageCount() const {
    // Laid out exactly as the PDF is: the same device resolution gives the same line breaks.
    const QString html = renderHtml();
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buf);
    pdf.setResolution(kPdfDpi);
    pdf.setPageLayout(pageLayoutFor(html, orientation()));
    Pager pager(html, &pdf, pdf.pageLayout().paintRectPixels(kPdfDpi).size(), pageNumbersWanted(html));
    return pager.pages();
}

void Report::printTo(QPagedPaintDevice* device) const {
    const QString html = renderHtml();
    // A printer keeps the paper the operator chose; a PDF writer gets the layout's own.
    if (!dynamic_cast<QPrinter*>(device)) device->setPageLayout(pageLayoutFor(html, orientation()));
    const int dpi = device->logicalDpiX();
    // The body area in device pixels at the device's own resolution, which is also what Pager
    // measures with.
    const QSizeF paint = device->pageLayout().paintRectPixels(dpi).size();
    Pager pager(html, device, paint, pageNumbersWanted(html));
    QPainter p;
    if (!p.begin(device)) throw DbError(QStringLiteral("无法开始打印"));
    for (int i = 0; i < pager.pages(); ++i) {
        // The first page needs no newPage. If the device refuses a new page, printing stops there.
        if (i > 0 && !device->newPage()) break;
        pager.drawPage(&p, i);
    }
    p.end();
}

// The probe fails early with a clear message when the path cannot be opened for writing. Its scope
// ends before QPdfWriter opens the same file.
void Report::exportPdf(const QString& path) const {
    checkWritable(path);
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw DbError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path)));
    }
    {
        QPdfWriter pdf(path);  // the file is complete when the writer is gone
        pdf.setResolution(kPdfDpi);
        pdf.setCreator(QStringLiteral("jxc"));
        pdf.setTitle(m_base);
        printTo(&pdf);
    }
    // Runs only after the writer's scope has closed, once the PDF is complete on disk.
    fixPdfToUnicode(path);
}

void Report::exportHtml(const QString& path) const {
    checkWritable(path);
    // QSaveFile leaves any existing file untouched unless commit succeeds.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw DbError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path)));
    f.write(withCharset(renderHtml()).toUtf8());
    if (!f.commit()) throw DbError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path)));
}

void Report::exportXlsx(const QString& path) const {
    // The rendered document, as the operator sees it: each paragraph a row, each table row a row of cells.
    QTextDocument doc;
    doc.setHtml(renderHtml());
    QList<QStringList> rows;
    int width = 1;
    std::function<void(QTextFrame*)> walk = [&](QTextFrame* frame) {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child)) {
                    for (int r = 0; r < table->rows(); ++r) {
                        QStringList row;
                        for (int c = 0; c < table->columns(); ++c) {
                            const QTextTableCell cell = table->cellAt(r, c);
                            // A cell covered by a merged neighbour reports the merge's origin. It
                            // gets an empty entry, so later columns stay aligned.
                            if (cell.row() != r || cell.column() != c) { row << QString(); continue; }
                            QTextCursor a = cell.firstCursorPosition();
                            a.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                            // The selection joins a cell's paragraphs with a paragraph separator,
                            // which becomes a space so each cell fits in one sheet cell.
                            row << a.selectedText().replace(QChar::ParagraphSeparator, ' ').trimmed();
                        }
                        width = std::max(width, int(row.size()));
                        rows << row;
                    }
                } else {
                    walk(child);
                }
            } else {
                const QString t = it.currentBlock().text().trimmed();
                // Text outside tables gives a one-cell row. Empty lines are dropped.
                if (!t.isEmpty()) rows << QStringList{t};
            }
        }
    };
    walk(doc.rootFrame());
    XlsxSheetData sheet;
    // The base name, or 报表 when there is none. No caption row is written; every row comes from the
    // document.
    sheet.name = m_base.isEmpty() ? QStringLiteral("报表") : m_base;
    sheet.writeCaptions = false;
    for (int c = 0; c < width; ++c) sheet.columns << XlsxColumn{};
    sheet.rowCount = int(rows.size());
    sheet.cell = [&](int r, int c) -> QVariant {
        const QStringList& row = rows[r];
        // Missing and empty cells give a null value. Other text goes through sheetValue, so plain
        // numbers are stored as numbers.
        if (c >= row.size() || row[c].isEmpty()) return {};
        return sheetValue(row[c]);
    };
    writeXlsxSheet(path, sheet);
}

QStringList Report::exportImages(const QString& path, int dpi) const {
    checkWritable(path);
    // The resolution is clamped to 36–600 dpi. A suffix other than png, jpg or jpeg becomes png.
    dpi = qBound(36, dpi, 600);
    const QFileInfo fi(path);
    QString suffix = fi.suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg"))
        suffix = QStringLiteral("png");
    // One file per page: "/tmp/out.jpg" with two pages gives /tmp/out_1.jpg and /tmp/out_2.jpg.
    const QString stem = fi.absolutePath() + '/' + fi.completeBaseName();
    const QString html = renderHtml();
    const QPageLayout pl = pageLayoutFor(html, orientation());
    const QRect full = pl.fullRectPixels(dpi);
    const QRect paint = pl.paintRectPixels(dpi);
    auto makeImage = [&] {
        QImage img(full.size(), QImage::Format_RGB32);
        // Records the dpi in the image, for example 300 / 0.0254 ≈ 11811 dots per metre.
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        img.fill(Qt::white);
        return img;
    };
    QImage ref = makeImage();
    // A blank page image is the layout device, so the text is measured the same way it is painted
    // on each page.
    Pager pager(html, &ref, paint.size(), pageNumbersWanted(html));
    QStringList files;
    for (int i = 0; i < pager.pages(); ++i) {
        QImage img = makeImage();
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // Moves the origin to the margin, since each image covers the full page while Pager
            // draws only the body.
            p.translate(paint.topLeft());
            pager.drawPage(&p, i);
        }
        const QString file = QStringLiteral("%1_%2.%3").arg(stem).arg(i + 1).arg(suffix);
        // "jpeg" and "jpg" are both saved as JPG. The quality of 90 applies to JPG.
        if (!img.save(file, suffix == QLatin1String("png") ? "PNG" : "JPG", 90))
            throw DbError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(file)));
        files << file;
    }
    return files;
}

namespace {

// A cancelled chooser returns with no message. The extension is added when the name lacks it:
// "report" with html becomes "report.html", and a ".jpg" name is kept for images. xlsx paths go
// through xlsxExportPath, whose note is appended to the completion message.
void runExport(const Report& r, QWidget*, const QString& caption, const QString& filter, const QString& ext,
               const std::function<void(const QString&)>& write) {
    guarded([&] {
        QString path = chooseSaveFile(caption, QString(), filter);
        if (path.isEmpty()) return;
        QString note;
        if (ext == QLatin1String("xlsx")) path = xlsxExportPath(path, &note);
        else if (!path.endsWith('.' + ext, Qt::CaseInsensitive) &&
                 !(ext == QLatin1String("png") && path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)))
            path += '.' + ext;
        write(path);
        msgInfo(QStringLiteral("导出完成：%1").arg(QDir::toNativeSeparators(path)) +
                (note.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + note));
    });
    Q_UNUSED(r);
}

}  // namespace

// With a hook set, it gets the report with false and no dialog opens. The printer's paper and
// orientation come from the unfilled layout's meta tags.
void Report::preview(QWidget* parent) const {
    if (outputHook()) {
        outputHook()(*this, false);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayoutFor(layout(), orientation()));
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印预览"));
    dlg.resize(1000, 700);
    // Each repaint of the preview renders the report again through printTo. The printer keeps the
    // paper the dialog has.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [this](QPrinter* p) {
        guarded([&] { printTo(p); });
    });
    // Four export actions are added to the preview's first tool bar. The object names let each one
    // be found by name.
    if (auto* bar = dlg.findChild<QToolBar*>()) {
        bar->addSeparator();
        QWidget* w = &dlg;
        auto add = [&](const QString& text, const QString& objectName, std::function<void()> fn) {
            QAction* a = bar->addAction(text);
            a->setObjectName(objectName);
            QObject::connect(a, &QAction::triggered, w, fn);
        };
        add(QStringLiteral("导出PDF"), QStringLiteral("actExportPdf"), [this, w] {
            runExport(*this, w, QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"),
                      [this](const QString& p) { exportPdf(p); });
        });
        add(QStringLiteral("导出Excel"), QStringLiteral("actExportXlsx"), [this, w] {
            runExport(*this, w, QStringLiteral("导出Excel"), QStringLiteral("Excel 工作簿 (*.xlsx)"),
                      QStringLiteral("xlsx"), [this](const QString& p) { exportXlsx(p); });
        });
        add(QStringLiteral("导出HTML"), QStringLiteral("actExportHtml"), [this, w] {
            runExport(*this, w, QStringLiteral("导出HTML"), QStringLiteral("网页 (*.html)"), QStringLiteral("html"),
                      [this](const QString& p) { exportHtml(p); });
        });
        add(QStringLiteral("导出图片"), QStringLiteral("actExportImage"), [this, w] {
            runExport(*this, w, QStringLiteral("导出图片"), QStringLiteral("图片 (*.png *.jpg)"), QStringLiteral("png"),
                      [this](const QString& p) { exportImages(p); });
        });
    }
    dlg.exec();
}

// With a hook set, its answer is returned. Otherwise true means the dialog was accepted and the
// pages were sent; a cancel returns false.
bool Report::print(QWidget* parent) const {
    if (outputHook()) return outputHook()(*this, true);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayoutFor(layout(), orientation()));
    QPrintDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印"));
    fitComboTexts(&dlg);
    if (dlg.exec() != QDialog::Accepted) return false;
    printTo(&printer);
    return true;
}

// A hook that tests false sends preview and print back to the real dialogs.
void setReportOutputHook(ReportOutputHook hook) { outputHook() = std::move(hook); }
