// A backup's log line names the copy and the version of the program that made it; the about box shows
// the same version.
#include "maintenance/maint_fixture.h"

#include "core/buildinfo.h"
#include "maintenance/about.h"
#include "maintenance/maintops.h"

#include <QLabel>
#include <QRegularExpression>

namespace {

using BackupLog = MaintFixture;

TEST_F(BackupLog, NamesTheCopyAndTheProgramVersion) {
    const QString version = QString::fromLatin1(programVersion());
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch()) << version.toStdString();
    at(2025, 3, 5, 14, 7, 9);
    const QString dir = home() + "/bak";
    QDir().mkpath(dir);
    const QString copy = backupCurrentToFolder(dir);
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(value("select log_note from jxc_log order by id desc limit 1"),
              QStringLiteral("备份数据库到 %1（程序版本 %2）").arg(QDir::toNativeSeparators(copy), version));
    EXPECT_EQ(value("select log_time from jxc_log order by id desc limit 1"), QString("2025-03-05 14:07:09"));

    TF_About about;
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("版本 ") + version);
}

}  // namespace
