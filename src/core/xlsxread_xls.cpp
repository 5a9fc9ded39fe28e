// The .xls (Excel 97-2003) reader over freexl.
#include "core/dberror.h"
#include "core/xlsxread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace {

[[noreturn]] void fail(const QString& file, const QString& reason) { throw DbError(notAWorkbookMessage(file, reason)); }

class XlsHandle {
public:
    XlsHandle(const QString& path, bool infoOnly) {
        const QFileInfo fi(path);
        if (!fi.exists() || !fi.isFile())
            throw DbError(QStringLiteral("找不到文件：%1").arg(QDir::toNativeSeparators(path)));
        const QByteArray name = QFile::encodeName(path);
        const int rc = infoOnly ? freexl_open_info(name.constData(), &m_h) : freexl_open(name.constData(), &m_h);
        // A throw from here on skips the destructor: close first (freexl wants a close after a failed open too).
        if (rc != FREEXL_OK) {
            close();
            fail(path, rc == FREEXL_INSUFFICIENT_MEMORY ? QStringLiteral("内存不足") : QString());
        }
        unsigned int info = 0;
        if (freexl_get_info(m_h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
            close();
            fail(path, QStringLiteral("工作簿设有密码"));
        }
    }
    ~XlsHandle() { close(); }
    void close() {
        if (m_h) freexl_close(m_h);
        m_h = nullptr;
    }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;
    const void* get() const { return m_h; }

    QStringList sheetNames(const QString& path) const {
        unsigned int count = 0;
        if (freexl_get_info(m_h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) fail(path, QString());
        if (count > 65535) fail(path, QStringLiteral("工作表过多"));
        QStringList out;
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(m_h, (unsigned short)i, &name) != FREEXL_OK || !name) fail(path, QString());
            out << QString::fromUtf8(name);
        }
        return out;
    }

private:
    const void* m_h = nullptr;
};

QString cellText(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT: return QString::number(v.value.int_value);
    // The same kind of value may come as INT or DOUBLE: both give the same text.
    case FREEXL_CELL_DOUBLE: return workbookNumberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    default: return QString();  // NULL, and formula cells, which freexl gives as NULL
    }
}

}  // namespace

WorkbookData readXlsFile(const QString& path, const WorkbookLimits& limits) {
    if (QFileInfo(path).size() > limits.maxFileBytes) fail(path, QStringLiteral("文件过大"));
    XlsHandle h(path, false);
    WorkbookData wb;
    const QStringList names = h.sheetNames(path);
    qint64 cells = 0, textBytes = 0;
    for (int i = 0; i < names.size(); ++i) {
        if (freexl_select_active_worksheet(h.get(), (unsigned short)i) != FREEXL_OK) fail(path, QString());
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(h.get(), &rows, &cols) != FREEXL_OK) fail(path, QString());
        if (rows > unsigned(limits.maxRows) || cols > limits.maxColumns)
            fail(path, QStringLiteral("工作表“%1”超出行列上限").arg(names[i]));
        WorkbookSheet sheet;
        sheet.name = names[i];
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h.get(), r, c, &v) != FREEXL_OK) fail(path, QString());
                const QString t = cellText(v);
                if (t.isEmpty()) continue;
                cells += c + 1 - row.size();
                while (row.size() < c) row.append(QString());
                row.append(t);
                textBytes += qint64(t.size()) * 2;
            }
            if (cells > limits.maxCells) fail(path, QStringLiteral("单元格过多"));
            if (textBytes > limits.maxTextBytes) fail(path, QStringLiteral("文字内容过多"));
            if (!row.isEmpty()) {
                cells += r + 1 - sheet.rows.size();
                sheet.rows.resize(r + 1);
                sheet.rows[r] = std::move(row);
            }
        }
        wb.sheets.append(std::move(sheet));
    }
    return wb;
}

QStringList xlsSheetNames(const QString& path) {
    XlsHandle h(path, true);
    return h.sheetNames(path);
}
