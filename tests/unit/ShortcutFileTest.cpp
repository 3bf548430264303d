/*
 * Checks how a .url shortcut file is recognised, read and turned into an address to show. One
 * table feeds raw addresses to safe_shortcut_address and compares the cleaned address, or an empty
 * string for a refusal. The other tests write real files into a temporary folder and check which
 * address read_shortcut_base_url finds, and that preview_address falls back to the file's own path
 * when the file is too large.
 */
#include "folders/ShortcutFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct AddressCase {
    const char* name;
    const char* address;
    const char* followed;  // "" when the shortcut's own path is loaded instead
};

class SafeShortcutAddressTest : public ::testing::TestWithParam<AddressCase> {};

// The comparison is exact, so an accepted address must also keep its own letter case: HtTpS stays
// HtTpS although the scheme is matched without regard to case.
TEST_P(SafeShortcutAddressTest, FollowsOnlyWebAndFileAddresses) {
    EXPECT_EQ(qm::safe_shortcut_address(GetParam().address), GetParam().followed);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SafeShortcutAddressTest,
    ::testing::Values(
        AddressCase{"Http", "http://example.org/", "http://example.org/"},
        AddressCase{"HttpsMixedCase", "HtTpS://example.org/a", "HtTpS://example.org/a"},
        AddressCase{"Ftp", "ftp://example.org/f", "ftp://example.org/f"},
        AddressCase{"File", "file:///tmp/a.htm", "file:///tmp/a.htm"},
        AddressCase{"AboutBlank", "about:blank", "about:blank"},
        AddressCase{"AbsolutePath", "/home/me/page.html", "/home/me/page.html"},
        AddressCase{"AbsolutePathAfterBlanks", " \t/home/me/a b.html\r\n", "/home/me/a b.html"},
        AddressCase{"RelativePath", "me/page.html", ""},
        AddressCase{"FileOnLocalhost", "file://localhost/tmp/a.htm", "file://localhost/tmp/a.htm"},
        AddressCase{"FileOnAnotherHost", "file://otherhost/etc/hostname", ""},
        AddressCase{"FileOnAnotherHostMixedCase", "FiLe://otherhost/etc/hostname", ""},
        AddressCase{"OuterBlanksAndControls", " \x01\t http://x/ \x1F", "http://x/"},
        AddressCase{"TabsAndBreaksInside", "ht\ttp://x/\r\na", "http://x/a"},
        AddressCase{"Javascript", "javascript:alert(1)", ""},
        AddressCase{"JavascriptMixedCase", "JaVaScRiPt:alert(1)", ""},
        AddressCase{"JavascriptTabInScheme", "java\tscript:alert(1)", ""},
        AddressCase{"JavascriptLeadingControls", "\x01\x02 javascript:alert(1)", ""},
        AddressCase{"JavascriptNewlineInScheme", "java\nscript:alert(1)", ""},
        AddressCase{"Data", "data:text/html,<script>alert(1)</script>", ""},
        AddressCase{"AboutOther", "about:config", ""}, AddressCase{"NoScheme", "example.org", ""},
        AddressCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<AddressCase>& p) { return p.param.name; });

// BASEURL wins wherever its section stands in the file, and an empty BASEURL counts as missing, so
// URL is used. Section and key names match in either case, lines may end in LF alone, and a value
// of 3000 characters comes back cut to 2047. The row of binary bytes gives its length explicitly
// because a plain C string would end at the leading NUL.
TEST(ShortcutFile, ReadsBaseUrlElseTheInternetShortcutUrl) {
    qmtest::TempDir dir;
    struct Case {
        std::string content, expected;
    } cases[] = {
        {"[DEFAULT]\r\nBASEURL=http://a/\r\n[InternetShortcut]\r\nURL=http://b/\r\n", "http://a/"},
        {"[InternetShortcut]\r\nURL=http://b/\r\n[DEFAULT]\r\nBASEURL=/home/a.html\r\n",
         "/home/a.html"},
        {"[InternetShortcut]\r\nURL=http://b/\r\n", "http://b/"},
        {"[DEFAULT]\r\nBASEURL=\r\n[InternetShortcut]\r\nURL=http://b/\r\n", "http://b/"},
        {"[DEFAULT]\r\nBASEURL=\r\n", ""},
        {"[Other]\r\nURL=http://b/\r\n", ""},
        {std::string("\x00\xFF\xFE[DEFAULT\x00]\n\x01\x02", 10), ""},
        {"BASEURL=http://nosection/\n", ""},
        {"[default]\nbaseurl=" + std::string(3000, 'a') + "\n", std::string(2047, 'a')},
    };
    for (const Case& c : cases) {
        // The same file name serves the whole table, so write_file has to replace the content of
        // the row before.
        qmtest::write_file(dir / "s.url", c.content);
        EXPECT_EQ(qm::read_shortcut_base_url(dir / "s.url"), c.expected);
    }
    EXPECT_EQ(qm::read_shortcut_base_url(dir / "missing.url"), "");
    EXPECT_EQ(qm::read_shortcut_base_url(dir.path()), "") << "a folder reads as nothing";
}

// A shortcut is a few lines; a huge file that only bears the name is shown as itself, and is
// never read whole on the window's thread.
TEST(ShortcutFile, AFileOverSixtyFourKilobytesIsNoShortcut) {
    qmtest::TempDir dir;
    const std::string head = "[DEFAULT]\r\nBASEURL=http://a/\r\n";
    // The limit itself is still accepted; one byte more is not.
    for (std::size_t size : {qm::kMaxShortcutBytes, qm::kMaxShortcutBytes + 1}) {
        const std::string file = dir / (std::to_string(size) + ".url");
        // The semicolon and the line end take 3 bytes, so head.size() + 1 + (size - head.size() -
        // 3) + 2 gives exactly size.
        qmtest::write_file(file, head + ";" + std::string(size - head.size() - 3, 'x') + "\r\n");
        ASSERT_EQ(std::filesystem::file_size(file), size);
        EXPECT_EQ(qm::preview_address(file), size == qm::kMaxShortcutBytes ? "http://a/" : file);
    }
    const std::string huge = dir / "huge.url";
    qmtest::write_file(huge, head);
    // Growing the file to 16 MiB appends zero bytes and leaves the good address at its start, so
    // the empty result below comes from the size and not from a missing BASEURL.
    std::filesystem::resize_file(huge, 16 << 20);
    EXPECT_EQ(qm::read_shortcut_base_url(huge), "");
    EXPECT_EQ(qm::preview_address(huge), huge);
}

// The ending must be that of the last path component: a folder called a.url does not count, nor
// does .urls. The last name uses full-width letters, which are not the ASCII ones.
TEST(ShortcutFile, ExtensionTestIgnoresAsciiCaseOnly) {
    for (const char* path : {"/a/b.url", "/a/b.URL", "/a/b.Url", "b.uRl"}) {
        EXPECT_TRUE(qm::is_shortcut_file(path)) << path;
    }
    for (const char* path : {"/a/b.urls", "/a.url/b", "/a/b.htm", "/a/b", "/a/b.ｕｒｌ"}) {
        EXPECT_FALSE(qm::is_shortcut_file(path)) << path;
    }
}

}  // namespace
