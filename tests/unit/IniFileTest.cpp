/*
 * Exercises qm::IniFile against real files in a temporary folder, comparing both what a lookup
 * returns and the exact bytes a commit leaves on disk. The usual path is to write a file, load it
 * by constructing an IniFile, edit it in memory, call update_file() and read the file back. The
 * later tests make the system refuse the commit, or put links, permissions and a very large file
 * in its way. Some of them change state of the whole process, such as the file size limit, a
 * signal handler or the umask, and must put it back before the next test runs.
 */
#include "ini/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>

using qm::IniFile;
using qmtest::read_file;
using qmtest::TempDir;
using qmtest::write_file;

namespace {

// One lookup in one small file. The content goes to disk as it stands, and the name becomes part
// of the test's name, so it must be unique in the table and hold just letters, digits or
// underscores.
struct ReadCase {
    const char* name;
    const char* content;
    const char* section;
    const char* key;
    const char* expected;  // "<default>" when the key must not be found
};

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, ReadsAsWindowsDoes) {
    const ReadCase& c = GetParam();
    TempDir dir;
    write_file(dir / "f.ini", c.content);
    IniFile ini(dir / "f.ini");
    // The default is a text that no row's content holds, so getting it back means the key was not
    // found. That keeps a missing key apart from an empty value: EmptyValue expects "" here.
    EXPECT_EQ(ini.read_string(c.section, c.key, "<default>"), c.expected);
}

// A header's name runs from the first bracket to the first closing one, or to the line's end if
// there is none, and is then trimmed: "[[a]" names the section "[a". Letter case is ignored for
// ASCII letters, but the UTF-8 bytes C3 84 and C3 A4, a capital and a small a-umlaut, stay
// different. Where a name occurs twice the first one counts, so y under the second header "[A]" is
// not found through "a".
INSTANTIATE_TEST_SUITE_P(
    Rules, IniReadTest,
    ::testing::Values(ReadCase{"CrLf", "[a]\r\nk=v\r\nj=w\r\n", "a", "j", "w"},
                      ReadCase{"LoneLf", "[a]\nk=v\nj=w\n", "a", "j", "w"},
                      ReadCase{"LoneCr", "[a]\rk=v\rj=w\r", "a", "j", "w"},
                      ReadCase{"NoFinalLineEnd", "[a]\nk=v", "a", "k", "v"},
                      ReadCase{"HeaderEndsAtFirstBracket", "[a] junk ]\nk=v\n", "a", "k", "v"},
                      ReadCase{"HeaderWithoutBracket", "[a\nk=v\n", "a", "k", "v"},
                      ReadCase{"HeaderTrimmed", "  [ \ta  ]\nk=v\n", "a", "k", "v"},
                      ReadCase{"DoubleBracket", "[[a]\nk=v\n", "[a", "k", "v"},
                      ReadCase{"Comment", "[a]\n;k=v\n", "a", "k", "<default>"},
                      ReadCase{"IndentedComment", "[a]\n \t;k=v\n", "a", "k", "<default>"},
                      ReadCase{"HashIsNoComment", "[a]\n#k=v\n", "a", "#k", "v"},
                      ReadCase{"NoEndOfLineComment", "[a]\nk=v ;note\n", "a", "k", "v ;note"},
                      ReadCase{"KeyAndValueTrimmed", "[a]\n \tk \t= \tv w \t\n", "a", "k", "v w"},
                      ReadCase{"SplitAtFirstEquals", "[a]\nk=x=y\n", "a", "k", "x=y"},
                      ReadCase{"EmptyValue", "[a]\nk=\n", "a", "k", ""},
                      ReadCase{"LineWithoutEquals", "[a]\nk\nk=v\n", "a", "k", "v"},
                      ReadCase{"SectionCaseFolded", "[Window]\nk=v\n", "WINDOW", "k", "v"},
                      ReadCase{"KeyCaseFolded", "[a]\nHeight=v\n", "a", "hEIGHT", "v"},
                      ReadCase{"HighBytesNotFolded", "[\xC3\x84]\nk=v\n", "\xC3\xA4", "k",
                               "<default>"},
                      ReadCase{"HighBytesExact", "[\xE8\xA1\xA8]\nk=v\n", "\xE8\xA1\xA8", "k", "v"},
                      ReadCase{"FirstSectionOnly", "[a]\nx=1\n[A]\ny=2\n", "a", "y", "<default>"},
                      ReadCase{"FirstKeyWins", "[a]\nk=1\nK=2\n", "a", "k", "1"},
                      ReadCase{"QuotesKept", "[a]\nk=\"v\"\n", "a", "k", "\"v\""},
                      ReadCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[a]\nk=v\n", "a", "k", "v"},
                      ReadCase{"KeysBeforeAnyHeader", "k=v\n[a]\n", "a", "k", "<default>"},
                      ReadCase{"OtherSectionNotSearched", "[a]\n[b]\nk=v\n", "a", "k", "<default>"},
                      ReadCase{"MissingSection", "[a]\nk=v\n", "b", "k", "<default>"}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return p.param.name; });

TEST(IniFile, MissingFileReadsDefaultsAndIsCreatedWithJustTheNewKey) {
    TempDir dir;
    IniFile ini(dir / "new.ini");
    EXPECT_EQ(ini.read_string("s", "k", "def"), "def");
    EXPECT_EQ(ini.read_integer("s", "k", 42), 42);
    ini.write_string("s", "k", "v");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.ini")) << "nothing is written before commit";
    EXPECT_EQ(ini.read_string("s", "k", "def"), "v") << "a read sees the earlier write";
    ini.update_file();
    // The lines that a commit adds end in CR LF, here as in an existing file whose other lines end
    // in LF.
    EXPECT_EQ(read_file(dir / "new.ini"), "[s]\r\nk=v\r\n");
}

TEST(IniFile, ReadIntegerFallsBackOnBadText) {
    TempDir dir;
    write_file(dir / "f.ini", "[W]\nH=12px\nW=0x1E0\nE=\n");
    IniFile ini(dir / "f.ini");
    // "12px" is rejected as a whole and not read as 12, so the caller's default comes back.
    EXPECT_EQ(ini.read_integer("W", "H", 480), 480);
    // Hexadecimal 1E0 is 256 + 224 = 480. The default is 0 here, so a fallback could not pass for
    // the parsed value.
    EXPECT_EQ(ini.read_integer("W", "W", 0), 480);
    // The key is there, but its empty value is no integer and is treated like bad text.
    EXPECT_EQ(ini.read_integer("W", "E", 7), 7);
    ini.write_integer("W", "N", -5);
    EXPECT_EQ(ini.read_string("W", "N", ""), "-5");
}

TEST(IniFile, LongValueIsCutAtAWholeUtf8Character) {
    TempDir dir;
    // 2046 ASCII bytes, then a three-byte character that would cross the 2047-byte limit.
    std::string value = std::string(2046, 'a') + "\xE8\xA1\xA8" + "tail";
    write_file(dir / "f.ini", "[a]\nk=" + value + "\n[b]\nk=" + std::string(3000, 'x') + "\n");
    IniFile ini(dir / "f.ini");
    // 2046 + 3 = 2049 bytes would pass the limit of 2047, so the whole character is dropped.
    // Keeping its first byte would fill the limit but leave broken UTF-8.
    EXPECT_EQ(ini.read_string("a", "k", ""), std::string(2046, 'a'));
    // One-byte characters can fill the limit exactly, so 3000 bytes are cut to 2047, one more than
    // in the case above.
    EXPECT_EQ(ini.read_string("b", "k", ""), std::string(2047, 'x'));
}

TEST(IniFile, WritingKeepsEveryLineItDoesNotChange) {
    TempDir dir;
    const std::string original =
        "; written by hand\n"
        "\n"
        "[Window]\n"
        "  height = 100\n"
        "Width=200\n"
        "; trailing comment\n"
        "[Other]\n"
        "junk line\n"
        "Key=\"quoted\"";
    // The last line has no line end. Without one being added first, the new section's header would
    // be glued to the quoted value.
    write_file(dir / "f.ini", original);
    IniFile ini(dir / "f.ini");
    ini.write_integer("WINDOW", "Height", 300);  // existing key: same place, same spelling
    ini.write_integer("Window", "Top", 5);       // new key: after the last key line
    ini.write_string("Path", "Last", " /a b ");  // new section: at the end, value exact
    ini.update_file();
    // A changed line is rebuilt as key=value: "  height = 100" loses its indent and the spaces
    // around the equals sign, but keeps its own spelling of the key and its LF. The spaces in " /a
    // b " do reach the file, although a later read would trim them.
    EXPECT_EQ(read_file(dir / "f.ini"),
              "; written by hand\n"
              "\n"
              "[Window]\n"
              "height=300\n"
              "Width=200\n"
              "Top=5\r\n"
              "; trailing comment\n"
              "[Other]\n"
              "junk line\n"
              "Key=\"quoted\"\r\n"
              "[Path]\r\n"
              "Last= /a b \r\n");
}

TEST(IniFile, EraseSectionRemovesHeadersAndKeysOfEveryCopyButKeepsComments) {
    TempDir dir;
    write_file(dir / "f.ini",
               "[Fav]\r\n1=/a\r\n;note\r\n2=/b\r\n[Keep]\r\nk=v\r\n[fav]\r\n3=/ghost\r\n");
    IniFile ini(dir / "f.ini");
    // Lookups see just the first copy of a section, so erasing that one alone would bring the
    // second, "[fav]" with its key 3, into view. Both copies have to go.
    ini.erase_section("FAV");
    EXPECT_FALSE(ini.section_exists("Fav"));
    ini.write_string("Fav", "1", "/new");
    ini.update_file();
    // A second object reads the file from disk, so this checks what was committed and not what the
    // first object holds in memory.
    IniFile again(dir / "f.ini");
    EXPECT_EQ(again.read_section("Fav"), std::vector<std::string>{"1"});
    // The comment stays where it was, although the header above it is gone. The new section goes
    // to the end of the file and not to the old one's place.
    EXPECT_EQ(read_file(dir / "f.ini"), ";note\r\n[Keep]\r\nk=v\r\n[Fav]\r\n1=/new\r\n");
}

TEST(IniFile, ListsSectionsAndKeysOnceEach) {
    TempDir dir;
    write_file(dir / "f.ini", "[a]\nx=1\nX=2\ny=3\n[b]\n[A]\nz=4\n");
    IniFile ini(dir / "f.ini");
    // "[A]" is a second copy of "[a]", so it is not listed again. Its key z is missing from the
    // key list below for the same reason, and X is the same key as x.
    EXPECT_EQ(ini.read_sections(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ini.read_section("a"), (std::vector<std::string>{"x", "y"}));
}

TEST(IniFile, RefusesTextThatWouldSplitALine) {
    TempDir dir;
    IniFile ini(dir / "f.ini");
    const std::string message = (dir / "f.ini") + " に書き込めません";
    // Each row holds one thing that would change how the file is read back: a line break in the
    // value, key or section, a closing bracket in the section, or an equals sign in the key. The
    // first row names std::tuple because the list's type is deduced from it; bare braces have no
    // type of their own.
    for (auto [section, key, value] : {std::tuple{"s", "k", "a\r\nb"},
                                       {"s", "k", "a\nb"},
                                       {"s", "k\r", "v"},
                                       {"s\n", "k", "v"},
                                       {"s]", "k", "v"},
                                       {"s", "k=", "v"}}) {
        try {
            ini.write_string(section, key, value);
            ADD_FAILURE() << "accepted " << section << "/" << key;
        } catch (const qm::IniFileError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
    // A refused write must leave no pending change behind. If one of the six had been recorded,
    // this commit would create the file.
    ini.update_file();
    EXPECT_FALSE(std::filesystem::exists(dir / "f.ini"));
}

// Runs a commit that the system refuses and checks that the old file stays byte for byte.
void expect_refused_commit_keeps_old_file(TempDir& dir, const std::function<void()>& refuse,
                                          const std::function<void()>& allow) {
    const std::string path = dir / "Quillmere.ini";
    const std::string old = "[Window]\r\nHeight=600\r\n[FavoritesFolders]\r\n1=/a\r\n";
    write_file(path, old);
    IniFile ini(path);
    ini.erase_section("FavoritesFolders");
    // The new text is far longer than the 4096 bytes that the disk-full test allows, so the write
    // fails part of the way through and not at its end.
    ini.write_string("Window", "Height", std::string(100000, '9'));
    // The refusal starts once the old file is written and loaded, so it meets nothing but the
    // commit.
    refuse();
    try {
        ini.update_file();
        ADD_FAILURE() << "the commit was not refused";
    } catch (const qm::IniFileError& e) {
        EXPECT_EQ(e.what(), path + " に書き込めません");
    }
    // Lifted before the checks and before the caller's folder is cleaned up. ADD_FAILURE records a
    // failure without leaving the function, so this line is also reached when the commit went
    // through.
    allow();
    EXPECT_EQ(read_file(path), old);
    int entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    // The one entry is the old file itself; a second would be a half-written copy.
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST(IniFileCommit, DiskFullMidWriteLeavesTheOldFile) {
    TempDir dir;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // A write past the size limit also raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write fails with an error that the commit can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    expect_refused_commit_keeps_old_file(
        dir,
        [&] {
            // Just the soft limit is lowered. The hard limit keeps its saved value, because a
            // process without privileges could not raise it again afterwards.
            rlimit small{4096, saved.rlim_max};
            setrlimit(RLIMIT_FSIZE, &small);
        },
        [&] { setrlimit(RLIMIT_FSIZE, &saved); });
    std::signal(SIGXFSZ, oldHandler);
}

TEST(IniFileCommit, UnwritableFolderLeavesTheOldFile) {
    TempDir dir;
    // A trial run, since setting the flag needs both privileges and a file system that supports
    // it. The immutable flag stops root too, which plain permission bits would not.
    if (std::system(("chattr +i '" + dir.path() + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "this file system cannot make a folder immutable";
    }
    // The trial's flag is taken off again, because the helper has yet to create its file in this
    // folder.
    std::system(("chattr -i '" + dir.path() + "'").c_str());
    expect_refused_commit_keeps_old_file(
        dir, [&] { std::system(("chattr +i '" + dir.path() + "'").c_str()); },
        [&] { std::system(("chattr -i '" + dir.path() + "'").c_str()); });
}

TEST(IniFileCommit, FolderUnderProcIsRefused) {
    IniFile ini("/proc/self/Quillmere.ini");
    ini.write_string("a", "b", "c");
    EXPECT_THROW(ini.update_file(), qm::IniFileError);
}

TEST(IniFileCommit, AnUnreadableFileIsNeverReplaced) {
    TempDir dir;
    std::filesystem::create_directory(dir / "Quillmere.ini");  // a folder where the file should be
    IniFile ini(dir / "Quillmere.ini");
    // Loading a path that cannot be read as a file does not throw, and lookups give their
    // defaults. The problem is reported at the commit, which must not put a new file in the
    // folder's place.
    EXPECT_EQ(ini.read_string("Window", "Height", "d"), "d");
    ini.write_string("Window", "Height", "1");
    EXPECT_THROW(ini.update_file(), qm::IniFileError);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Quillmere.ini"));
}

TEST(IniFileCommit, KeepsTheFilesPermissions) {
    TempDir dir;
    write_file(dir / "f.ini", "[a]\n");
    std::filesystem::permissions(dir / "f.ini", std::filesystem::perms(0600));
    IniFile ini(dir / "f.ini");
    ini.write_string("a", "k", "v");
    ini.update_file();
    // A file that was private to its owner stays so, rather than getting the wider mode a newly
    // created file would usually have.
    EXPECT_EQ(std::filesystem::status(dir / "f.ini").permissions(), std::filesystem::perms(0600));
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    // lstat describes a link itself, while stat would follow it and the link checks could not
    // succeed. If the call fails, the zeroed struct yields mode 0 after the failure is recorded.
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

TEST(IniFileCommit, ALinkStaysALinkAndItsTargetIsWritten) {
    TempDir dir;
    std::filesystem::create_directories(dir / "dotfiles/qm");
    write_file(dir / "dotfiles/qm/Quillmere.ini", "; mine\r\n[a]\r\nk=1\r\n");
    std::filesystem::permissions(dir / "dotfiles/qm/Quillmere.ini", std::filesystem::perms(0640));
    std::filesystem::create_directory(dir / "app");
    // A relative link, through a second one, as a dotfiles manager makes them.
    std::filesystem::create_symlink("../dotfiles/qm/Quillmere.ini", dir / "app/middle.ini");
    // The chain is app/Quillmere.ini to app/middle.ini to dotfiles/qm/Quillmere.ini. A relative
    // target counts from the folder that holds the link, not from the working directory.
    std::filesystem::create_symlink("middle.ini", dir / "app/Quillmere.ini");

    IniFile ini(dir / "app/Quillmere.ini");
    EXPECT_EQ(ini.read_string("a", "k", ""), "1");
    ini.write_string("a", "k", "2");
    ini.update_file();

    EXPECT_TRUE(S_ISLNK(mode_of(dir / "app/Quillmere.ini")));
    EXPECT_TRUE(S_ISLNK(mode_of(dir / "app/middle.ini")));
    EXPECT_EQ(read_file(dir / "dotfiles/qm/Quillmere.ini"), "; mine\r\n[a]\r\nk=2\r\n");
    // The mask drops the file type bits and leaves the permissions, set to 0640 above.
    EXPECT_EQ(mode_of(dir / "dotfiles/qm/Quillmere.ini") & 07777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "app"),
                            std::filesystem::directory_iterator()),
              2)
        << "the temporary file lies beside the target, and is gone";
}

TEST(IniFileCommit, ALinkToAFileNotYetMadeCreatesItThere) {
    TempDir dir;
    std::filesystem::create_directory(dir / "store");
    // The link points to a file that does not exist yet. The commit must create that file in the
    // folder store, not replace the link with a plain file.
    std::filesystem::create_symlink(dir / "store/Quillmere.ini", dir / "Quillmere.ini");
    IniFile ini(dir / "Quillmere.ini");
    ini.write_string("a", "k", "v");
    ini.update_file();
    EXPECT_TRUE(S_ISLNK(mode_of(dir / "Quillmere.ini")));
    EXPECT_EQ(read_file(dir / "store/Quillmere.ini"), "[a]\r\nk=v\r\n");
}

TEST(IniFileCommit, ANewFileGetsTheModeOtherProgramsGive) {
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        TempDir dir;
        // The umask belongs to the whole process, so the old one is put back as soon as the commit
        // is done.
        const mode_t before = ::umask(mask);
        IniFile ini(dir / "new.ini");
        ini.write_string("a", "k", "v");
        ini.update_file();
        ::umask(before);
        // The expected modes are 0644 for mask 022, 0600 for 077 and 0664 for 002.
        EXPECT_EQ(mode_of(dir / "new.ini") & 07777, 0666u & ~mask) << std::oct << mask;
    }
}

// Heap bytes in use, from the C library's allocator; 0 under a sanitizer's own allocator.
std::size_t heap_in_use() {
    const struct mallinfo2 info = ::mallinfo2();
    // The allocator counts large blocks that it maps directly in hblkhd and not in uordblks, so a
    // buffer for a file of megabytes could be missing from the first figure.
    return info.uordblks + info.hblkhd;
}

// A settings file grown to millions of short lines must cost about its own size to read, not a
// string per field per line: with a few hundred bytes per line, such a file once took gigabytes.
TEST(IniFile, AHugeFileOfShortLinesCostsAboutItsOwnSize) {
    TempDir dir;
    std::string content = "[Window]\r\nHeight=480\r\n[Junk]\r\n";
    for (int i = 0; i < 300000; ++i) content += "k" + std::to_string(i) + "=v\r\n";
    content += "[FavoritesFolders]\r\n1=/srv\r\n";
    write_file(dir / "big.ini", content);

    // Measured after the content string is built, so the difference holds just what the IniFile
    // keeps.
    const std::size_t before = heap_in_use();
    IniFile ini(dir / "big.ini");
    const std::size_t held = heap_in_use() - before;
    if (before != 0) {  // a sanitizer's allocator reports nothing; the reads are checked still
        // The content is about 3.19 million bytes, which allows some 21 bytes for each of the
        // 300000 short lines. One std::string object a line, 32 bytes in 64-bit libstdc++, would
        // already be too much.
        EXPECT_LT(held, 2 * content.size()) << held << " bytes held for " << content.size();
    }

    EXPECT_EQ(ini.read_integer("Window", "Height", 0), 480);
    EXPECT_EQ(ini.read_string("Junk", "k299999", ""), "v");
    EXPECT_EQ(ini.read_string("FavoritesFolders", "1", ""), "/srv");
    ini.write_string("Window", "Width", "640");
    ini.write_string("FavoritesFolders", "1", "/opt");
    ini.update_file();
    const std::string written = read_file(dir / "big.ini");
    // "/opt" is as long as "/srv", so replacing it leaves the size alone and just the added line
    // counts.
    EXPECT_EQ(written.size(), content.size() + std::string("Width=640\r\n").size());
    EXPECT_TRUE(written.starts_with("[Window]\r\nHeight=480\r\nWidth=640\r\n[Junk]\r\nk0=v\r\n"));
    EXPECT_TRUE(written.ends_with("[FavoritesFolders]\r\n1=/opt\r\n"));
}

}  // namespace
