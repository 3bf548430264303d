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
    timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::set<std::string> Names(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(StaleTempFiles, OnlyTheSaveTemporaryPatternCounts) {
    const std::string ini = "/d/Quillmere.ini";
    EXPECT_TRUE(qm::is_temp_file_of(ini, "/d/Quillmere.ini.a1B2c3"));
    for (const char* other :
         {"/d/Quillmere.ini.a1B2c", "/d/Quillmere.ini.a1B2c3d", "/d/Quillmere.ini.a1-2c3",
          "/d/Quillmere.ini~a1B2c3", "/d/XQuillmere.ini.a1B2c3", "/d/Quillmere.inI.a1B2c3",
          "/e/Quillmere.ini.a1B2c3", "/d/Quillmere.ini"})
        EXPECT_FALSE(qm::is_temp_file_of(ini, other)) << other;
}

TEST(StaleTempFiles, RemovesOldLeftoversOfOurOwnOnly) {
    TempDir dir;
    const std::string ini = dir / "Quillmere.ini";
    write_file(ini, "[a]\r\n");
    write_file(dir / "Quillmere.ini.Old123", "half a save");
    write_file(dir / "Quillmere.ini.New456", "a save in progress");
    write_file(dir / "Quillmere.ini.bak", "the user's");
    write_file(dir / "Other.ini.Old789", "another program's");
    std::filesystem::create_directory(dir / "Quillmere.ini.Dir123");
    ASSERT_EQ(::symlink(ini.c_str(), (dir / "Quillmere.ini.Lnk123").c_str()), 0);
    for (const char* old : {"Quillmere.ini", "Quillmere.ini.Old123", "Quillmere.ini.bak",
                            "Other.ini.Old789", "Quillmere.ini.Dir123", "Quillmere.ini.Lnk123"})
        age(dir / old, 3600);

    EXPECT_EQ(qm::remove_stale_temp_files(ini, std::chrono::minutes(10)), 1);
    EXPECT_EQ(Names(dir), (std::set<std::string>{"Quillmere.ini", "Quillmere.ini.New456",
                                                 "Quillmere.ini.bak", "Other.ini.Old789",
                                                 "Quillmere.ini.Dir123", "Quillmere.ini.Lnk123"}));
    EXPECT_EQ(qm::remove_stale_temp_files(dir / "missing/Quillmere.ini", std::chrono::seconds(0)),
              0);
}

TEST(StaleTempFiles, ACommitClearsWhatKilledSavesLeft) {
    TempDir dir;
    const std::string ini = dir / "Quillmere.ini";
    write_file(ini, "[Window]\r\nHeight=1\r\n");
    write_file(dir / "Quillmere.ini.Kil123", "[Window]\r\nHei");
    write_file(dir / "Quillmere.ini.Now456", "[Window]\r\n");
    age(dir / "Quillmere.ini.Kil123", 3600);
    qm::IniFile file(ini);
    file.write_string("Window", "Height", "2");
    file.update_file();
    EXPECT_EQ(Names(dir), (std::set<std::string>{"Quillmere.ini", "Quillmere.ini.Now456"}))
        << "a temporary file written moments ago may belong to a save still running";
}

}  // namespace
