#pragma once
// Everything a game remembers, owned by the game flow for the whole run.
// Counts, colours and flags are single-precision floats holding whole numbers,
// as the game has always kept them.
#include <array>
#include <string>
#include <vector>

namespace lumavorn {

struct GameState {
    float foreground = 0;
    float background = 0;
    std::string soundKey;
    float soundOn = 0;
    float recordCount = 0;
    std::vector<float> askedFlags;  // indices 0..R; -1 not asked, 1 asked, 0 unused
    std::string correctJingle;
    std::string instructionsKey;
    float questionNumber = 0;
    float correctCount = 0;
    float currentRecord = 0;
    std::string typedAnswer;
    std::array<std::string, 4> trimmedAnswers;
    std::string continueReply;
};

}  // namespace lumavorn
