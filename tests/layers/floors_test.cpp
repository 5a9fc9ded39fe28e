// The folders of src/ are floors: an include never points to a higher one.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

int floorOf(const QString& folder) {
    if (folder == QLatin1String("core")) return 0;
    if (folder == QLatin1String("schema")) return 1;
    if (folder == QLatin1String("books")) return 2;
    if (folder == QLatin1String("documents")) return 3;
    if (folder == QLatin1String("mainwindow")) return 5;
    return 4;  // the subsystems' windows
}

// src/ beside this file's folder; the compiler may have written the file's path relative to the build.
QDir sourceDir() {
    // The test's working folder, or the folder of the test program (the build folder).
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    for (const QString& base : {QDir::currentPath(), QFileInfo(program).absolutePath()}) {
        const QFileInfo here(QDir(base), QString::fromUtf8(__FILE__));
        if (here.exists()) return QDir(here.absolutePath() + QStringLiteral("/../../src"));
    }
    return QDir(QStringLiteral("src"));
}

}  // namespace

TEST(Floors, NoIncludePointsUp) {
    const QDir src = sourceDir();
    ASSERT_TRUE(src.exists(QStringLiteral("core"))) << src.absolutePath().toStdString();
    const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([a-z]+)/"));
    QStringList upward;
    int files = 0;
    QDirIterator it(src.absolutePath(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = src.relativeFilePath(path);
        if (!rel.contains(QLatin1Char('/'))) continue;  // main.cpp and the precompiled header sit on top
        const int own = floorOf(rel.section(QLatin1Char('/'), 0, 0));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        int lineNo = 0;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine());
            ++lineNo;
            const auto m = include.match(line);
            if (m.hasMatch() && floorOf(m.captured(1)) > own)
                upward << QStringLiteral("%1:%2 %3").arg(rel).arg(lineNo).arg(line.trimmed());
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(upward.isEmpty()) << upward.join(QLatin1Char('\n')).toStdString();
}
