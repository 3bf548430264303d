/*
 * Checks which settings file is used for a given program folder, per-user folder and install
 * folder. Two steps are tested in the order the code uses them: settings_location_for chooses a
 * path plus an optional file to start from, and prepare_settings_file then takes that pair and
 * returns the path. The cases work on temporary folders, and one helper locks a path with chattr
 * to get an unwritable place. The last test asks the same question about the running test program
 * itself.
 */
#include "ini/IniFile.h"
#include "settings/SettingsPath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using qmtest::TempDir;

using qm::SettingsLocation;

TEST(settings_path, BesideTheExecutableWhenThatFolderIsWritable) {
    TempDir exe, config;
    EXPECT_EQ(qm::settings_location_for(exe.path(), config.path(), ""),
              (SettingsLocation{exe / "Quillmere.ini", ""}));
    qmtest::write_file(exe / "Quillmere.ini", "[Window]\r\n");
    EXPECT_EQ(qm::settings_location_for(exe.path(), config.path(), ""),
              (SettingsLocation{exe / "Quillmere.ini", ""}));
}

TEST(settings_path, PerUserFolderWhenTheExecutablesFolderCannotBeWritten) {
    TempDir config;
    // Nothing can be created under /proc/self, even by root, so this folder counts as unwritable
    // without any change of permissions.
    EXPECT_EQ(qm::settings_location_for("/proc/self", config.path(), ""),
              (SettingsLocation{config / "quillmere/Quillmere.ini", ""}));
    EXPECT_EQ(qm::prepare_settings_file({config / "quillmere/Quillmere.ini", ""}),
              config / "quillmere/Quillmere.ini");
    EXPECT_TRUE(std::filesystem::is_directory(config / "quillmere")) << "made for the first save";
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct InstalledCase {
    const char* name;
    const char* exe_dir;
    const char* installed_bin_dir;
    bool installed;
};

class settings_path_installed : public testing::TestWithParam<InstalledCase> {};

TEST_P(settings_path_installed, SystemPrefixesAndTheBuildsOwnFolderAreInstalled) {
    const InstalledCase& c = GetParam();
    EXPECT_EQ(qm::is_installed_program_dir(c.exe_dir, c.installed_bin_dir), c.installed);
}

// Prefixes match by whole path components: /usr/lib/quillmere is under /usr, while /usrlocal/bin
// merely begins with the same letters. The build's own folder counts by itself, so
// /home/me/.local/share/qm is not installed although it shares a parent with /home/me/.local/bin.
INSTANTIATE_TEST_SUITE_P(
    table, settings_path_installed,
    testing::Values(InstalledCase{"usr_bin", "/usr/bin", "", true},
                    InstalledCase{"usr_local_bin", "/usr/local/bin", "/usr/local/bin", true},
                    InstalledCase{"usr_lib_folder", "/usr/lib/quillmere", "", true},
                    InstalledCase{"usr_itself", "/usr", "", true},
                    InstalledCase{"opt_folder", "/opt/quillmere", "", true},
                    InstalledCase{"opt_bin", "/opt/quillmere/bin", "", true},
                    InstalledCase{"built_prefix", "/home/me/.local/bin", "/home/me/.local/bin",
                                  true},
                    InstalledCase{"beside_built_prefix", "/home/me/.local/share/qm",
                                  "/home/me/.local/bin", false},
                    InstalledCase{"name_starting_usr", "/usrlocal/bin", "", false},
                    InstalledCase{"name_starting_opt", "/optional/tools", "", false},
                    InstalledCase{"own_folder", "/home/me/apps/quillmere", "", false},
                    InstalledCase{"roots_own_folder", "/root/quillmere", "/usr/local/bin", false},
                    InstalledCase{"root_folder", "/", "", false}),
    [](const testing::TestParamInfo<InstalledCase>& p) { return std::string(p.param.name); });

// Root can write /usr/bin: an installed program still keeps root's settings in root's folder, and
// a file found beside it (an older version's) is neither used nor copied.
TEST(settings_path, AnInstalledProgramUsesThePerUserFileEvenWhereItsFolderIsWritable) {
    TempDir config;
    const std::string own = config / "quillmere/Quillmere.ini";
    EXPECT_EQ(qm::settings_location_for("/usr/bin", config.path(), ""),
              (SettingsLocation{own, ""}));

    // For an ordinary user /usr/bin is unwritable anyway, so the check above could pass for that
    // reason alone. Here the folder is writable and is named as the install folder, which leaves
    // installation as the deciding rule.
    TempDir installed;
    qmtest::write_file(installed / "Quillmere.ini", "[Window]\r\nHeight=500\r\n");
    const SettingsLocation location =
        qm::settings_location_for(installed.path(), config.path(), installed.path());
    EXPECT_EQ(location, (SettingsLocation{own, ""}));
    EXPECT_EQ(qm::prepare_settings_file(location), own);
    EXPECT_FALSE(std::filesystem::exists(own)) << "nothing is copied from beside the program";
}

// Makes a file or folder unwritable even for root while it lives.
class Immutable {
public:
    explicit Immutable(std::string path) : path_(std::move(path)) {
        // chattr needs both privilege and support from the file system, so failure is an expected
        // result and is kept in active_ for the test to ask about.
        active_ = std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
    }
    ~Immutable() {
        if (active_) std::system(("chattr -i '" + path_ + "'").c_str());
    }
    bool active() const { return active_; }

private:
    std::string path_;
    bool active_ = false;
};

// A shared file this user cannot save (an administrator's, or another user's) is only where the
// user's own file starts from; once that exists, it alone is read and saved.
TEST(settings_path, ASharedFileThisUserCannotSaveIsOnlyAStartingPoint) {
    const std::string shared = "[FavoritesFolders]\r\n1=/srv/shared\r\n[Window]\r\nHeight=500\r\n";
    for (bool lockFolder : {false, true}) {
        SCOPED_TRACE(lockFolder ? "folder cannot be written" : "file cannot be written");
        TempDir exe, config;
        const std::string beside = exe / "Quillmere.ini";
        const std::string own = config / "quillmere/Quillmere.ini";
        qmtest::write_file(beside, shared);
        // The file has to be written before the lock is taken. Declared after exe, the lock is
        // also destroyed first, so the flag is cleared before the temporary folder goes.
        Immutable lock(lockFolder ? exe.path() : beside);
        if (!lock.active()) GTEST_SKIP() << "this file system cannot make a file immutable";

        const SettingsLocation location = qm::settings_location_for(exe.path(), config.path(), "");
        EXPECT_EQ(location, (SettingsLocation{own, beside}));
        ASSERT_EQ(qm::prepare_settings_file(location), own);
        EXPECT_EQ(qmtest::read_file(own), shared);

        qm::IniFile saved(own);
        saved.write_string("Window", "Height", "321");
        saved.update_file();
        EXPECT_EQ(qmtest::read_file(beside), shared);
        // The old location still names the shared file as a start. Since the user's file now
        // exists it must be left alone, so Height stays 321 and does not return to 500.
        EXPECT_EQ(qm::prepare_settings_file(location), own);
        EXPECT_EQ(qm::IniFile(own).read_string("Window", "Height", ""), "321")
            << "the user's own file is not started again from the shared one";
    }
}

TEST(settings_path, TheRunningProgramsFolder) {
    std::string dir = qm::executable_dir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_TRUE(qmtest::read_file("/proc/self/cmdline").find("qm_unit_tests") != std::string::npos);
    // Holds when the test program runs from a writable folder that does not count as installed;
    // elsewhere the rules above give the per-user path.
    EXPECT_EQ(qm::settings_file_path(), dir + "/Quillmere.ini");
}
