#include "core/importtemplate.h"

#include "core/appglobals.h"
#include "core/desktop.h"
#include "core/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

bool openImportTemplate(const QString& file) {
    const QString path = QDir(G.programDir).filePath(QStringLiteral("模板文件/") + file);
    if (!QFileInfo::exists(path)) {
        msgInfo(QStringLiteral("模板文件不存在：") + QDir::toNativeSeparators(path));
        return false;
    }
    if (!openOnDesktop(QUrl::fromLocalFile(path))) {
        msgInfo(QStringLiteral("无法打开模板文件，请确认已安装能打开Excel文件的软件：") + QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}
