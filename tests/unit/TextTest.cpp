// The shared text rules, each with the cases where bytes that are not ASCII or not UTF-8 could
// trip it up.
#include "base/Text.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

struct NameCase {
    const char* name;
    std::string a;
    std::string b;
    bool same;
};

// Names the row in gtest's failure output, which would otherwise dump the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

std::string case_name(const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; }

class SameTextIgnoringCase : public ::testing::TestWithParam<NameCase> {};

TEST_P(SameTextIgnoringCase, Compares) {
    const NameCase& c = GetParam();
    EXPECT_EQ(qm::same_text_ignoring_case(c.a, c.b), c.same);
    EXPECT_EQ(qm::same_text_ignoring_case(c.b, c.a), c.same);
}

// Letters that merely look alike stay different: a full-width A matches a full-width a but not an
// ASCII A, so case is folded without mapping compatibility forms. Text that is not UTF-8 is
// compared byte by byte.
INSTANTIATE_TEST_SUITE_P(
    Table, SameTextIgnoringCase,
    ::testing::Values(
        NameCase{"Identical", "page.htm", "page.htm", true},
        NameCase{"AsciiCase", "Page.HTM", "page.htm", true},
        NameCase{"NonAsciiCase", "\xC3\x84rger.txt", "\xC3\xA4rger.txt", true},   // Ärger / ärger
        NameCase{"FullWidthCase", "\xEF\xBC\xA1.txt", "\xEF\xBD\x81.txt", true},  // Ａ / ａ
        NameCase{"Different", "page.htm", "page.html", false},
        NameCase{"HiddenExtension", "page", "page.htm", false},
        NameCase{"NotUtf8Identical", "caf\xE9.txt", "caf\xE9.txt", true},
        NameCase{"NotUtf8ByBytes", "CAF\xE9.txt", "caf\xE9.txt", false},
        NameCase{"OneNotUtf8", "caf\xC3\xA9.txt", "caf\xE9.txt", false},
        NameCase{"GreekCase", "/\xCE\xA3", "/\xCF\x83", true},
        NameCase{"TrailingSlash", "/a", "/a/", false},
        NameCase{"FullWidthIsNotAscii", "/A", "/\xEF\xBC\xA1", false}),
    case_name);

class EqualIgnoringAsciiCase : public ::testing::TestWithParam<NameCase> {};

TEST_P(EqualIgnoringAsciiCase, Compares) {
    const NameCase& c = GetParam();
    EXPECT_EQ(qm::equal_ignoring_ascii_case(c.a, c.b), c.same);
    EXPECT_EQ(qm::equal_ignoring_ascii_case(c.b, c.a), c.same);
}

// The pairs @ and `, [ and {, and the bytes C1 and E1 differ just in the 0x20 bit, as A and a do.
// A fold that sets that bit without first checking for a letter would call them equal.
INSTANTIATE_TEST_SUITE_P(
    Table, EqualIgnoringAsciiCase,
    ::testing::Values(NameCase{"AsciiCase", "Window.Left", "WINDOW.left", true},
                      NameCase{"Empty", "", "", true}, NameCase{"Longer", "key", "keys", false},
                      NameCase{"NonAsciiNeverFolded", "\xC3\x84", "\xC3\xA4", false},  // Ä / ä
                      NameCase{"OnlyLettersFold", "@[", "`{", false},      // 32 apart, no letters
                      NameCase{"HighBytesExact", "\xC1", "\xE1", false}),  // Latin-1 Á / á
    case_name);

TEST(trim_control_bytes, RemovesBlanksAndControlsAtEitherEndOnly) {
    EXPECT_EQ(qm::trim_control_bytes("\x01\x1F a b\t\r\n"), "a b");
    EXPECT_EQ(qm::trim_control_bytes("a \x7F"), "a \x7F") << "DEL is above 32";
    // These bytes are above 127 and turn negative where char is signed, so the test against 32 has
    // to be made on unsigned values.
    EXPECT_EQ(qm::trim_control_bytes("\xE3\x80\x80"), "\xE3\x80\x80")
        << "an ideographic space is kept";
    // The explicit length keeps the NUL in the middle, which must be trimmed like the blanks
    // around it.
    EXPECT_EQ(qm::trim_control_bytes(std::string(" \0 ", 3)), "");
    EXPECT_EQ(qm::trim_control_bytes(""), "");
}

// Limits count bytes. With three characters of three bytes, a limit of 7 or 8 falls inside the
// third and the cut moves back to 6; "a" and a four-byte character cut at 4 leave "a". Stepping
// back must be bounded: the last row has four stray continuation bytes and no lead byte, and is
// cut at 5 exactly, not back to "ab".
TEST(cut_utf8, NeverEndsInsideACharacterThatCrossesTheLimit) {
    const std::string aiu = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86";  // あいう
    const std::string clef = "\xF0\x9D\x84\x9E";                     // 𝄞, four bytes
    struct Case {
        std::string text;
        std::size_t limit;
        std::string cut;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abcdef", 3, "abc"},
        {aiu, 6, aiu.substr(0, 6)},
        {aiu, 7, aiu.substr(0, 6)},
        {aiu, 8, aiu.substr(0, 6)},
        {"a" + clef, 4, "a"},
        {"a\xC3\xA9", 2, "a"},
        {"\x83\x81\x83\x82", 3, "\x83\x81\x83"},  // Shift-JIS: not UTF-8, cut where the limit falls
        {"ab\x80\x80\x80\x80", 5, "ab\x80\x80\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::cut_utf8(c.text, c.limit), c.cut) << c.text << " at " << c.limit;
}

TEST(group_thousands, GroupsDigitsByThree) {
    EXPECT_EQ(qm::group_thousands(0), "0");
    EXPECT_EQ(qm::group_thousands(999), "999");
    EXPECT_EQ(qm::group_thousands(1000), "1,000");
    EXPECT_EQ(qm::group_thousands(123456), "123,456");
    EXPECT_EQ(qm::group_thousands(1234567), "1,234,567");
    // The largest value has 20 digits, so the first group holds two and six commas follow.
    EXPECT_EQ(qm::group_thousands(std::numeric_limits<std::uint64_t>::max()),
              "18,446,744,073,709,551,615");
}

// A name without a slash belongs to ".", the root stays "/" and repeated slashes before the name
// are dropped.
TEST(parent_folder, IsTheFolderPartOfAPosixPath) {
    EXPECT_EQ(qm::parent_folder("/home/user/Quillmere.ini"), "/home/user");
    EXPECT_EQ(qm::parent_folder("/Quillmere.ini"), "/");
    EXPECT_EQ(qm::parent_folder("Quillmere.ini"), ".");
    EXPECT_EQ(qm::parent_folder(""), ".");
    EXPECT_EQ(qm::parent_folder("/a//b"), "/a");
    EXPECT_EQ(qm::parent_folder("relative/name"), "relative");
    EXPECT_EQ(qm::join_path(qm::parent_folder("/a/b"), "c"), "/a/c");
    // Joining must not double the root's slash, nor put one after an empty folder, which would
    // turn a relative name into an absolute one.
    EXPECT_EQ(qm::join_path("/", "c"), "/c");
    EXPECT_EQ(qm::join_path("", "c"), "c");
}

TEST(display_text, ShowsAnyBytesAsValidUtf8) {
    EXPECT_EQ(qm::display_text("\xE3\x83\xA1\xE3\x83\xA2"), "\xE3\x83\xA1\xE3\x83\xA2");
    // The literal is split because b is a hex digit and would be read as part of the \xFF escape.
    // EF BF BD is U+FFFD, the replacement character.
    EXPECT_EQ(qm::display_text("a\xFF"
                               "b"),
              "a\xEF\xBF\xBD"
              "b")
        << "replaced, not dropped";

    const std::string sjis = "\x83\x81\x83\x82.txt";
    const std::string shown = qm::display_file_name(sjis);
    EXPECT_TRUE(g_utf8_validate(shown.data(), static_cast<gssize>(shown.size()), nullptr));
    // How the unreadable bytes are shown is left open; the name must change, be valid UTF-8 and
    // keep its ending.
    EXPECT_NE(shown, sjis);
    EXPECT_NE(shown.find(".txt"), std::string::npos) << shown;
    EXPECT_EQ(qm::display_file_name("\xE3\x83\xA1\xE3\x83\xA2.txt"),
              "\xE3\x83\xA1\xE3\x83\xA2.txt");
}

}  // namespace
