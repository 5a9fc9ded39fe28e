// The .xlsx reader: a zip of XML parts (workbook.xml and its relationships, sharedStrings.xml,
// styles.xml, one part per worksheet), read with libzip and QXmlStreamReader. Parts are streamed in
// chunks, so a large sheet is never held as XML text; every size is checked against WorkbookLimits.
#include "core/xlsxread.h"

#include "core/dberror.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <zip.h>

// Returns the widest row, because rows are ragged and each is padded only up to its last value; a
// sheet with no rows gives 0.
int WorkbookSheet::columnCount() const {
    int n = 0;
    for (const QStringList& r : rows) n = std::max(n, int(r.size()));
    return n;
}

// Integral values below 9.0e15, where doubles are still exact integers, print through qint64 with
// no fraction, so 42.0 gives "42". Other values use the shortest fixed-point digits that read back
// to the same double, so 0.1 gives "0.1". Non-finite values give an empty text. The .xls formula
// results are printed the same way.
QString workbookNumberText(double value) {
    if (!std::isfinite(value)) return QString();
    if (value == 0) return QStringLiteral("0");  // also -0
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15) return QString::number(qint64(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// The file name is shown with native separators, and the reason is added in parentheses only when
// it is non-empty.
QString notAWorkbookMessage(const QString& displayName, const QString& reason) {
    QString m = QStringLiteral("文件不是有效的Excel工作簿：%1").arg(QDir::toNativeSeparators(displayName));
    if (!reason.isEmpty()) m += QStringLiteral("（%1）").arg(reason);
    return m;
}

namespace {

// Every structural problem becomes a DbError carrying this message; [[noreturn]] lets callers go
// on as if the check had passed.
[[noreturn]] void fail(const QString& file, const QString& reason) { throw DbError(notAWorkbookMessage(file, reason)); }

// ---------------------------------------------------------------------------
// Dates: Excel keeps them as day numbers; the cell's number format says it is a date.

enum class DateKind { None, Date, Time, DateTime };

// Groups built-in number-format ids, which the styles part uses without a formatCode. Any id
// outside these groups is a plain number.
DateKind builtinDateKind(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57 || id == 58)
        return DateKind::Date;
    if (id == 22) return DateKind::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return DateKind::Time;
    return DateKind::None;
}

// Reduces a custom format code to its lowercase characters, leaving out quoted literals, escaped,
// padding and fill characters and bracket sections, up to the first ';'. It then looks for date
// and time letters: "yyyy-mm-dd hh:mm" is DateTime, "[h]:mm" is Time, and "0.00" and "[Red]0" are
// None.
DateKind customDateKind(const QString& code) {
    QString s;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) { if (c == '"') quoted = false; continue; }
        if (c == '"') { quoted = true; continue; }
        // Skips the character after these as well, so "\d" or "_)" adds no letter.
        if (c == '\\' || c == '_' || c == '*') { ++i; continue; }  // escaped char, padding, fill
        if (c == ';') break;                                      // the first section decides
        // Elapsed-time brackets such as [hh] count as an hour letter. Colours, conditions and
        // locales in brackets add nothing, and an unclosed bracket ends the scan.
        if (c == '[') {
            const int end = code.indexOf(']', i);
            if (end < 0) break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("m") ||
                inner == QLatin1String("mm") || inner == QLatin1String("s") || inner == QLatin1String("ss"))
                s += 'h';  // elapsed time
            i = end;
            continue;
        }
        s += c.toLower();
    }
    // 'm' means month or minute depending on context, so it decides only when no other date or
    // time letter is present: "mmm" alone is a month.
    const bool date = s.contains('y') || s.contains('d');
    const bool time = s.contains('h') || s.contains('s');
    if (date && time) return DateKind::DateTime;
    if (date) return DateKind::Date;
    if (time) return DateKind::Time;
    if (s.contains('m')) return DateKind::Date;  // "mmm": a month
    return DateKind::None;
}

// Splits the serial into whole days and seconds rounded to the nearest second. A fraction that
// rounds to a full day carries, so 1.999999999 becomes day 2 at 00:00:00, and 0.75 as Time gives
// "18:00:00". Negative, non-finite or too-large serials return fallback, the number text.
QString serialDateText(double v, bool date1904, DateKind kind, const QString& fallback) {
    if (!std::isfinite(v) || v < 0 || v >= 2958466) return fallback;
    qint64 days = qint64(std::floor(v));
    qint64 secs = qint64(std::llround((v - double(days)) * 86400.0));
    if (secs >= 86400) { ++days; secs -= 86400; }
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(secs / 3600, 2, 10, QChar('0'))
                             .arg(secs / 60 % 60, 2, 10, QChar('0'))
                             .arg(secs % 60, 2, 10, QChar('0'));
    if (kind == DateKind::Time) return time;
    QString date;
    // In the 1900 system serial 60 is a day the calendar lacks. Serials after it count from the
    // earlier base, which absorbs that day; serials before it count from the later base; and
    // serial 0 keeps the day-0 text.
    if (date1904) date = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    else if (days == 60) date = QStringLiteral("1900-02-29");  // the day Excel believes in
    else if (days > 60) date = QDate(1899, 12, 30).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    else if (days == 0) date = QStringLiteral("1900-01-00");
    else date = QDate(1899, 12, 31).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    return kind == DateKind::DateTime ? date + ' ' + time : date;
}

// Excel writes characters that XML cannot hold as _xHHHH_.
QString decodeEscapes(const QString& s) {
    // Text without "_x" is returned as is. Otherwise "_x000D_" becomes one carriage return, while
    // a run whose four middle characters are not hex stays literal.
    if (!s.contains(QLatin1String("_x"))) return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            bool ok = false;
            const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// ---------------------------------------------------------------------------
// The zip container.

struct ZipCloser {
    // zip_discard closes the archive without writing anything back.
    void operator()(zip_t* z) const { if (z) zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { if (f) zip_fclose(f); }
};

// Owns the libzip handle, which is freed with the Archive. It also carries the display name used
// in messages and the limits every part is checked against.
class Archive {
public:
    Archive(zip_t* z, QString name, const WorkbookLimits& limits) : m_zip(z), m_name(std::move(name)), m_limits(limits) {}
    zip_t* zip() const { return m_zip.get(); }
    const QString& name() const { return m_name; }
    const WorkbookLimits& limits() const { return m_limits; }

    // Leading slashes are dropped, since relationship targets may be absolute, and the lookup
    // ignores case; -1 means there is no such part.
    zip_int64_t locate(const QString& part) const {
        QString p = part;
        while (p.startsWith('/')) p.remove(0, 1);
        const QByteArray n = p.toUtf8();
        return zip_name_locate(m_zip.get(), n.constData(), ZIP_FL_NOCASE);
    }
    bool has(const QString& part) const { return locate(part) >= 0; }

private:
    std::unique_ptr<zip_t, ZipCloser> m_zip;
    QString m_name;
    WorkbookLimits m_limits;
};

// One XML part, fed to the reader in chunks as it is decompressed.
class XmlPart {
public:
    // A missing part fails at once. The size the archive declares is checked before anything is
    // decompressed, and refill checks the bytes actually produced as well. Namespace processing
    // makes name() the local name, so prefixed elements match the plain names the readers compare
    // against.
    XmlPart(const Archive& a, const QString& part) : m_archive(a), m_part(part) {
        const zip_int64_t idx = a.locate(part);
        if (idx < 0) fail(a.name(), QStringLiteral("缺少 %1").arg(part));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(a.zip(), zip_uint64_t(idx), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            st.size > zip_uint64_t(a.limits().maxPartBytes))
            fail(a.name(), QStringLiteral("%1 过大").arg(part));
        m_file.reset(zip_fopen_index(a.zip(), zip_uint64_t(idx), 0));
        if (!m_file) fail(a.name(), QStringLiteral("无法解压 %1").arg(part));
        m_xml.setNamespaceProcessing(true);
    }

    // The next token; refills from the archive when the reader runs dry. Errors end the read.
    QXmlStreamReader::TokenType next() {
        // m_depth and m_rootSeen follow the element nesting so that the end of a chunked part can
        // be recognised. Once m_done is set, every call returns EndDocument.
        if (m_done) return QXmlStreamReader::EndDocument;
        for (;;) {
            const auto t = m_xml.readNext();
            if (!m_xml.hasError()) {
                if (t == QXmlStreamReader::StartElement) { ++m_depth; m_rootSeen = true; }
                else if (t == QXmlStreamReader::EndElement) --m_depth;
                else if (t == QXmlStreamReader::EndDocument) m_done = true;
                return t;
            }
            // The reader has used every byte fed so far, so the next chunk is fetched and the same
            // token is tried again.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_eof) {
                refill();
                continue;
            }
            // Fed in chunks, the reader cannot tell the end of the data from a pause: a closed root
            // element at the end of the part is the end of the document.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && m_rootSeen && m_depth == 0) {
                m_done = true;
                return QXmlStreamReader::EndDocument;
            }
            // The data ran out with an element still open, or before any root element.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                fail(m_archive.name(), QStringLiteral("%1 不完整").arg(m_part));
            fail(m_archive.name(), QStringLiteral("%1 格式错误：%2").arg(m_part, m_xml.errorString()));
        }
    }
    QXmlStreamReader& xml() { return m_xml; }
    bool atEnd() const { return m_xml.tokenType() == QXmlStreamReader::EndDocument; }

private:
    // Reads up to 64 KiB of decompressed data per call. The running total guards parts whose
    // declared size is missing or understated. A zero-length read sets m_eof, after which next
    // judges how the data ended.
    void refill() {
        char buf[64 * 1024];
        const zip_int64_t n = zip_fread(m_file.get(), buf, sizeof buf);
        if (n < 0) fail(m_archive.name(), QStringLiteral("%1 已损坏").arg(m_part));
        if (n == 0) {
            m_eof = true;
            return;
        }
        m_total += n;
        if (m_total > m_archive.limits().maxPartBytes) fail(m_archive.name(), QStringLiteral("%1 过大").arg(m_part));
        m_xml.addData(QByteArray(buf, int(n)));
    }

    const Archive& m_archive;
    QString m_part;
    std::unique_ptr<zip_file_t, ZipFileCloser> m_file;
    QXmlStreamReader m_xml;
    bool m_eof = false;
    bool m_done = false;
    bool m_rootSeen = false;
    int m_depth = 0;
    qint64 m_total = 0;
};

// Returns the attribute by its plain name, or an empty text when it is absent.
QString attr(const QXmlStreamReader& x, const char* name) { return x.attributes().value(QLatin1String(name)).toString(); }

// "xl/workbook.xml" + "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml"; "/xl/x.xml" is absolute.
QString resolvePart(const QString& sourcePart, const QString& target) {
    QString path;
    if (target.startsWith('/')) path = target;
    else {
        const int slash = sourcePart.lastIndexOf('/');
        path = (slash >= 0 ? sourcePart.left(slash + 1) : QString()) + target;
    }
    // The leading slash keeps ".." from climbing above the package root:
    // "xl/worksheets/sheet1.xml" with "../styles.xml" cleans to "xl/styles.xml".
    path = QDir::cleanPath(QLatin1Char('/') + path);
    while (path.startsWith('/')) path.remove(0, 1);
    return path;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and a part without a folder just gets
// "_rels/" in front.
QString relsPartOf(const QString& part) {
    const int slash = part.lastIndexOf('/');
    return (slash >= 0 ? part.left(slash + 1) : QString()) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

// One relationship. Its target is resolved against the source part unless it is external, in which
// case it is kept as written.
struct Rel {
    QString target;  // resolved part name
    QString type;
    bool external = false;
};

// A missing relationships part gives an empty map, not an error. Entries are keyed by Id, and a
// repeated Id keeps the last one read.
QHash<QString, Rel> readRels(const Archive& a, const QString& sourcePart, const QString& relsPart) {
    QHash<QString, Rel> out;
    if (!a.has(relsPart)) return out;
    XmlPart x(a, relsPart);
    while (x.next() != QXmlStreamReader::EndDocument) {
        if (x.xml().isStartElement() && x.xml().name() == QLatin1String("Relationship")) {
            Rel r;
            r.external = attr(x.xml(), "TargetMode").compare(QLatin1String("External"), Qt::CaseInsensitive) == 0;
            r.target = r.external ? attr(x.xml(), "Target") : resolvePart(sourcePart, attr(x.xml(), "Target"));
            r.type = attr(x.xml(), "Type");
            out.insert(attr(x.xml(), "Id"), r);
        }
    }
    return out;
}

struct SheetEntry {
    QString name;
    QString part;
};

struct WorkbookInfo {
    QString workbookPart;
    bool date1904 = false;
    QList<SheetEntry> sheets;
    QString sharedStringsPart;
    QString stylesPart;
};

// Finds the workbook part through the package relationships, falling back to xl/workbook.xml. It
// then takes the shared-strings and styles targets from the workbook's relationships, reads the
// sheet list from the workbook part, and resolves each sheet's relationship id to its part. A
// sheet that cannot be resolved, or a worksheet with no name, fails the whole workbook.
WorkbookInfo readWorkbookInfo(const Archive& a) {
    WorkbookInfo info;
    // The package relationships name the workbook part; xl/workbook.xml is the usual one.
    for (const Rel& r : readRels(a, QString(), QStringLiteral("_rels/.rels"))) {
        if (!r.external && r.type.endsWith(QLatin1String("/officeDocument"))) info.workbookPart = r.target;
    }
    if (info.workbookPart.isEmpty() || !a.has(info.workbookPart)) info.workbookPart = QStringLiteral("xl/workbook.xml");
    if (!a.has(info.workbookPart)) fail(a.name(), QStringLiteral("缺少工作簿部件"));

    // Either part may be absent; its reader then gets an empty name and returns an empty list.
    const QHash<QString, Rel> rels = readRels(a, info.workbookPart, relsPartOf(info.workbookPart));
    for (const Rel& r : rels) {
        if (r.external) continue;
        if (r.type.endsWith(QLatin1String("/sharedStrings"))) info.sharedStringsPart = r.target;
        else if (r.type.endsWith(QLatin1String("/styles"))) info.stylesPart = r.target;
    }

    XmlPart x(a, info.workbookPart);
    QList<QPair<QString, QString>> sheetIds;  // name, relationship id
    while (x.next() != QXmlStreamReader::EndDocument) {
        if (!x.xml().isStartElement()) continue;
        const auto n = x.xml().name();
        if (n == QLatin1String("workbookPr")) {
            const QString v = attr(x.xml(), "date1904");
            info.date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (n == QLatin1String("sheet")) {
            QString rid;
            // With namespace processing on, r:id is matched by its local name "id".
            for (const QXmlStreamAttribute& at : x.xml().attributes())
                if (at.name() == QLatin1String("id")) rid = at.value().toString();  // r:id
            sheetIds.append({attr(x.xml(), "name"), rid});
            // The cap bounds the list a workbook with endless sheet entries could build.
            if (sheetIds.size() > 10000) fail(a.name(), QStringLiteral("工作表过多"));
        }
    }
    // Sheets keep the workbook's order, which is the order readArchive reads them in.
    for (const auto& [name, rid] : sheetIds) {
        auto it = rels.find(rid);
        if (it == rels.end() || it->external) fail(a.name(), QStringLiteral("找不到工作表“%1”").arg(name));
        // Chart sheets and dialog sheets hold no cells: they are not tables.
        if (!it->type.isEmpty() && !it->type.endsWith(QLatin1String("/worksheet"))) continue;
        // Only sheets whose relationship type is empty or a worksheet get this far.
        if (name.isEmpty()) fail(a.name(), QStringLiteral("工作表没有名称"));
        info.sheets.append({name, it->target});
    }
    return info;
}

// Text budget shared by every part of one workbook.
struct Budget {
    const WorkbookLimits& limits;
    const QString& file;
    // textBytes and cells accumulate over the shared strings and every sheet of one workbook, so
    // the limits cap the whole result, not each part.
    qint64 textBytes = 0;
    qint64 cells = 0;
    // Each string is charged two bytes per UTF-16 unit plus 32, so a 10-character text costs 52.
    void addText(const QString& s) {
        textBytes += qint64(s.size()) * 2 + 32;  // the text and what holding a string costs
        if (textBytes > limits.maxTextBytes) fail(file, QStringLiteral("文字内容过多"));
    }
    // Padding cells added to reach a row or column count here too, since they are held just the
    // same.
    void addCells(qint64 n) {
        cells += n;
        if (cells > limits.maxCells) fail(file, QStringLiteral("单元格过多"));
    }
};

// A string's position in the returned list is the index a cell of type "s" stores. The rich-text
// runs of one item are joined, phonetic runs are left out, and _xHHHH_ escapes are decoded before
// the budget is charged.
QStringList readSharedStrings(const Archive& a, const QString& part, Budget& budget) {
    QStringList out;
    if (part.isEmpty() || !a.has(part)) return out;
    XmlPart x(a, part);
    QString cur;
    bool inSi = false;
    int inT = 0, inPh = 0;
    while (x.next() != QXmlStreamReader::EndDocument) {
        auto& r = x.xml();
        if (r.isStartElement()) {
            const auto n = r.name();
            // A new item drops anything gathered for the previous one.
            if (n == QLatin1String("si")) { inSi = true; cur.clear(); }
            else if (n == QLatin1String("t")) ++inT;
            else if (n == QLatin1String("rPh")) ++inPh;  // phonetic guide text is not cell text
        } else if (r.isEndElement()) {
            const auto n = r.name();
            if (n == QLatin1String("si")) {
                const QString s = decodeEscapes(cur);
                budget.addText(s);
                out.append(s);
                if (out.size() > 20'000'000) fail(a.name(), QStringLiteral("共享字符串过多"));
                inSi = false;
            } else if (n == QLatin1String("t")) inT = std::max(0, inT - 1);
            else if (n == QLatin1String("rPh")) inPh = std::max(0, inPh - 1);
        } else if (r.isCharacters() && inSi && inT > 0 && inPh == 0) {
            cur += r.text();
            if (cur.size() > 10'000'000) fail(a.name(), QStringLiteral("单元格文字过长"));
        }
    }
    return out;
}

// Returns one kind per xf inside cellXfs, in order, so a cell's s attribute indexes it directly;
// xf entries elsewhere, such as cellStyleXfs, are ignored. Custom formats are looked up as read so
// far, so a numFmt placed after cellXfs would not apply. An id with no custom entry uses the
// built-in groups.
QVector<DateKind> readStyles(const Archive& a, const QString& part) {
    QVector<DateKind> xfKinds;
    if (part.isEmpty() || !a.has(part)) return xfKinds;
    XmlPart x(a, part);
    QHash<int, DateKind> custom;
    bool inCellXfs = false;
    while (x.next() != QXmlStreamReader::EndDocument) {
        auto& r = x.xml();
        if (r.isStartElement()) {
            const auto n = r.name();
            if (n == QLatin1String("numFmt")) {
                custom.insert(attr(r, "numFmtId").toInt(), customDateKind(attr(r, "formatCode")));
            } else if (n == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (n == QLatin1String("xf") && inCellXfs) {
                const int id = attr(r, "numFmtId").toInt();
                xfKinds.append(custom.contains(id) ? custom.value(id) : builtinDateKind(id));
                if (xfKinds.size() > 1'000'000) fail(a.name(), QStringLiteral("样式过多"));
            }
        } else if (r.isEndElement() && r.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return xfKinds;
}

// "AB12" -> column 27 (0-based) and row 12; false when it is not a cell reference.
bool parseCellRef(QStringView ref, int& col, int& row) {
    // The letters form a bijective base-26 number: "AB" is 1 * 26 + 2 = 28, which is 0-based
    // column 27. The digits form the row.
    int i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        // Both caps stop overflow on absurdly long references, before the sheet limits are
        // checked.
        if (c > 1'000'000) return false;
        ++i;
    }
    if (i == 0) return false;
    qint64 r = 0;
    const int digits = i;
    while (i < ref.size() && ref[i].isDigit()) {
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > 100'000'000) return false;
        ++i;
    }
    // i == digits means no digit followed the letters; trailing characters are rejected too.
    if (i != ref.size() || i == digits || r < 1) return false;  // rows count from 1: "A0" is no cell
    col = int(c - 1);
    row = int(r);
    return true;
}

// Holds the workbook-wide inputs that readSheet needs. All are owned by readArchive, and every
// sheet shares the one budget.
struct SheetContext {
    const Archive& archive;
    const WorkbookInfo& info;
    const QStringList& shared;
    const QVector<DateKind>& xfKinds;
    Budget& budget;
};

// Streams one worksheet part and keeps the display text of each non-empty cell in
// sheet.rows[row][column], both 0-based. Positions come from the r attributes or, where those are
// absent, follow the previous row or cell. A cell's text depends on its t attribute, and for plain
// numbers on whether its style's number format is a date.
WorkbookSheet readSheet(const SheetContext& ctx, const SheetEntry& entry) {
    const WorkbookLimits& lim = ctx.archive.limits();
    const QString& file = ctx.archive.name();
    WorkbookSheet sheet;
    sheet.name = entry.name;
    XmlPart x(ctx.archive, entry.part);

    // Both start at -1, so a first row or cell without r lands on index 0.
    int rowIndex = -1;  // 0-based
    int colIndex = -1;
    QString cellType, cellValue, inlineText;
    int cellStyle = 0;
    bool inCell = false, inV = false, inIs = false;
    int inT = 0, inPh = 0;
    bool inSheetData = false;

    auto tooBig = [&] { fail(file, QStringLiteral("工作表“%1”超出行列上限").arg(entry.name)); };

    while (x.next() != QXmlStreamReader::EndDocument) {
        auto& r = x.xml();
        if (r.isStartElement()) {
            const auto n = r.name();
            // Everything outside sheetData, such as column widths or merged ranges, is skipped.
            if (n == QLatin1String("sheetData")) {
                inSheetData = true;
            } else if (!inSheetData) {
                continue;
            } else if (n == QLatin1String("row")) {
                const QString rr = attr(r, "r");
                // A row without r is the one after the previous row.
                if (rr.isEmpty()) ++rowIndex;
                else {
                    bool ok = false;
                    const qint64 v = rr.toLongLong(&ok);
                    if (!ok || v < 1) fail(file, QStringLiteral("工作表“%1”的行号无效").arg(entry.name));
                    if (v > lim.maxRows) tooBig();
                    rowIndex = int(v - 1);
                }
                // This also catches a row reached by counting past the limit.
                if (rowIndex >= lim.maxRows) tooBig();
                colIndex = -1;
            } else if (n == QLatin1String("c")) {
                // A cell that comes before any row element goes to the first row.
                if (rowIndex < 0) rowIndex = 0;
                const QString ref = attr(r, "r");
                // A cell without r is the one after the previous cell in its row; the row element
                // reset colIndex to -1.
                if (ref.isEmpty()) ++colIndex;
                else {
                    int c = 0, rw = 0;
                    if (!parseCellRef(ref, c, rw)) fail(file, QStringLiteral("单元格位置无效：%1").arg(ref.left(20)));
                    if (c >= lim.maxColumns || rw > lim.maxRows) tooBig();
                    colIndex = c;
                    if (rw - 1 != rowIndex) rowIndex = rw - 1;  // the cell's own reference wins
                }
                if (colIndex >= lim.maxColumns) tooBig();
                cellType = attr(r, "t");
                // An absent s reads as 0, the first xf.
                cellStyle = attr(r, "s").toInt();
                cellValue.clear();
                inlineText.clear();
                inCell = true;
            } else if (inCell && n == QLatin1String("v")) {
                inV = true;
            } else if (inCell && n == QLatin1String("is")) {
                inIs = true;
            } else if (inIs && n == QLatin1String("t")) {
                ++inT;
            } else if (inIs && n == QLatin1String("rPh")) {
                ++inPh;
            }
        } else if (r.isEndElement()) {
            const auto n = r.name();
            if (n == QLatin1String("sheetData")) {
                inSheetData = false;
            } else if (n == QLatin1String("v")) {
                inV = false;
            } else if (n == QLatin1String("is")) {
                inIs = false;
            } else if (n == QLatin1String("t")) {
                inT = std::max(0, inT - 1);
            } else if (n == QLatin1String("rPh")) {
                inPh = std::max(0, inPh - 1);
            } else if (n == QLatin1String("c") && inCell) {
                inCell = false;
                QString text;
                const QString v = cellValue.trimmed();
                // A shared-string cell stores an index into the shared list. An index outside that
                // list fails the workbook, and an empty value gives an empty cell.
                if (cellType == QLatin1String("s")) {
                    if (!v.isEmpty()) {
                        bool ok = false;
                        const qint64 i = v.toLongLong(&ok);
                        if (!ok || i < 0 || i >= ctx.shared.size())
                            fail(file, QStringLiteral("共享字符串序号无效：%1").arg(v.left(20)));
                        text = ctx.shared.at(int(i));
                    }
                } else if (cellType == QLatin1String("inlineStr")) {
                    text = decodeEscapes(inlineText);
                } else if (cellType == QLatin1String("str")) {
                    text = decodeEscapes(cellValue);
                } else if (cellType == QLatin1String("b")) {
                    if (!v.isEmpty()) text = (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                                                 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                } else if (cellType == QLatin1String("e")) {
                    text.clear();  // an error value (#N/A ...) holds no data
                } else if (cellType == QLatin1String("d")) {
                    // Type "d" holds ISO 8601 text. A value at midnight keeps only the date, and
                    // text Qt cannot parse is kept as written.
                    const QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
                    if (!dt.isValid()) text = v;
                    else if (dt.time() == QTime(0, 0)) text = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
                    else text = dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                } else if (!v.isEmpty()) {  // a number
                    // A number cell whose text is non-numeric or non-finite keeps that text.
                    // Otherwise the number text is used, replaced by date text when the cell's
                    // style has a date format. A style index outside the table counts as a plain
                    // number.
                    bool ok = false;
                    const double d = v.toDouble(&ok);
                    if (!ok || !std::isfinite(d)) text = v;
                    else {
                        const DateKind kind = cellStyle >= 0 && cellStyle < ctx.xfKinds.size() ? ctx.xfKinds[cellStyle]
                                                                                              : DateKind::None;
                        text = workbookNumberText(d);
                        if (kind != DateKind::None) text = serialDateText(d, ctx.info.date1904, kind, text);
                    }
                }
                // Empty results are not stored, so each row grows only up to its last value.
                if (!text.isEmpty()) {
                    if (rowIndex < 0 || colIndex < 0) fail(file, QStringLiteral("单元格位置无效"));
                    // Rows and cells added as padding are charged to the cell budget as well.
                    if (sheet.rows.size() <= rowIndex) {
                        ctx.budget.addCells(rowIndex + 1 - sheet.rows.size());
                        sheet.rows.resize(rowIndex + 1);
                    }
                    QStringList& row = sheet.rows[rowIndex];
                    if (row.size() <= colIndex) {
                        ctx.budget.addCells(colIndex + 1 - row.size());
                        while (row.size() <= colIndex) row.append(QString());
                    }
                    ctx.budget.addText(text);
                    row[colIndex] = text;
                }
            }
        } else if (r.isCharacters() && inCell) {
            // Character data may arrive in several pieces, for example at a chunk boundary or
            // around an entity, so values are appended. The length cap is checked after each
            // piece.
            if (inV) cellValue += r.text();
            else if (inIs && inT > 0 && inPh == 0) inlineText += r.text();
            if (cellValue.size() + inlineText.size() > 10'000'000) fail(file, QStringLiteral("单元格文字过长"));
        }
    }
    // Drops trailing rows that hold no text.
    while (!sheet.rows.isEmpty()) {
        bool empty = true;
        for (const QString& s : sheet.rows.last())
            if (!s.isEmpty()) { empty = false; break; }
        if (!empty) break;
        sheet.rows.removeLast();
    }
    return sheet;
}

// libzip takes over src only when the open succeeds, so on failure it is freed here. A failed open
// gives the not-a-workbook message with no reason.
std::unique_ptr<Archive> openArchive(zip_source_t* src, const QString& displayName, const WorkbookLimits& limits) {
    zip_error_t err;
    zip_error_init(&err);
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
    zip_error_fini(&err);
    if (!z) {
        zip_source_free(src);
        fail(displayName, QString());
    }
    return std::make_unique<Archive>(z, displayName, limits);
}

// Reads the workbook info first, because it names the shared-strings and styles parts, then those
// two, then each sheet in workbook order. One Budget covers the whole workbook.
WorkbookData readArchive(const Archive& a) {
    const WorkbookInfo info = readWorkbookInfo(a);
    Budget budget{a.limits(), a.name()};
    const QStringList shared = readSharedStrings(a, info.sharedStringsPart, budget);
    const QVector<DateKind> xf = readStyles(a, info.stylesPart);
    SheetContext ctx{a, info, shared, xf, budget};
    WorkbookData wb;
    for (const SheetEntry& s : info.sheets) wb.sheets.append(readSheet(ctx, s));
    return wb;
}

// Checks that the file exists and that its size is within maxFileBytes before libzip opens it. The
// path is encoded for the file system, and a length of -1 takes the whole file.
std::unique_ptr<Archive> openFile(const QString& path, const WorkbookLimits& limits) {
    QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) throw DbError(QStringLiteral("找不到文件：%1").arg(QDir::toNativeSeparators(path)));
    if (fi.size() > limits.maxFileBytes) fail(path, QStringLiteral("文件过大"));
    zip_error_t err;
    zip_error_init(&err);
    const QByteArray name = QFile::encodeName(path);
    zip_source_t* src = zip_source_file_create(name.constData(), 0, -1, &err);
    zip_error_fini(&err);
    if (!src) throw DbError(QStringLiteral("无法打开文件：%1").arg(QDir::toNativeSeparators(path)));
    return openArchive(src, path, limits);
}

}  // namespace

// The archive stays open while readArchive runs and is closed when a goes out of scope.
WorkbookData readXlsxFile(const QString& path, const WorkbookLimits& limits) {
    auto a = openFile(path, limits);
    return readArchive(*a);
}

// With the free flag 0, libzip does not free data, so data must outlive the archive; here the
// archive ends within this call.
WorkbookData readXlsxBuffer(const QByteArray& data, const QString& displayName, const WorkbookLimits& limits) {
    if (data.size() > limits.maxFileBytes) fail(displayName, QStringLiteral("文件过大"));
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &err);
    zip_error_fini(&err);
    if (!src) fail(displayName, QString());
    auto a = openArchive(src, displayName, limits);
    return readArchive(*a);
}

// Reads only the workbook part, under default limits; no worksheet is opened.
QStringList xlsxSheetNames(const QString& path) {
    auto a = openFile(path, WorkbookLimits{});
    QStringList out;
    for (const SheetEntry& s : readWorkbookInfo(*a).sheets) out << s.name;
    return out;
}

// Decides by the first eight bytes. A zip local-file signature means .xlsx, and the compound-file
// signature that CompoundFile::open checks means .xls. A file that cannot be opened, or that
// starts with anything else, is Unknown.
WorkbookKind detectWorkbookKind(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return WorkbookKind::Unknown;
    const QByteArray head = f.read(8);
    if (head.startsWith("PK\x03\x04")) return WorkbookKind::Xlsx;
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) return WorkbookKind::Xls;
    return WorkbookKind::Unknown;
}

// Checks first that path is a regular file, so a missing path gets the not-found message rather
// than being treated as an unknown kind. A file that is neither kind fails as not a workbook.
WorkbookData readWorkbookFile(const QString& path, const WorkbookLimits& limits) {
    if (!QFileInfo(path).isFile()) throw DbError(QStringLiteral("找不到文件：%1").arg(QDir::toNativeSeparators(path)));
    switch (detectWorkbookKind(path)) {
    case WorkbookKind::Xlsx: return readXlsxFile(path, limits);
    case WorkbookKind::Xls: return readXlsFile(path, limits);
    default: fail(path, QString());
    }
}
