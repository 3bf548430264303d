/*
 * Checks which text size gets marked for what the engine reports: 0 to 4 pass through unchanged,
 * and an unknown size or one outside that range gives 1.
 */
#include "browser/TextSize.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct MarkCase {
    const char* name;
    std::optional<int> engineSize;  // none: the engine could not say
    int marked;
};

class TextSizeToMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(TextSizeToMark, MarksTheEnginesSizeOrTheFallback) {
    EXPECT_EQ(qm::text_size_to_mark(GetParam().engineSize), GetParam().marked);
}

// Out of range means the fallback and not the nearest end: 5 gives 1, not 4, and -1 gives 1, not
// 0.
INSTANTIATE_TEST_SUITE_P(Sizes, TextSizeToMark,
                         ::testing::Values(MarkCase{"Smallest", 0, 0}, MarkCase{"Middle", 2, 2},
                                           MarkCase{"Largest", 4, 4},
                                           MarkCase{"FiveIsOutOfRange", 5, 1},
                                           MarkCase{"NegativeIsOutOfRange", -1, 1},
                                           MarkCase{"FarOutOfRange", INT_MIN, 1},
                                           MarkCase{"Unknown", std::nullopt, 1}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
