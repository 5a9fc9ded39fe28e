#include "core/workbook.h"

#include "core/dberror.h"

// Placeholder until the workbook readers land.
void loadWorkbookInto(const QString& path, QSqlDatabase) {
    throw DbError(QStringLiteral("无法读取工作簿：%1").arg(path));
}

QStringList workbookSheetNames(const QString&) { return {}; }
