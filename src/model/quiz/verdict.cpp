#include "quiz/verdict.h"

namespace lumavorn {

std::string_view verdictFor(float questions, float correct) {
    if (questions <= kLongestUnratedGame) return kTooShortVerdict;
    // No correct answer: the ratio is unbounded, the top rung.
    if (correct == 0) return VerdictLadder.front().line;
    // questions >= threshold x correct is the ratio test without a division,
    // exact for any whole counts a float holds.
    for (const VerdictRung& rung : VerdictLadder) {
        if (static_cast<double>(questions) >= static_cast<double>(rung.threshold) * correct) {
            return rung.line;
        }
    }
    // correct never exceeds questions, so the last rung always applies.
    return VerdictLadder.back().line;
}

std::string_view verdictFor(float questions, float correct,
                            const std::array<std::optional<std::string>, kVerdicts>& lines) {
    const std::string_view own = verdictFor(questions, correct);
    if (own == kTooShortVerdict) return lines[6] ? std::string_view(*lines[6]) : own;
    for (std::size_t rung = 0; rung < VerdictLadder.size(); ++rung) {
        if (VerdictLadder[rung].line == own && lines[rung]) return *lines[rung];
    }
    return own;
}

}  // namespace lumavorn
