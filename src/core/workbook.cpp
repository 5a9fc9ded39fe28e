#include "core/workbook.h"

#include "core/dberror.h"
#include "core/xlsxread.h"

#include <QDir>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// SQLite's default limit of columns per table.
constexpr int kMaxTableColumns = 2000;

QString quoteName(const QString& name) {
    QString n = name;
    n.replace('"', QStringLiteral("\"\""));
    return '"' + n + '"';
}

// Column names as the captions of the first row: an empty caption becomes F<n> (n from 1, by position),
// a repeated one gets a number (SQLite names compare without case).
QStringList columnNames(const WorkbookSheet& s) {
    const int n = std::max(1, s.columnCount());
    const QStringList first = s.rows.isEmpty() ? QStringList() : s.rows.first();
    QStringList names;
    QSet<QString> used;
    for (int c = 0; c < n; ++c) {
        QString name = c < first.size() ? first[c] : QString();
        name.remove(QChar(0));
        if (name.trimmed().isEmpty()) name = QStringLiteral("F%1").arg(c + 1);
        QString candidate = name;
        for (int k = 1; used.contains(candidate.toLower()); ++k) candidate = name + QString::number(k);
        used.insert(candidate.toLower());
        names << candidate;
    }
    return names;
}

void run(QSqlQuery& q, const QString& sql) {
    if (!q.exec(sql)) throw DbError(q.lastError().text(), sql);
}

}  // namespace

void loadWorkbookInto(const QString& path, QSqlDatabase db) {
    // The whole workbook is parsed first; the tables are written only after that succeeded,
    // inside one transaction, so a damaged file leaves nothing behind.
    const WorkbookData wb = readWorkbookFile(path);
    if (wb.sheets.isEmpty()) throw DbError(notAWorkbookMessage(path, QStringLiteral("没有工作表")));
    for (const WorkbookSheet& s : wb.sheets) {
        if (s.columnCount() > kMaxTableColumns)
            throw DbError(QStringLiteral("工作表“%1”的列数超过%2列，无法导入").arg(s.name).arg(kMaxTableColumns));
    }
    if (!db.transaction()) throw DbError(db.lastError().text());
    try {
        QSqlQuery q(db);
        QSet<QString> tables;
        for (const WorkbookSheet& s : wb.sheets) {
            const QString table = s.name + '$';
            if (tables.contains(table.toLower())) continue;  // names differing only in case: the first wins
            tables.insert(table.toLower());
            const QStringList cols = columnNames(s);
            QStringList defs, marks;
            for (const QString& c : cols) {
                defs << quoteName(c) + QStringLiteral(" TEXT");
                marks << QStringLiteral("?");
            }
            run(q, QStringLiteral("create table %1 (%2)").arg(quoteName(table), defs.join(',')));
            const QString ins = QStringLiteral("insert into %1 values (%2)").arg(quoteName(table), marks.join(','));
            if (!q.prepare(ins)) throw DbError(q.lastError().text(), ins);
            for (int r = 1; r < s.rows.size(); ++r) {
                const QStringList& row = s.rows[r];
                for (int c = 0; c < cols.size(); ++c) {
                    const QString v = c < row.size() ? row[c] : QString();
                    q.bindValue(c, v.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v));
                }
                if (!q.exec()) throw DbError(q.lastError().text(), ins);
            }
        }
        if (!db.commit()) throw DbError(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
}

QStringList workbookSheetNames(const QString& path) {
    switch (detectWorkbookKind(path)) {
    case WorkbookKind::Xlsx: return xlsxSheetNames(path);
    case WorkbookKind::Xls: return xlsSheetNames(path);
    default:
        if (!QFileInfo::exists(path)) throw DbError(QStringLiteral("找不到文件：%1").arg(QDir::toNativeSeparators(path)));
        throw DbError(notAWorkbookMessage(path));
    }
}
