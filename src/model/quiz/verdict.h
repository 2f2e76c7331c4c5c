#pragma once
// The one-line verdict of the end screen, chosen by questions / correct.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "bank/author_texts.h"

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

// The same with an author's lines in place of the game's: `lines[0]` for the
// lowest rung (the ladder's first) to `lines[5]` for the highest, `lines[6]`
// for a game too short; an absent line is the game's own.
std::string_view verdictFor(float questions, float correct,
                            const std::array<std::optional<std::string>, kVerdicts>& lines);

}  // namespace lumavorn
