/*
 * Checks verdictFor, without an author's lines, against tables of question and correct counts. One
 * test covers games at or just above the length that is rated, the other the ratios on and next to
 * the rungs' thresholds.
 */
#include "quiz/verdict.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace lumavorn {
namespace {

// The lines are spelled out here, not taken from the ladder, so a changed wording there makes
// these tests fail.
constexpr std::string_view kTooShort = "You didn't play long enough!";
constexpr std::string_view kBlewIt = "You blew it!";
constexpr std::string_view kBrushUp = "You should brush up on your trivia!";
constexpr std::string_view kMuchBetter = "You can do much better than that!";
constexpr std::string_view kNotBad = "Not bad!";
constexpr std::string_view kPrettyGood = "Pretty good!";
constexpr std::string_view kExcellent = "Excellent!  You are a true Vornite!";

TEST(VerdictFor, ShortGamesAreNotRated) {
    struct Case {
        float questions;
        float correct;
        std::string_view verdict;
    };
    const std::vector<Case>
        cases =
            {
                {1, 0, kTooShort},       {10, 0, kTooShort}, {10, 10, kTooShort},
                {10, 1, kTooShort},      {11, 0, kBlewIt},   {11, 11, kExcellent},
                {10.5f, 10, kExcellent},  // an exhausted bank with a fractional count is over 10
            };
    for (const Case& c : cases) {
        EXPECT_EQ(verdictFor(c.questions, c.correct), c.verdict)
            << c.questions << " questions, " << c.correct << " correct";
    }
}

TEST(VerdictFor, EachRungStartsExactlyAtItsThreshold) {
    struct Case {
        float questions;
        float correct;
        std::string_view verdict;
    };
    // Pairs lie on a threshold or close to it: 25 / 20 is exactly 1.25 and still "Pretty good!",
    // while 124 / 100 is 1.24 and falls to the next rung. 200 / 134 is about 1.49, just short of
    // "Not bad!".
    const std::vector<Case> cases = {
        {11, 1, kBlewIt},        {16, 2, kBlewIt},      {15, 2, kBrushUp},      // 7.5
        {20, 5, kBrushUp},       {31, 8, kMuchBetter},  {20, 10, kMuchBetter},  // 3.875, 2
        {19, 10, kNotBad},       {15, 10, kNotBad},     {30, 20, kNotBad},      // 1.9
        {149, 100, kPrettyGood}, {25, 20, kPrettyGood}, {200, 134, kPrettyGood},
        {124, 100, kExcellent},  {20, 17, kExcellent},  {20, 20, kExcellent},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verdictFor(c.questions, c.correct), c.verdict)
            << c.questions << " questions, " << c.correct << " correct";
    }
}

}  // namespace
}  // namespace lumavorn
