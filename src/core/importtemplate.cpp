/*
 * Opens an import template workbook from the program folder with the desktop's handler, failing
 * that its folder; every outcome other than the file itself opening is reported in a message and
 * returns false.
 */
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
    // The only case that returns true.
    if (openOnDesktop(QUrl::fromLocalFile(path))) return true;
    // No program for workbooks: its folder, where the operator can copy it; else where it lies.
    const QString folder = QFileInfo(path).absolutePath();
    if (openOnDesktop(QUrl::fromLocalFile(folder))) {
        msgInfo(QStringLiteral("没有能打开Excel文件的软件，已打开模板所在的文件夹：") + QDir::toNativeSeparators(folder) +
                QStringLiteral("\r\n\r\n模板文件：") + QFileInfo(path).fileName());
        return false;
    }
    msgInfo(QStringLiteral("无法打开模板文件，请确认已安装能打开Excel文件的软件：") + QDir::toNativeSeparators(path));
    return false;
}
