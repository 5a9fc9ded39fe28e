// The .xls (Excel 97-2003) reader over freexl.
//
// freexl corrupts memory on some damaged files (found by fuzzing: a stack buffer underflow in its text
// conversion while opening). A workbook chosen by the operator is untrusted input, so freexl runs in a
// child process: the child parses and sends the cells back through a pipe; a child that crashes, runs
// out of memory or time gives the "not a valid workbook" message and the program goes on.
#include "core/dberror.h"
#include "core/xlsformulas.h"
#include "core/xlsxread.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <freexl.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <functional>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define JXC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JXC_ASAN 1
#endif
#endif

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

// The formula cells' last results, which freexl gives as empty cells. A workbook whose results cannot
// be walked is refused: a formula is never taken for an empty cell.
XlsFormulaSheets formulaResults(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(path, QString());
    const std::optional<XlsFormulaSheets> sheets = readXlsFormulaResults(f.readAll());
    if (!sheets) fail(path, QStringLiteral("无法读取公式的结果"));
    return *sheets;
}

// A caption that is a formula whose result the file does not hold: no column can be named, so the
// workbook is refused. (Such a cell among the data reads as the mark, and only its row is refused.)
[[noreturn]] void unreadableCaption(unsigned col) {
    throw DbError(unreadableFormulaMessage(1, QStringLiteral("第%1列").arg(col + 1)));
}

WorkbookData readXlsDirect(const QString& path, const WorkbookLimits& limits) {
    XlsHandle h(path, false);
    WorkbookData wb;
    const QStringList names = h.sheetNames(path);
    const XlsFormulaSheets formulas = formulaResults(path);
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
        // The sheet's formulas: by name, else by position.
        const QHash<quint64, XlsFormulaCell>* sheetFormulas = nullptr;
        for (const XlsFormulaSheet& fs : formulas)
            if (fs.name == names[i]) sheetFormulas = &fs.cells;
        if (!sheetFormulas && i < formulas.size()) sheetFormulas = &formulas[i].cells;
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h.get(), r, c, &v) != FREEXL_OK) fail(path, QString());
                QString t = cellText(v);
                if (t.isEmpty() && v.type == FREEXL_CELL_NULL && sheetFormulas) {
                    const auto f = sheetFormulas->constFind(xlsCellKey(r, c));
                    if (f != sheetFormulas->constEnd()) {
                        if (!f->readable && r == 0) unreadableCaption(c);
                        t = f->readable ? f->text : unreadableFormulaMark();
                    }
                }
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

// ---------------------------------------------------------------------------
// The child process and what it sends back: a status byte, then either the message of a DbError or
// the workbook (sheet count; per sheet its name, row count, and per row its cells as UTF-8).

constexpr int kChildSeconds = 120;

QByteArray encodeWorkbook(const WorkbookData& wb) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << quint8(0) << quint32(wb.sheets.size());
    for (const WorkbookSheet& sh : wb.sheets) {
        s << sh.name.toUtf8() << quint32(sh.rows.size());
        for (const QStringList& row : sh.rows) {
            s << quint32(row.size());
            for (const QString& c : row) s << (c.isNull() ? QByteArray() : c.toUtf8());
        }
    }
    return out;
}

QByteArray encodeError(const QString& message) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << quint8(1) << message.toUtf8();
    return out;
}

}  // namespace

// Reads what the child sent; anything inconsistent is a damaged file.
WorkbookData decodeXlsReply(const QByteArray& data, const QString& path, const WorkbookLimits& limits) {
    QDataStream s(data);
    quint8 status = 0;
    s >> status;
    if (status == 1) {
        QByteArray msg;
        s >> msg;
        if (s.status() != QDataStream::Ok) fail(path, QString());
        throw DbError(QString::fromUtf8(msg));
    }
    if (status != 0) fail(path, QString());
    quint32 sheets = 0;
    s >> sheets;
    if (s.status() != QDataStream::Ok || sheets > 65535) fail(path, QString());
    WorkbookData wb;
    qint64 cells = 0;
    for (quint32 i = 0; i < sheets; ++i) {
        WorkbookSheet sh;
        QByteArray name;
        quint32 rows = 0;
        s >> name >> rows;
        if (s.status() != QDataStream::Ok || rows > quint32(limits.maxRows)) fail(path, QString());
        sh.name = QString::fromUtf8(name);
        sh.rows.reserve(int(rows));
        for (quint32 r = 0; r < rows; ++r) {
            quint32 n = 0;
            s >> n;
            if (s.status() != QDataStream::Ok || n > quint32(limits.maxColumns)) fail(path, QString());
            cells += n + 1;
            if (cells > limits.maxCells) fail(path, QStringLiteral("单元格过多"));
            QStringList row;
            row.reserve(int(n));
            for (quint32 c = 0; c < n; ++c) {
                QByteArray v;
                s >> v;
                if (s.status() != QDataStream::Ok) fail(path, QString());
                row << (v.isNull() ? QString() : QString::fromUtf8(v));
            }
            sh.rows << row;
        }
        wb.sheets << sh;
    }
    return wb;
}

namespace {

void writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += n;
    }
}

// Runs `work` in a child process and gives back the bytes it produced.
QByteArray runIsolated(const QString& path, qint64 maxBytes, const std::function<QByteArray()>& work) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return work();  // no pipe: read in this process
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return work();
    }
    if (pid == 0) {
        ::close(fds[0]);
        rlimit cpu{kChildSeconds, kChildSeconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
#ifndef JXC_ASAN
        rlimit mem{rlim_t(4) << 30, rlim_t(4) << 30};  // address space; a sanitizer build needs far more
        ::setrlimit(RLIMIT_AS, &mem);
#endif
        QByteArray out;
        try {
            out = work();
        } catch (const DbError& e) {
            out = encodeError(e.message());
        } catch (...) {
            out = encodeError(notAWorkbookMessage(path));
        }
        writeAll(fds[1], out);
        ::_exit(0);  // no destructors, no exit handlers: the parent's state is not ours to close
    }
    ::close(fds[1]);
    QByteArray data;
    bool tooMuch = false, timedOut = false;
    QElapsedTimer clock;
    clock.start();
    char buf[64 * 1024];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const qint64 left = qint64(kChildSeconds) * 1000 - clock.elapsed();
        if (left <= 0) { timedOut = true; break; }
        const int r = ::poll(&p, 1, int(std::min<qint64>(left, 1000)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) break;
        if (r == 0) continue;
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buf, int(n));
        if (data.size() > maxBytes) { tooMuch = true; break; }
    }
    ::close(fds[0]);
    if (timedOut || tooMuch) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (timedOut) fail(path, QStringLiteral("读取超时"));
    if (tooMuch) fail(path, QStringLiteral("文字内容过多"));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || data.isEmpty()) fail(path, QStringLiteral("文件已损坏"));
    return data;
}

void checkFile(const QString& path, const WorkbookLimits& limits) {
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) throw DbError(QStringLiteral("找不到文件：%1").arg(QDir::toNativeSeparators(path)));
    if (fi.size() > limits.maxFileBytes) fail(path, QStringLiteral("文件过大"));
}

}  // namespace

WorkbookData readXlsFile(const QString& path, const WorkbookLimits& limits) {
    checkFile(path, limits);
    const QByteArray data = runIsolated(path, limits.maxTextBytes * 2 + limits.maxCells * 8 + (1 << 20),
                                        [&] { return encodeWorkbook(readXlsDirect(path, limits)); });
    return decodeXlsReply(data, path, limits);
}

QStringList xlsSheetNames(const QString& path) {
    checkFile(path, WorkbookLimits{});
    const QByteArray data = runIsolated(path, 64 << 20, [&] {
        XlsHandle h(path, true);
        WorkbookData wb;
        for (const QString& n : h.sheetNames(path)) wb.sheets.append(WorkbookSheet{n, {}});
        return encodeWorkbook(wb);
    });
    QStringList out;
    for (const WorkbookSheet& s : decodeXlsReply(data, path, WorkbookLimits{}).sheets) out << s.name;
    return out;
}
