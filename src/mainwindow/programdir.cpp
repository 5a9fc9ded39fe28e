/*
 * Works out both folders from where the executable sits: a folder named bin with a sibling share/
 * folder for the package marks an installed program, and that one test decides where resources
 * come from and where the program folder goes. prepareProgramDir then creates the chosen folder.
 */
#include "mainwindow/programdir.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kPackageName = QStringLiteral("velmar-jxc");

QString dataHome() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, so the program folder never depends on the working
    // directory.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
    return QDir(QDir::homePath()).filePath(QStringLiteral(".local/share"));
}

}  // namespace

QString installedResourcesDir(const QString& executableDir) {
    const QDir bin(executableDir);
    // Only a folder named exactly bin counts; for example /usr/bin gives /usr/share/<package>, and
    // only if that folder exists.
    if (bin.dirName() != QLatin1String("bin")) return {};
    const QString share = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/") + kPackageName));
    return QFileInfo(share).isDir() ? share : QString();
}

QString shippedResourcesDir(const QString& executableDir) {
    const QString installed = installedResourcesDir(executableDir);
    return installed.isEmpty() ? QDir(executableDir).absolutePath() : installed;
}

QString defaultProgramDir(const QString& executableDir) {
    if (installedResourcesDir(executableDir).isEmpty()) return QDir(executableDir).absolutePath();
    return QDir(dataHome()).filePath(kPackageName);
}

bool prepareProgramDir(const QString& dir) {
    if (QFileInfo(dir).isDir()) return true;
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    // Missing parent folders get default permissions; only the last folder is made owner-only.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // Made owner-only at once, not opened up first and narrowed after.
    return QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
           QFileInfo(path).isDir();
}
