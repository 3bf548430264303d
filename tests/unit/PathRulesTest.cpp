#include "folders/PathRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shift-JIS: bytes 0x81-0x9F and 0xE0-0xFC open a double-byte character.
bool IsShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

constexpr qm::TPathSyntax kWindowsShiftJis{"\\:", IsShiftJisLeadByte};

// 表 and ソ in Shift-JIS: their second byte is the backslash code.
const std::string kHyo = "\x95\x5C";
const std::string kSo = "\x83\x5C";

struct TSplitCase {
    const char* name;
    std::string path;
    std::string folder;
    std::string fileName;
    std::string extension;
};

void PrintTo(const TSplitCase& c, std::ostream* out) { *out << c.name; }

class WindowsPathRules : public ::testing::TestWithParam<TSplitCase> {};
class PosixPathRules : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(WindowsPathRules, SplitsAtRealSeparatorsOnly) {
    const TSplitCase& c = GetParam();
    EXPECT_EQ(qm::FolderPart(c.path, kWindowsShiftJis), c.folder);
    EXPECT_EQ(qm::FileNamePart(c.path, kWindowsShiftJis), c.fileName);
    EXPECT_EQ(qm::Extension(c.path, kWindowsShiftJis), c.extension);
}

TEST_P(PosixPathRules, Splits) {
    const TSplitCase& c = GetParam();
    EXPECT_EQ(qm::FolderPart(c.path), c.folder);
    EXPECT_EQ(qm::FileNamePart(c.path), c.fileName);
    EXPECT_EQ(qm::Extension(c.path), c.extension);
}

std::string CaseName(const ::testing::TestParamInfo<TSplitCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsPathRules,
    ::testing::Values(
        TSplitCase{"FileInFolder", "C:\\dir\\page.htm", "C:\\dir", "page.htm", ".htm"},
        TSplitCase{"FileInDriveRoot", "C:\\page.htm", "C:\\", "page.htm", ".htm"},
        TSplitCase{"FolderInDriveRoot", "C:\\dir", "C:\\", "dir", ""},
        TSplitCase{"TrailingBackslash", "C:\\dir\\", "C:\\dir", "", ""},
        TSplitCase{"DriveRoot", "C:\\", "C:\\", "", ""},
        TSplitCase{"DriveRelative", "C:page.htm", "C:", "page.htm", ".htm"},
        TSplitCase{"BareName", "page.htm", "", "page.htm", ".htm"},
        TSplitCase{"DotInFolderOnly", "C:\\a.b\\dir", "C:\\a.b", "dir", ""},
        TSplitCase{"LastFolderEndsInHyo", "C:\\dir\\" + kHyo, "C:\\dir", kHyo, ""},
        TSplitCase{"HyoBeforeTrailingBackslash", "C:\\dir\\" + kHyo + "\\", "C:\\dir\\" + kHyo, "", ""},
        TSplitCase{"FolderSoHoldsFile", "C:\\" + kSo + "\\file.htm", "C:\\" + kSo, "file.htm", ".htm"},
        TSplitCase{"FileNamedSo", "C:\\" + kSo, "C:\\", kSo, ""},
        TSplitCase{"UncShare", "\\\\server\\share", "\\\\server", "share", ""}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Table, PosixPathRules,
    ::testing::Values(
        TSplitCase{"Root", "/", "/", "", ""},
        TSplitCase{"FolderInRoot", "/a", "/", "a", ""},
        TSplitCase{"FileInFolder", "/a/b.htm", "/a", "b.htm", ".htm"},
        TSplitCase{"TrailingSlash", "/a/", "/a", "", ""},
        TSplitCase{"BareName", "b.htm", "", "b.htm", ".htm"},
        TSplitCase{"Relative", "a/b.htm", "a", "b.htm", ".htm"},
        TSplitCase{"Empty", "", "", "", ""},
        TSplitCase{"DoubleSlash", "//a", "//", "a", ""},
        TSplitCase{"DotInFolderOnly", "/a.d/b", "/a.d", "b", ""},
        TSplitCase{"DotFile", "/a/.profile", "/a", ".profile", ".profile"},
        TSplitCase{"LastDotWins", "/a/b.tar.gz", "/a", "b.tar.gz", ".gz"},
        TSplitCase{"Utf8Names", "/\xE8\xA1\xA8/\xE3\x82\xBD.htm", "/\xE8\xA1\xA8", "\xE3\x82\xBD.htm", ".htm"},
        TSplitCase{"BackslashIsAName", "/a\\b", "/", "a\\b", ""}),
    CaseName);

}  // namespace
