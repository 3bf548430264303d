#include "settings/SettingsPath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using qmtest::TempDir;

TEST(settings_path, BesideTheExecutableWhenThatFolderIsWritable) {
    TempDir exe, config;
    EXPECT_EQ(qm::settings_file_path_for(exe.path(), config.path()), exe / "Quillmere.ini");
    EXPECT_EQ(qm::settings_file_path_for("/", config.path()), "/Quillmere.ini")
        << "a root folder keeps its one separator";
}

TEST(settings_path, PerUserFolderWhenTheExecutablesFolderCannotBeWritten) {
    TempDir config;
    EXPECT_EQ(qm::settings_file_path_for("/proc/self", config.path()),
              config / "quillmere/Quillmere.ini");
}

TEST(settings_path, AnExistingFileBesideAnUnwritableExecutableIsStillUsed) {
    TempDir exe, config;
    qmtest::write_file(exe / "Quillmere.ini", "[Window]\r\n");
    if (std::system(("chattr +i '" + exe.path() + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "this file system cannot make a folder immutable";
    }
    std::string path = qm::settings_file_path_for(exe.path(), config.path());
    std::system(("chattr -i '" + exe.path() + "'").c_str());
    EXPECT_EQ(path, exe / "Quillmere.ini");
}

TEST(settings_path, TheRunningProgramsFolder) {
    std::string dir = qm::executable_dir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_TRUE(qmtest::read_file("/proc/self/cmdline").find("qm_unit_tests") != std::string::npos);
    EXPECT_EQ(qm::settings_file_path(), dir + "/Quillmere.ini");
}
