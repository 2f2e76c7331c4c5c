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

}  // namespace lumavorn
