/*
 * Checks reading and writing of the favourite folders against real INI files in a temporary
 * directory. Reading cases place a section body between two other sections and compare the list
 * that comes back. Writing cases compare the whole file byte for byte and then read it again
 * through a new IniFile, so what is written must also be readable.
 */
#include "favorites/FavoritesStore.h"
#include "ini/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qm::IniFile;
using qmtest::read_file;
using qmtest::TempDir;
using qmtest::write_file;
using Folders = std::vector<std::string>;

namespace {

struct ReadCase {
    const char* name;
    const char* section;  // body of [FavoritesFolders]
    Folders expected;
};

class FavoritesReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FavoritesReadTest, ReadsKeysOneToTwentyInOrder) {
    TempDir dir;
    // The key 1 in [Window] is a decoy that must not be returned. The case's body has to be empty
    // or end in \r\n, because [Path] is joined directly to it.
    write_file(dir / "q.ini", std::string("[Window]\r\n1=/not/this\r\n[FavoritesFolders]\r\n") +
                                  GetParam().section + "[Path]\r\nLast=/\r\n");
    EXPECT_EQ(qm::read_favorite_folders(IniFile(dir / "q.ini")), GetParam().expected);
}

// Keys are matched as text, so 01 and +1 are not key 1. Spaces and control characters alone make a
// value blank, but around other text they are kept.
INSTANTIATE_TEST_SUITE_P(
    Section, FavoritesReadTest,
    ::testing::Values(
        ReadCase{"Keys2And20Only", "20=/t\r\n2=/b\r\n", {"/b", "/t"}},
        ReadCase{"GapsDoNotEndReading", "1=/a\r\n3=/c\r\n7=/g\r\n", {"/a", "/c", "/g"}},
        ReadCase{"KeyOrderNotFileOrder", "3=/c\r\n1=/a\r\n2=/b\r\n", {"/a", "/b", "/c"}},
        ReadCase{"BlankValuesSkipped", "1=\r\n2=   \r\n3=\t\x01\x1f \r\n4=/d\r\n", {"/d"}},
        ReadCase{"KeptValueNotTrimmed", "1=\x01/a\x1f\r\n", {"\x01/a\x1f"}},
        ReadCase{"WideSpaceIsNoBlank", "1=\xE3\x80\x80\r\n", {"\xE3\x80\x80"}},
        ReadCase{"OtherKeysNeverRead", "21=/u\r\n01=/z\r\na=/a\r\n0=/0\r\n+1=/p\r\n", {}},
        ReadCase{"SamePathTwice", "1=/a\r\n2=/a\r\n", {"/a", "/a"}},
        ReadCase{"Ampersand", "1=/R&D/a&&b\r\n", {"/R&D/a&&b"}}, ReadCase{"EmptySection", "", {}}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return p.param.name; });

TEST(FavoritesRead, NoSectionNoFolders) {
    TempDir dir;
    EXPECT_TRUE(qm::read_favorite_folders(IniFile(dir / "missing.ini")).empty());
}

struct WriteCase {
    const char* name;
    const char* before;
    Folders folders;
    const char* after;
};

class FavoritesWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(FavoritesWriteTest, ReplacesTheSection) {
    const WriteCase& c = GetParam();
    TempDir dir;
    write_file(dir / "q.ini", c.before);
    IniFile ini(dir / "q.ini");
    qm::write_favorite_folders(ini, c.folders);
    // Called before the comparison so that it sees the bytes on disk, not the state of the object.
    ini.update_file();
    EXPECT_EQ(read_file(dir / "q.ini"), c.after);
    EXPECT_EQ(qm::read_favorite_folders(IniFile(dir / "q.ini")), c.folders);
}

constexpr const char* kFive =
    "[Window]\r\nState=0\r\n"
    "[FavoritesFolders]\r\n1=/a\r\n2=/b\r\n3=/c\r\n4=/d\r\n5=/e\r\n"
    "[Path]\r\nLast=/x\r\n";

// The new section goes to the end, behind [Path], and old keys beyond the new list vanish: three
// folders over five leave keys 1 to 3.
INSTANTIATE_TEST_SUITE_P(
    Section, FavoritesWriteTest,
    ::testing::Values(
        WriteCase{"ThreeOverFive",
                  kFive,
                  {"/z", "/a", "/R&D"},
                  "[Window]\r\nState=0\r\n[Path]\r\nLast=/x\r\n"
                  "[FavoritesFolders]\r\n1=/z\r\n2=/a\r\n3=/R&D\r\n"},
        WriteCase{"NoneLeavesNoSection", kFive, {}, "[Window]\r\nState=0\r\n[Path]\r\nLast=/x\r\n"},
        WriteCase{"IntoNewFile",
                  "",
                  {"/\xE8\xA1\xA8", "/a b"},
                  "[FavoritesFolders]\r\n1=/\xE8\xA1\xA8\r\n2=/a b\r\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& p) { return p.param.name; });

TEST(FavoritesWrite, TwentyFoldersUnderKeysOneToTwenty) {
    TempDir dir;
    Folders twenty;
    for (int i = 1; i <= 20; ++i) twenty.push_back("/f" + std::to_string(i));
    IniFile ini(dir / "q.ini");
    qm::write_favorite_folders(ini, twenty);
    std::vector<std::string> keys;
    for (int i = 1; i <= 20; ++i) keys.push_back(std::to_string(i));
    // The order counts too: key 10 has to follow 9, not 1.
    EXPECT_EQ(ini.read_section("FavoritesFolders"), keys);
    EXPECT_EQ(qm::read_favorite_folders(ini), twenty);
}

TEST(FavoritesWrite, AFolderThatCannotBeStoredFailsBeforeAnythingIsCommitted) {
    TempDir dir;
    write_file(dir / "q.ini", kFive);
    {
        // The block ends the IniFile's life before the file is compared, so a write made by its
        // destructor would be noticed as well.
        IniFile ini(dir / "q.ini");
        EXPECT_ANY_THROW(qm::write_favorite_folders(ini, {"/ok", "/line\nbreak"}));
    }
    EXPECT_EQ(read_file(dir / "q.ini"), kFive);
}

}  // namespace
