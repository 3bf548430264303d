/*
 * Checks same_text_ignoring_case with a table of string pairs, comparing each pair in both
 * directions so that the result cannot depend on the order of the arguments.
 */
#include "base/TextCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    const char* name;
    std::string a;
    std::string b;
    bool same;
};

// gtest finds this by argument-dependent lookup, so it must stay in NameCase's namespace.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

std::string case_name(const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; }

class same_text_ignoring_case : public ::testing::TestWithParam<NameCase> {};

TEST_P(same_text_ignoring_case, Compares) {
    const NameCase& c = GetParam();
    // The qm:: is needed because the fixture class bears the function's name.
    EXPECT_EQ(qm::same_text_ignoring_case(c.a, c.b), c.same);
    EXPECT_EQ(qm::same_text_ignoring_case(c.b, c.a), c.same);
}

// Case folds beyond ASCII while both sides are valid UTF-8. Otherwise bytes must match exactly, so
// CAF and caf before a lone E9 byte differ.
INSTANTIATE_TEST_SUITE_P(
    Table, same_text_ignoring_case,
    ::testing::Values(
        NameCase{"Identical", "page.htm", "page.htm", true},
        NameCase{"AsciiCase", "Page.HTM", "page.htm", true},
        NameCase{"NonAsciiCase", "\xC3\x84rger.txt", "\xC3\xA4rger.txt", true},              // Ärger / ärger
        NameCase{"FullWidthCase", "\xEF\xBC\xA1.txt", "\xEF\xBD\x81.txt", true},             // Ａ / ａ
        NameCase{"Different", "page.htm", "page.html", false},
        NameCase{"HiddenExtension", "page", "page.htm", false},
        NameCase{"NotUtf8Identical", "caf\xE9.txt", "caf\xE9.txt", true},
        NameCase{"NotUtf8ByBytes", "CAF\xE9.txt", "caf\xE9.txt", false},
        NameCase{"OneNotUtf8", "caf\xC3\xA9.txt", "caf\xE9.txt", false},
        NameCase{"GreekCase", "/\xCE\xA3", "/\xCF\x83", true},
        NameCase{"TrailingSlash", "/a", "/a/", false},
        NameCase{"FullWidthIsNotAscii", "/A", "/\xEF\xBC\xA1", false}),
    case_name);

}  // namespace
