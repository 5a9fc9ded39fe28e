#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// A workbook read into memory: every worksheet in workbook order, each a list of rows of cell texts.
// An empty cell is a null QString. Numbers come as text: whole numbers without ".0", others as the
// shortest decimal that reads back to the same value; cells with a date format as "yyyy-MM-dd",
// "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss"; booleans as "TRUE"/"FALSE".
struct WorkbookSheet {
    QString name;
    QVector<QStringList> rows;  // rows[r][c]; a row may be shorter than others; empty rows at the end dropped
    int columnCount() const;
};

struct WorkbookData {
    QList<WorkbookSheet> sheets;
};

// Limits that keep a hostile or damaged file from exhausting the machine. Exceeding one is an error.
struct WorkbookLimits {
    int maxRows = 1048576;
    int maxColumns = 16384;
    qint64 maxCells = 10'000'000;             // cells held, gaps inside a row included
    qint64 maxPartBytes = 1024LL * 1024 * 1024;  // uncompressed size of one part of an .xlsx
    qint64 maxTextBytes = 384LL * 1024 * 1024;   // all text held (with a small cost per string)
    qint64 maxFileBytes = 512LL * 1024 * 1024;   // the workbook file itself
};

// The readers throw DbError with a message for the operator ("文件不是有效的Excel工作簿：…") on a file that
// is not a workbook, is damaged or exceeds the limits; they never return a partial workbook.
WorkbookData readXlsxFile(const QString& path, const WorkbookLimits& limits = {});
WorkbookData readXlsxBuffer(const QByteArray& data, const QString& displayName, const WorkbookLimits& limits = {});
QStringList xlsxSheetNames(const QString& path);

// .xls files are parsed by freexl in a child process (freexl is not safe on damaged files).
WorkbookData readXlsFile(const QString& path, const WorkbookLimits& limits = {});
QStringList xlsSheetNames(const QString& path);
// The child's reply decoded: the workbook, or the child's DbError thrown again (the fuzz target's entry).
WorkbookData decodeXlsReply(const QByteArray& reply, const QString& displayName, const WorkbookLimits& limits = {});

// Whatever the file's extension says, decides by its first bytes.
enum class WorkbookKind { Unknown, Xls, Xlsx };
WorkbookKind detectWorkbookKind(const QString& path);
WorkbookData readWorkbookFile(const QString& path, const WorkbookLimits& limits = {});

// The text of a numeric cell: 20000001 (not 2.0000001E7 nor 20000001.0), 0.1, -3.25.
QString workbookNumberText(double value);
// "文件不是有效的Excel工作簿：<file>" with an optional reason.
QString notAWorkbookMessage(const QString& displayName, const QString& reason = {});
