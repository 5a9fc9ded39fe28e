// Where the program keeps the books: an installed program in the user's data folder, a build-folder run
// beside its executable, --home before both.
#include "mainwindow/programdir.h"
#include "mainwindow/startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class ProgramDir : public ::testing::Test {
protected:
    void SetUp() override {
        m_xdg = qgetenv("XDG_DATA_HOME");
        m_home = qgetenv("HOME");
        m_hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    }
    void TearDown() override {
        if (m_hadXdg) qputenv("XDG_DATA_HOME", m_xdg);
        else qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", m_home);
    }
    QString path(const QString& rel) const { return QDir(tmp.path()).filePath(rel); }
    // The owner's, the group's and the others' bits.
    static int mode(const QString& p) { return int(QFileInfo(p).permissions() & QFileDevice::Permissions(0x7077)); }
    QTemporaryDir tmp;

private:
    QByteArray m_xdg, m_home;
    bool m_hadXdg = false;
};

TEST_F(ProgramDir, BuildFolderRunKeepsTheExecutablesFolder) {
    QDir().mkpath(path("build/app"));
    QDir().mkpath(path("build/share/velmar-jxc"));  // beside app/, not above a bin/ folder
    qputenv("XDG_DATA_HOME", path("xdg").toUtf8());
    EXPECT_EQ(installedResourcesDir(path("build/app")), QString());
    EXPECT_EQ(defaultProgramDir(path("build/app")), path("build/app"));
    EXPECT_EQ(shippedResourcesDir(path("build/app")), path("build/app"));
    // A bin/ folder without the shipped resources is no installed program either.
    QDir().mkpath(path("opt/bin"));
    EXPECT_EQ(defaultProgramDir(path("opt/bin")), path("opt/bin"));
}

TEST_F(ProgramDir, InstalledProgramUsesTheDataHomeAndHomeStillWins) {
    QDir().mkpath(path("usr/bin"));
    QDir().mkpath(path("usr/share/velmar-jxc"));
    const QString bin = path("usr/bin");
    EXPECT_EQ(shippedResourcesDir(bin), path("usr/share/velmar-jxc"));

    qputenv("XDG_DATA_HOME", path("xdg").toUtf8());
    EXPECT_EQ(defaultProgramDir(bin), path("xdg/velmar-jxc"));
    EXPECT_EQ(resolveProgramDir({"jxc"}, bin), path("xdg/velmar-jxc"));
    EXPECT_EQ(resolveProgramDir({"jxc", "--home", path("books")}, bin), path("books"));

    // Unset, empty or relative: ~/.local/share, as the XDG rules say.
    qputenv("HOME", path("user").toUtf8());
    for (const char* xdg : {"", "relative/share"}) {
        qputenv("XDG_DATA_HOME", xdg);
        EXPECT_EQ(defaultProgramDir(bin), path("user/.local/share/velmar-jxc")) << xdg;
    }
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultProgramDir(bin), path("user/.local/share/velmar-jxc"));
}

TEST_F(ProgramDir, NewFolderIsOwnerOnlyAndAnExistingOneIsLeftAlone) {
    const QString fresh = path("xdg/velmar-jxc");
    ASSERT_TRUE(prepareProgramDir(fresh));
    EXPECT_EQ(mode(fresh), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    const QString existing = path("shared");
    QDir().mkpath(existing);
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                      QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(existing, open);
    ASSERT_TRUE(prepareProgramDir(existing));
    EXPECT_EQ(mode(existing), int(open));
}

}  // namespace
