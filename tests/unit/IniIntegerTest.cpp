/*
 * Runs qm::parse_ini_integer over a table of texts and checks both its verdict and what it leaves
 * in the output argument.
 */
#include "ini/IniFile.h"

#include <gtest/gtest.h>

namespace {

struct IntegerCase {
    const char* name;
    const char* text;
    bool valid;
    // Ignored when valid is false; the rejected rows just fill it with 0.
    int value;
};

class IniIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IniIntegerTest, ParsesByTheGrammar) {
    const IntegerCase& c = GetParam();
    // No row expects this number, so finding it afterwards shows that a rejected text left the
    // output untouched.
    int out = 12345;
    EXPECT_EQ(qm::parse_ini_integer(c.text, out), c.valid) << '"' << c.text << '"';
    EXPECT_EQ(out, c.valid ? c.value : 12345) << '"' << c.text << '"';
}

// Hexadecimal digits give a 32-bit pattern that is read as signed, and a minus sign then negates
// it: $FFFFFFFF is -1, so -0xFFFFFFFF is 1. Leading zeros do not count towards the size, hence
// $000000001 passes with nine digits while $100000000 needs 33 bits. Spaces may stand before the
// number but not after it. The lowest int is written as -2147483647 - 1 because the literal
// 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Values, IniIntegerTest,
    ::testing::Values(
        IntegerCase{"Plain", "480", true, 480}, IntegerCase{"Zero", "0", true, 0},
        IntegerCase{"LeadingZeros", "007", true, 7},
        IntegerCase{"LeadingSpaces", "   480", true, 480},
        IntegerCase{"PlusSign", "+480", true, 480}, IntegerCase{"MinusFive", "-5", true, -5},
        IntegerCase{"Letters", "abc", false, 0}, IntegerCase{"Unit", "12px", false, 0},
        IntegerCase{"Empty", "", false, 0}, IntegerCase{"SignAlone", "-", false, 0},
        IntegerCase{"SecondSign", "+-480", false, 0}, IntegerCase{"DoubleMinus", "--5", false, 0},
        IntegerCase{"SpaceAfterDigits", "480 ", false, 0},
        IntegerCase{"SpaceAfterSign", "- 5", false, 0},
        IntegerCase{"TabBeforeDigits", "\t480", false, 0},
        IntegerCase{"HexZeroX", "0x1E0", true, 480},
        IntegerCase{"HexZeroXUpper", "0X1e0", true, 480},
        IntegerCase{"HexDollar", "$1e0", true, 480}, IntegerCase{"HexX", "x1E0", true, 480},
        IntegerCase{"HexNegated", "-$1E0", true, -480},
        IntegerCase{"HexAllOnes", "$FFFFFFFF", true, -1},
        IntegerCase{"HexMinusAllOnes", "-0xFFFFFFFF", true, 1},
        IntegerCase{"HexTooLarge", "$100000000", false, 0},
        IntegerCase{"HexLeadingZeros", "$000000001", true, 1},
        IntegerCase{"HexPrefixAlone", "0x", false, 0}, IntegerCase{"DollarAlone", "$", false, 0},
        IntegerCase{"HexBadDigit", "$1G", false, 0}, IntegerCase{"BareHex", "FFFFFFFF", false, 0},
        IntegerCase{"Max", "2147483647", true, 2147483647},
        IntegerCase{"Min", "-2147483648", true, -2147483647 - 1},
        IntegerCase{"AboveMax", "2147483648", false, 0},
        IntegerCase{"BelowMin", "-2147483649", false, 0},
        IntegerCase{"FarOutOfRange", "99999999999999999999", false, 0},
        IntegerCase{"Decimal", "4.5", false, 0}),
    [](const ::testing::TestParamInfo<IntegerCase>& p) { return p.param.name; });

}  // namespace
