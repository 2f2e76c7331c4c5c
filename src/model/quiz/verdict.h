#pragma once
// The one-line verdict of the end screen, chosen by questions / correct.
#include <array>
#include <string_view>

namespace lumavorn {

struct VerdictRung {
    float threshold;  // the rung applies when questions / correct reaches this
    std::string_view line;
};

// Tried from the top; the first rung the ratio reaches gives the verdict.
inline constexpr std::array<VerdictRung, 6> VerdictLadder = {{
    {8.0f, "You blew it!"},
    {4.0f, "You should brush up on your trivia!"},
    {2.0f, "You can do much better than that!"},
    {1.5f, "Not bad!"},
    {1.25f, "Pretty good!"},
    {1.0f, "Excellent!  You are a true Vornite!"},
}};

// A game of this many questions or fewer is not rated at all.
inline constexpr float kLongestUnratedGame = 10;
inline constexpr std::string_view kTooShortVerdict = "You didn't play long enough!";

std::string_view verdictFor(float questions, float correct);

}  // namespace lumavorn
