/*
 * Writes one or more sheets into an .xlsx workbook through libxlsxwriter. writeXlsxSheets opens
 * the workbook on a ".part" file beside the target in constant-memory mode and creates the shared
 * bold, date and date-time formats. For each sheet it picks a unique legal name, then writeSheet
 * writes the header lines, the captions, the data rows from the sheet's cell callback and the
 * trailer rows, with writeValue choosing date, number or text for each cell. Any failure closes
 * and deletes the temporary file; on success it replaces the target by rename.
 */
#include "core/xlsexport.h"

#include "core/dataquery.h"
#include "core/dberror.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <optional>
#include <xlsxwriter.h>

namespace {

// Excel's per-sheet limits: rows, columns and characters in one cell.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
constexpr int kMaxText = 32767;

// Excel refuses sheet names longer than 31 characters or holding []:*?/\ ; duplicates too.
QString safeSheetName(QString name, int index, QSet<QString>& used) {
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar& c : name)
        if (bad.contains(c) || c.unicode() < 32) c = '_';
    name = name.trimmed();
    // A leading apostrophe is also refused by Excel, so it is replaced like the other bad
    // characters.
    if (name.startsWith('\'')) name[0] = '_';
    if (name.isEmpty()) name = QStringLiteral("Sheet%1").arg(index + 1);
    name = name.left(31);
    QString candidate = name;
    // Duplicates are compared in lower case. A second "Stock" becomes "Stock(2)", then "Stock(3)";
    // a 31-character name keeps its first 28 characters before "(2)", so the result stays within
    // 31.
    for (int i = 2; used.contains(candidate.toLower()); ++i) {
        const QString suffix = QStringLiteral("(%1)").arg(i);
        candidate = name.left(31 - suffix.size()) + suffix;
    }
    used.insert(candidate.toLower());
    return candidate;
}

QString errorText(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

struct Writer {
    lxw_workbook* wb = nullptr;
    QHash<int, lxw_format*> numberFormats;
    lxw_format* bold = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;

    // Negative decimals give no format, so the cell shows Excel's general format. Otherwise
    // decimals are clamped to 0..10 and one format per count is made once per workbook and cached:
    // 2 gives "0.00", 0 gives "0".
    lxw_format* formatFor(int decimals) {
        if (decimals < 0) return nullptr;
        decimals = qBound(0, decimals, 10);
        if (auto* f = numberFormats.value(decimals)) return f;
        lxw_format* f = workbook_add_format(wb);
        const QByteArray pattern = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
        format_set_num_format(f, pattern.constData());
        numberFormats.insert(decimals, f);
        return f;
    }
};

void writeText(lxw_worksheet* ws, int row, int col, const QString& text, lxw_format* f) {
    // An empty text leaves the cell blank. Truncation counts UTF-16 units before the UTF-8
    // conversion.
    if (text.isEmpty()) return;
    const QByteArray utf8 = text.left(kMaxText).toUtf8();
    const lxw_error e = worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), utf8.constData(), f);
    if (e != LXW_NO_ERROR) throw DbError(QStringLiteral("写入Excel单元格失败：%1").arg(errorText(e)));
}

// The date a cell holds: a date value, or a text exactly as the books write dates. A text that only
// starts like a date (a document number, a note) stays text.
struct CellDate {
    QDate day;
    QTime time;  // invalid: a date alone
};

std::optional<CellDate> cellDate(const QVariant& v) {
    std::optional<CellDate> out;
    if (v.typeId() == QMetaType::QDate) out = CellDate{v.toDate(), {}};
    else if (v.typeId() == QMetaType::QDateTime) out = CellDate{v.toDateTime().date(), v.toDateTime().time()};
    else if (v.typeId() == QMetaType::QString) {
        // Only the whole shape matches: a date, optionally followed by a space and hours:minutes,
        // optionally with seconds.
        static const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}( \d{2}:\d{2}(:\d{2})?)?$)"));
        const QString t = v.toString();
        if (!shape.match(t).hasMatch()) return std::nullopt;
        out = CellDate{QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), {}};
        if (t.size() > 10) {
            // A length of 19 means seconds are present and 16 means they are not. An impossible
            // time such as hour 25 makes the whole value plain text.
            out->time = QTime::fromString(t.mid(11), t.size() > 16 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
            if (!out->time.isValid()) return std::nullopt;
        }
    }
    // An impossible day, such as month 13, or a year before 1900 returns nothing, so the value is
    // written as ordinary text instead.
    if (!out || !out->day.isValid() || out->day.year() < 1900) return std::nullopt;  // Excel's days start in 1900
    return out;
}

void writeDate(Writer& w, lxw_worksheet* ws, int row, int col, const CellDate& d) {
    // A date alone is written at midnight with the date-only format; a date with a time uses the
    // date-time format.
    const QTime t = d.time.isValid() ? d.time : QTime(0, 0);
    lxw_datetime x{d.day.year(), d.day.month(), d.day.day(), t.hour(), t.minute(), double(t.second())};
    const lxw_error e =
        worksheet_write_datetime(ws, lxw_row_t(row), lxw_col_t(col), &x, d.time.isValid() ? w.dateTime : w.date);
    if (e != LXW_NO_ERROR) throw DbError(QStringLiteral("写入Excel单元格失败：%1").arg(errorText(e)));
}

void writeValue(Writer& w, lxw_worksheet* ws, int row, int col, const QVariant& v, const XlsxColumn& c) {
    if (v.isNull()) return;
    // Dates are tried first, so they become dates even in a textOnly column.
    if (const std::optional<CellDate> dt = cellDate(v)) {
        writeDate(w, ws, row, col, *dt);
        return;
    }
    // A string counts as a number only in a column with decimals set and only if the trimmed text
    // parses. NaN and infinity fall through and are written as text.
    if (!c.textOnly) {
        bool number = isNumberVariant(v);
        double d = 0;
        if (number) d = v.toDouble();
        else if (c.decimals >= 0) d = v.toString().trimmed().toDouble(&number);
        if (number && std::isfinite(d)) {
            worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), d, w.formatFor(c.decimals));
            return;
        }
    }
    writeText(ws, row, col, v.toString(), nullptr);
}

void writeSheet(Writer& w, lxw_worksheet* ws, const XlsxSheetData& s) {
    const int cols = int(s.columns.size());
    if (cols > kMaxCols) throw DbError(QStringLiteral("列数超过Excel工作表的上限（%1列）").arg(kMaxCols));
    // The whole row count is checked in 64 bits before anything is written, so an oversized sheet
    // fails without partial output.
    const qint64 total = qint64(s.headerLines.size()) + (s.writeCaptions ? 1 : 0) + s.rowCount + s.trailerRows.size();
    if (total > kMaxRows)
        throw DbError(QStringLiteral("记录数超过Excel工作表的上限（%1行），请缩小查询范围后再导出").arg(kMaxRows));
    for (int c = 0; c < cols; ++c) {
        // A width of zero or less keeps Excel's default width; other widths are clamped to 2..100.
        if (s.columns[c].width > 0)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qBound(2.0, s.columns[c].width, 100.0), nullptr);
    }
    int row = 0;
    for (const QString& line : s.headerLines) writeText(ws, row++, 0, line, w.bold);
    if (s.writeCaptions) {
        for (int c = 0; c < cols; ++c) writeText(ws, row, c, s.columns[c].caption, w.bold);
        ++row;
    }
    // With no cell callback every value is null, so each data row is still counted but left blank.
    for (int r = 0; r < s.rowCount; ++r, ++row)
        for (int c = 0; c < cols; ++c) writeValue(w, ws, row, c, s.cell ? s.cell(r, c) : QVariant(), s.columns[c]);
    for (const QVariantList& t : s.trailerRows) {
        // A trailer shorter than the columns leaves the remaining cells blank; any extra entries
        // are ignored.
        for (int c = 0; c < cols && c < t.size(); ++c) writeValue(w, ws, row, c, t[c], s.columns[c]);
        ++row;
    }
}

}  // namespace

void writeXlsxSheet(const QString& path, const XlsxSheetData& sheet) { writeXlsxSheets(path, {sheet}); }

void writeXlsxSheets(const QString& path, const QList<XlsxSheetData>& sheets) {
    const QFileInfo fi(path);
    if (!fi.absoluteDir().exists())
        throw DbError(QStringLiteral("无法写入文件：%1（文件夹不存在）").arg(QDir::toNativeSeparators(path)));
    // Stream into a temporary file beside the target, so a failure leaves no half-written workbook.
    const QString tmp = fi.absoluteFilePath() + QStringLiteral(".part");
    // opts.tmpdir points into this buffer, so it must outlive the workbook. In constant-memory
    // mode rows are flushed to that folder as they are written, which the strictly increasing rows
    // of writeSheet allow.
    QByteArray tmpDir = QDir::tempPath().toUtf8();
    lxw_workbook_options opts{};
    opts.constant_memory = LXW_TRUE;
    opts.tmpdir = tmpDir.data();
    opts.use_zip64 = LXW_FALSE;  // more readers accept plain zip; sheets stay far below 4 GB
    const QByteArray file = QFile::encodeName(tmp);
    Writer w;
    w.wb = workbook_new_opt(file.constData(), &opts);
    if (!w.wb) throw DbError(QStringLiteral("无法创建文件：%1").arg(QDir::toNativeSeparators(path)));
    w.bold = workbook_add_format(w.wb);
    format_set_bold(w.bold);
    w.date = workbook_add_format(w.wb);
    format_set_num_format(w.date, "yyyy-mm-dd");
    w.dateTime = workbook_add_format(w.wb);
    format_set_num_format(w.dateTime, "yyyy-mm-dd hh:mm:ss");
    try {
        QSet<QString> used;
        for (int i = 0; i < sheets.size(); ++i) {
            const QByteArray name = safeSheetName(sheets[i].name, i, used).toUtf8();
            lxw_worksheet* ws = workbook_add_worksheet(w.wb, name.constData());
            if (!ws) throw DbError(QStringLiteral("无法添加工作表：%1").arg(sheets[i].name));
            writeSheet(w, ws, sheets[i]);
        }
    } catch (...) {
        // Closing also frees the workbook, so the temporary file can then be deleted before the
        // error is rethrown.
        workbook_close(w.wb);
        QFile::remove(tmp);
        throw;
    }
    const lxw_error e = workbook_close(w.wb);
    if (e != LXW_NO_ERROR) {
        QFile::remove(tmp);
        throw DbError(QStringLiteral("无法写入文件：%1（%2）").arg(QDir::toNativeSeparators(path), errorText(e)));
    }
    // QFile::rename does not replace an existing file, so the old target is removed first.
    QFile::remove(path);
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw DbError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path)));
    }
}

QString xlsxExportPath(const QString& chosen, QString* note) {
    if (note) note->clear();
    // "sales.xls" becomes "sales.xlsx" and sets the note; "sales" becomes "sales.xlsx" with no
    // note.
    if (chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) return chosen;
    if (chosen.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) {
        if (note) *note = QStringLiteral("只能导出为Excel 2007及以上的工作簿(.xlsx)，文件名已改为.xlsx。");
        return chosen.left(chosen.size() - 4) + QStringLiteral(".xlsx");
    }
    return chosen + QStringLiteral(".xlsx");
}
