#include "browser/TextSize.h"

#include <gtest/gtest.h>

namespace {

using Answer = std::variant<std::monostate, int, std::string>;

struct AnswerCase {
    const char* name;
    Answer answer;
    std::optional<int> expected;
};

class VariantToIntegerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(VariantToIntegerTest, Converts) {
    EXPECT_EQ(qm::variant_to_integer(GetParam().answer), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, VariantToIntegerTest,
    ::testing::Values(AnswerCase{"EmptyIsZero", Answer{}, 0},
                      AnswerCase{"Integer", Answer{3}, 3},
                      AnswerCase{"OutOfRangeIntegerKept", Answer{7}, 7},
                      AnswerCase{"NegativeInteger", Answer{-1}, -1},
                      AnswerCase{"DigitText", Answer{std::string("4")}, 4},
                      AnswerCase{"SignedTextWithLeadingSpace", Answer{std::string(" -2")}, -2},
                      AnswerCase{"HexText", Answer{std::string("$3")}, 3},
                      AnswerCase{"EmptyText", Answer{std::string("")}, std::nullopt},
                      AnswerCase{"Word", Answer{std::string("large")}, std::nullopt},
                      AnswerCase{"Decimal", Answer{std::string("2.0")}, std::nullopt},
                      AnswerCase{"TrailingSpace", Answer{std::string("2 ")}, std::nullopt}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
