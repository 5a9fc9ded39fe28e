/*
 * Maps an engine error message to the text the operator reads. A case-insensitive substring test
 * catches three disk causes, each turned into a fixed Chinese sentence, and any other message is
 * returned unchanged. The file also holds one process-wide flag.
 */
#include "core/dbmessages.h"

QString operatorText(const QString& m) {
    if (m.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive))
        return QStringLiteral("磁盘空间不足，操作未完成，数据未作任何修改！");
    if (m.contains(QLatin1String("readonly database"), Qt::CaseInsensitive))
        return QStringLiteral("帐套文件为只读，操作未完成，数据未作任何修改！");
    if (m.contains(QLatin1String("disk I/O error"), Qt::CaseInsensitive))
        return QStringLiteral("读写磁盘出错，操作未完成，数据未作任何修改！");
    return m;
}

QString operatorText(const DbError& e) { return operatorText(e.message()); }

namespace {
// Process-wide and never reset here; only markAccountSetGone(false) clears it.
bool g_gone = false;
}

void markAccountSetGone(bool gone) { g_gone = gone; }
bool accountSetGone() { return g_gone; }
