/*
 * Checks the clean-up of temporary files that interrupted saves of an ini file leave behind. The
 * name pattern is tested first on plain strings, then remove_stale_temp_files runs on a folder of
 * lookalikes, and last an IniFile commit is shown to do the same clean-up. The folder tests share
 * two helpers: age makes a file look old, and Names lists what survived.
 */
#include "ini/IniFile.h"
#include "ini/StaleTempFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

using qmtest::TempDir;
using qmtest::write_file;

namespace {

// Sets the modification time of a file, or of a link itself, `seconds` into the past.
void age(const std::string& path, int seconds) {
    // UTIME_OMIT leaves the access time as it is; the second entry sets the modification time.
    timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - seconds, 0}};
    // Without AT_SYMLINK_NOFOLLOW, ageing a link would change its target and leave the link itself
    // looking new. A failed ASSERT returns from this helper but does not stop the test that called
    // it.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Lists one level, dot files included. A set makes the comparison independent of the order in
// which the folder is read.
std::set<std::string> Names(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    return names;
}

// A match needs the leading dot, the file's exact name with its case, the fixed middle part and
// then exactly six ASCII letters or digits, the places mkstemp fills in for XXXXXX. So a1B2c with
// five, a1B2c3d with seven and a1-2c3 with a dash are refused.
TEST(StaleTempFiles, OnlyTheSaveTemporaryPatternCounts) {
    EXPECT_EQ(qm::temp_file_template("/d/Quillmere.ini"),
              "/d/.Quillmere.ini.quillmere-save-XXXXXX");
    EXPECT_EQ(qm::temp_file_template("Quillmere.ini"), ".Quillmere.ini.quillmere-save-XXXXXX");
    const std::string ini = "Quillmere.ini";
    EXPECT_TRUE(qm::is_temp_file_of(ini, ".Quillmere.ini.quillmere-save-a1B2c3"));
    // Names a person gives a copy of the file, and near misses of the pattern.
    for (const char* other :
         {"Quillmere.ini.backup", "Quillmere.ini.BAK001", "Quillmere.ini.2024v1",
          "Quillmere.ini.a1B2c3", ".Quillmere.ini.quillmere-save-a1B2c",
          ".Quillmere.ini.quillmere-save-a1B2c3d", ".Quillmere.ini.quillmere-save-a1-2c3",
          "Quillmere.ini.quillmere-save-a1B2c3", ".Quillmere.inI.quillmere-save-a1B2c3",
          ".XQuillmere.ini.quillmere-save-a1B2c3", ".Quillmere.ini.quillmere-save-",
          "Quillmere.ini"})
        EXPECT_FALSE(qm::is_temp_file_of(ini, other)) << other;
}

TEST(StaleTempFiles, RemovesOldLeftoversOfOurOwnOnly) {
    TempDir dir;
    const std::string ini = dir / "Quillmere.ini";
    write_file(ini, "[a]\r\n");
    write_file(dir / ".Quillmere.ini.quillmere-save-Old123", "half a save");
    write_file(dir / ".Quillmere.ini.quillmere-save-New456", "a save in progress");
    write_file(dir / ".Other.ini.quillmere-save-Old789", "the save of another file");
    std::filesystem::create_directory(dir / ".Quillmere.ini.quillmere-save-Dir123");
    // The link bears a matching name and points at the ini file, so it must be left alone although
    // its name and age fit.
    ASSERT_EQ(::symlink(ini.c_str(), (dir / ".Quillmere.ini.quillmere-save-Lnk123").c_str()), 0);
    for (const char* old :
         {"Quillmere.ini", ".Quillmere.ini.quillmere-save-Old123",
          ".Other.ini.quillmere-save-Old789", ".Quillmere.ini.quillmere-save-Dir123",
          ".Quillmere.ini.quillmere-save-Lnk123"})
        age(dir / old, 3600);

    // The aged entries are 3600 seconds old against a limit of 600, so age spares none of them:
    // the directory and the link stay for their kind, the others for their names. New456 fits by
    // name but is too young, which leaves Old123 as the one removal.
    EXPECT_EQ(qm::remove_stale_temp_files(ini, std::chrono::minutes(10)), 1);
    EXPECT_EQ(Names(dir),
              (std::set<std::string>{"Quillmere.ini", ".Quillmere.ini.quillmere-save-New456",
                                     ".Other.ini.quillmere-save-Old789",
                                     ".Quillmere.ini.quillmere-save-Dir123",
                                     ".Quillmere.ini.quillmere-save-Lnk123"}));
    // A folder that does not exist counts as nothing to remove. The age limit of zero rules out
    // youth as the reason for the 0.
    EXPECT_EQ(qm::remove_stale_temp_files(dir / "missing/Quillmere.ini", std::chrono::seconds(0)),
              0);
}

TEST(StaleTempFiles, ACommitClearsWhatKilledSavesLeftAndNoCopyOfThePersons) {
    TempDir dir;
    const std::string ini = dir / "Quillmere.ini";
    write_file(ini, "[Window]\r\nHeight=1\r\n");
    write_file(dir / ".Quillmere.ini.quillmere-save-Kil123", "[Window]\r\nHei");
    write_file(dir / ".Quillmere.ini.quillmere-save-Now456", "[Window]\r\n");
    age(dir / ".Quillmere.ini.quillmere-save-Kil123", 3600);
    // A person's own copies, named as mkstemp might have named a temporary file.
    for (const char* kept :
         {"Quillmere.ini.backup", "Quillmere.ini.BAK001", "Quillmere.ini.2024v1"}) {
        // The endings are six letters or digits long, so a looser pattern of name, dot and six
        // characters would delete these copies.
        write_file(dir / kept, "[Window]\r\nHeight=0\r\n");
        age(dir / kept, 3600);
    }
    qm::IniFile file(ini);
    file.write_string("Window", "Height", "2");
    // Clean-up is checked after this commit. Comparing the whole folder also proves that the
    // commit leaves no temporary file of its own.
    file.update_file();
    EXPECT_EQ(Names(dir),
              (std::set<std::string>{"Quillmere.ini", ".Quillmere.ini.quillmere-save-Now456",
                                     "Quillmere.ini.backup", "Quillmere.ini.BAK001",
                                     "Quillmere.ini.2024v1"}))
        << "a temporary file written moments ago may belong to a save still running";
}

}  // namespace
