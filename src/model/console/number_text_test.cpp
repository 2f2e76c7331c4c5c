/*
 * Checks numberText against tables of floats and their exact spelling, all run through one
 * parameterized test. The tables cover the choice between fixed and E notation, the rounding at
 * the eighth digit, carries that lengthen the number, and the ends of the float range. A new case
 * needs only a new entry in the table it belongs to.
 */
#include "console/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumavorn {
namespace {

struct NumberCase {
    float value;
    // The whole expected result, with the sign place in front and the trailing blank.
    const char* text;
};

class NumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberText, SpellsTheValue) {
    // numberText returns a std::string, so this compares characters and not pointers. The value is
    // streamed because NumberCase has no printer of its own.
    EXPECT_EQ(numberText(GetParam().value), GetParam().text) << "value " << GetParam().value;
}

// Includes both sides of each notation limit: 1234567 has seven digits and stays fixed, 10000000
// would need eight; .0000001 needs seven decimals and stays fixed, 0.00000012 would need eight.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberText,
    ::testing::Values(NumberCase{0.0F, " 0 "}, NumberCase{5.0F, " 5 "}, NumberCase{20.0F, " 20 "},
                      NumberCase{-3.0F, "-3 "}, NumberCase{0.5F, " .5 "},
                      NumberCase{200.78125F, " 200.7813 "}, NumberCase{1234567.0F, " 1234567 "},
                      NumberCase{10000000.0F, " 1E+07 "}, NumberCase{12345678.0F, " 1.234568E+07 "},
                      NumberCase{0.0000001F, " .0000001 "}, NumberCase{0.00000012F, " 1.2E-07 "}));

// Whole numbers up to 9999999, the largest that is written without an exponent. 1000000 is reduced
// to the digit 1 with exponent 6, and 1 + 6 still fits the limit of 7.
INSTANTIATE_TEST_SUITE_P(Counts, NumberText,
                         ::testing::Values(NumberCase{7.0F, " 7 "}, NumberCase{100.0F, " 100 "},
                                           NumberCase{9999999.0F, " 9999999 "},
                                           NumberCase{1000000.0F, " 1000000 "},
                                           NumberCase{-0.0F, " 0 "}));

// An eighth digit of exactly 5 rounds up (not to even), and only the eighth
// digit decides: a 4 followed by more digits never rounds up.
INSTANTIATE_TEST_SUITE_P(
    Rounding, NumberText,
    ::testing::Values(NumberCase{0.1F, " .1 "}, NumberCase{1.0F / 3.0F, " .3333333 "},
                      NumberCase{2.0F / 3.0F, " .6666667 "},
                      NumberCase{16777216.0F, " 1.677722E+07 "},
                      NumberCase{-200.78125F, "-200.7813 "},
                      NumberCase{1.000000476837158F, " 1 "},  // digits 1000000 47...
                      NumberCase{0.99999994F, " .9999999 "}, NumberCase{123.456F, " 123.456 "},
                      NumberCase{0.001234568F, " 1.234568E-03 "}));

// Floats just below a power of ten whose eighth digit carries through the
// seven nines, adding a digit in front.
INSTANTIATE_TEST_SUITE_P(Carries, NumberText,
                         ::testing::Values(NumberCase{0.01F, " .01 "},          // 9.99999977...E-03
                                           NumberCase{0.000001F, " .000001 "},  // 9.99999997...E-07
                                           NumberCase{0.00001F, " .00001 "},    // 9.99999974...E-06
                                           NumberCase{1.0E11F, " 1E+11 "},      // 99999997952
                                           NumberCase{1.0E-8F, " 1E-08 "}));    // 9.99999993...E-09

// The largest float starts 3.4028234, so its eighth digit rounds down. The smallest subnormal has
// fewer significant bits than a normal float but must still yield seven digits.
INSTANTIATE_TEST_SUITE_P(
    Extremes, NumberText,
    ::testing::Values(NumberCase{std::numeric_limits<float>::max(), " 3.402823E+38 "},
                      NumberCase{-std::numeric_limits<float>::max(), "-3.402823E+38 "},
                      NumberCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
                      NumberCase{std::numeric_limits<float>::min(), " 1.175494E-38 "},
                      NumberCase{1.0E-10F, " 1E-10 "}, NumberCase{1.0E20F, " 1E+20 "}));

}  // namespace
}  // namespace lumavorn
