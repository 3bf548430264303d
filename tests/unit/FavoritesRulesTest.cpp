/*
 * Compares pairs of folder paths with a comparison that ignores letter case, asking in both
 * directions so that the order of the two arguments cannot change the answer.
 */
#include "favorites/FavoritesRules.h"
#include "platform/TextCompare.h"

#include <gtest/gtest.h>

namespace {

struct CompareCase {
    const char* name;
    const char* a;
    const char* b;
    bool same;
};

class SameFolderTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(SameFolderTest, IgnoresLetterCaseOnly) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(qm::SameTextIgnoringCase(c.a, c.b), c.same);
    EXPECT_EQ(qm::SameTextIgnoringCase(c.b, c.a), c.same);
}

// \xC3\x84 and \xC3\xA4 are Ä and ä in UTF-8, so case is ignored beyond ASCII. A lone \xE9 is not
// valid UTF-8, and then even ASCII letters must match: /caf\xE9 differs from /CAF\xE9.
INSTANTIATE_TEST_SUITE_P(
    Paths, SameFolderTest,
    ::testing::Values(
        CompareCase{"Equal", "/home/u/Docs", "/home/u/Docs", true},
        CompareCase{"AsciiCase", "/home/u/Docs", "/HOME/U/docs", true},
        CompareCase{"NonAsciiCase", "/data/\xC3\x84rger", "/DATA/\xC3\xA4rger", true},
        CompareCase{"GreekCase", "/\xCE\xA3", "/\xCF\x83", true},
        CompareCase{"Japanese", "/\xE8\xA1\xA8", "/\xE8\xA1\xA8", true},
        CompareCase{"DifferentName", "/home/u/Docs", "/home/u/Doc", false},
        CompareCase{"TrailingSlash", "/a", "/a/", false},
        CompareCase{"FullWidthIsNotCase", "/A", "/\xEF\xBC\xA1", false},
        CompareCase{"Latin1BytesExact", "/caf\xE9", "/caf\xE9", true},
        CompareCase{"Latin1BytesCaseKept", "/caf\xE9", "/CAF\xE9", false},
        CompareCase{"Latin1AgainstUtf8", "/caf\xE9", "/caf\xC3\xA9", false}),
    [](const ::testing::TestParamInfo<CompareCase>& p) { return p.param.name; });

}  // namespace
