#include "platform/TextCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TNameCase {
    const char* name;
    std::string a;
    std::string b;
    bool same;
};

void PrintTo(const TNameCase& c, std::ostream* out) { *out << c.name; }

std::string CaseName(const ::testing::TestParamInfo<TNameCase>& info) { return info.param.name; }

class SameTextIgnoringCase : public ::testing::TestWithParam<TNameCase> {};

TEST_P(SameTextIgnoringCase, Compares) {
    const TNameCase& c = GetParam();
    EXPECT_EQ(qm::SameTextIgnoringCase(c.a, c.b), c.same);
    EXPECT_EQ(qm::SameTextIgnoringCase(c.b, c.a), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameTextIgnoringCase,
    ::testing::Values(
        TNameCase{"Identical", "page.htm", "page.htm", true},
        TNameCase{"AsciiCase", "Page.HTM", "page.htm", true},
        TNameCase{"NonAsciiCase", "\xC3\x84rger.txt", "\xC3\xA4rger.txt", true},              // Ärger / ärger
        TNameCase{"FullWidthCase", "\xEF\xBC\xA1.txt", "\xEF\xBD\x81.txt", true},             // Ａ / ａ
        TNameCase{"Different", "page.htm", "page.html", false},
        TNameCase{"HiddenExtension", "page", "page.htm", false},
        TNameCase{"NotUtf8Identical", "caf\xE9.txt", "caf\xE9.txt", true},
        TNameCase{"NotUtf8ByBytes", "CAF\xE9.txt", "caf\xE9.txt", false},
        TNameCase{"OneNotUtf8", "caf\xC3\xA9.txt", "caf\xE9.txt", false},
        TNameCase{"GreekCase", "/\xCE\xA3", "/\xCF\x83", true},
        TNameCase{"TrailingSlash", "/a", "/a/", false},
        TNameCase{"FullWidthIsNotAscii", "/A", "/\xEF\xBC\xA1", false}),
    CaseName);

}  // namespace
