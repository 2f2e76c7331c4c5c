#pragma once
// What a game's result holds, noted while the game plays: the score as the
// end screen showed it and every question the player missed, with what was
// typed and what would have been accepted. All texts are UTF-8, the game's
// bytes turned into the glyphs the screen showed. The quiz's steps fill it
// (quiz/result_text.h); the front ends hand it on.
#include <string>
#include <vector>

namespace lumavorn {

struct MissedQuestion {
    std::vector<std::string> questionRows;  // the rows the question took on the screen
    std::string typed;                      // as typed, before judging upper-cased it
    std::vector<std::string> accepted;      // the answers listed, blank ones left out
    bool operator==(const MissedQuestion&) const = default;
};

struct GameResult {
    bool scored = false;  // the game reached its final score
    std::string title;    // the quiz's banner words and rising word
    std::string date;     // YYYY-MM-DD, the local date of the final score
    std::string scoreLine;
    std::string verdict;
    std::vector<MissedQuestion> missed;
    bool operator==(const GameResult&) const = default;
};

}  // namespace lumavorn
