#include "settings/SettingsPath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using qmtest::TempDir;

TEST(SettingsPath, BesideTheExecutableWhenThatFolderIsWritable) {
    TempDir exe, config;
    EXPECT_EQ(qm::SettingsFilePathFor(exe.path(), config.path()), exe / "Quillmere.ini");
    EXPECT_EQ(qm::SettingsFilePathFor("/", config.path()), "/Quillmere.ini")
        << "a root folder keeps its one separator";
}

TEST(SettingsPath, PerUserFolderWhenTheExecutablesFolderCannotBeWritten) {
    TempDir config;
    EXPECT_EQ(qm::SettingsFilePathFor("/proc/self", config.path()),
              config / "quillmere/Quillmere.ini");
}

TEST(SettingsPath, AnExistingFileBesideAnUnwritableExecutableIsStillUsed) {
    TempDir exe, config;
    qmtest::WriteFile(exe / "Quillmere.ini", "[Window]\r\n");
    if (std::system(("chattr +i '" + exe.path() + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "this file system cannot make a folder immutable";
    }
    std::string path = qm::SettingsFilePathFor(exe.path(), config.path());
    std::system(("chattr -i '" + exe.path() + "'").c_str());
    EXPECT_EQ(path, exe / "Quillmere.ini");
}

TEST(SettingsPath, TheRunningProgramsFolder) {
    std::string dir = qm::ExecutableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_TRUE(qmtest::ReadFile("/proc/self/cmdline").find("qm_unit_tests") != std::string::npos);
    EXPECT_EQ(qm::SettingsFilePath(), dir + "/Quillmere.ini");
}
