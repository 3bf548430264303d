/*
 * Splits paths into folder, file name and extension and compares each part with a table. The same
 * row type feeds two suites: one passes a Windows syntax whose names are in Shift-JIS, the other
 * relies on the default syntax, where only the slash separates. The Windows rows matter most for
 * double-byte characters whose second byte equals the backslash, since a plain byte search would
 * cut such names in two.
 */
#include "folders/PathRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shift-JIS: bytes 0x81-0x9F and 0xE0-0xFC open a double-byte character.
bool is_shift_jis_lead_byte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Both the backslash and the colon separate, which is why C:page.htm splits after the drive. The
// function tells the splitter when the next byte belongs to a character and must not be read as a
// separator.
constexpr qm::PathSyntax kWindowsShiftJis{"\\:", is_shift_jis_lead_byte};

// 表 and ソ in Shift-JIS: their second byte is the backslash code.
const std::string kHyo = "\x95\x5C";
const std::string kSo = "\x83\x5C";

struct SplitCase {
    const char* name;
    std::string path;
    std::string folder;
    std::string fileName;
    std::string extension;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SplitCase. Failures then show the row's name.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class WindowsPathRules : public ::testing::TestWithParam<SplitCase> {};
class PosixPathRules : public ::testing::TestWithParam<SplitCase> {};

// All three parts are checked on one path, so a separator found in the wrong place shows up in the
// folder and the file name together.
TEST_P(WindowsPathRules, SplitsAtRealSeparatorsOnly) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(qm::folder_part(c.path, kWindowsShiftJis), c.folder);
    EXPECT_EQ(qm::file_name_part(c.path, kWindowsShiftJis), c.fileName);
    EXPECT_EQ(qm::extension(c.path, kWindowsShiftJis), c.extension);
}

// No syntax is passed, which also pins down the default one.
TEST_P(PosixPathRules, Splits) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(qm::folder_part(c.path), c.folder);
    EXPECT_EQ(qm::file_name_part(c.path), c.fileName);
    EXPECT_EQ(qm::extension(c.path), c.extension);
}

std::string case_name(const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsPathRules,
    ::testing::Values(SplitCase{"FileInFolder", "C:\\dir\\page.htm", "C:\\dir", "page.htm", ".htm"},
                      SplitCase{"FileInDriveRoot", "C:\\page.htm", "C:\\", "page.htm", ".htm"},
                      SplitCase{"FolderInDriveRoot", "C:\\dir", "C:\\", "dir", ""},
                      SplitCase{"TrailingBackslash", "C:\\dir\\", "C:\\dir", "", ""},
                      SplitCase{"DriveRoot", "C:\\", "C:\\", "", ""},
                      SplitCase{"DriveRelative", "C:page.htm", "C:", "page.htm", ".htm"},
                      SplitCase{"BareName", "page.htm", "", "page.htm", ".htm"},
                      SplitCase{"DotInFolderOnly", "C:\\a.b\\dir", "C:\\a.b", "dir", ""},
                      SplitCase{"LastFolderEndsInHyo", "C:\\dir\\" + kHyo, "C:\\dir", kHyo, ""},
                      SplitCase{"HyoBeforeTrailingBackslash", "C:\\dir\\" + kHyo + "\\",
                                "C:\\dir\\" + kHyo, "", ""},
                      SplitCase{"FolderSoHoldsFile", "C:\\" + kSo + "\\file.htm", "C:\\" + kSo,
                                "file.htm", ".htm"},
                      SplitCase{"FileNamedSo", "C:\\" + kSo, "C:\\", kSo, ""},
                      SplitCase{"UncShare", "\\\\server\\share", "\\\\server", "share", ""}),
    case_name);

// The root keeps its slash, an empty path gives three empty parts, and a dot in a folder's name is
// no extension. The extension runs from the last dot of the file name, so b.tar.gz gives .gz and
// .profile is its own extension. A backslash is an ordinary character here.
INSTANTIATE_TEST_SUITE_P(
    Table, PosixPathRules,
    ::testing::Values(SplitCase{"Root", "/", "/", "", ""},
                      SplitCase{"FolderInRoot", "/a", "/", "a", ""},
                      SplitCase{"FileInFolder", "/a/b.htm", "/a", "b.htm", ".htm"},
                      SplitCase{"TrailingSlash", "/a/", "/a", "", ""},
                      SplitCase{"BareName", "b.htm", "", "b.htm", ".htm"},
                      SplitCase{"Relative", "a/b.htm", "a", "b.htm", ".htm"},
                      SplitCase{"Empty", "", "", "", ""},
                      SplitCase{"DoubleSlash", "//a", "//", "a", ""},
                      SplitCase{"DotInFolderOnly", "/a.d/b", "/a.d", "b", ""},
                      SplitCase{"DotFile", "/a/.profile", "/a", ".profile", ".profile"},
                      SplitCase{"LastDotWins", "/a/b.tar.gz", "/a", "b.tar.gz", ".gz"},
                      SplitCase{"Utf8Names", "/\xE8\xA1\xA8/\xE3\x82\xBD.htm", "/\xE8\xA1\xA8",
                                "\xE3\x82\xBD.htm", ".htm"},
                      SplitCase{"BackslashIsAName", "/a\\b", "/", "a\\b", ""}),
    case_name);

}  // namespace
