/*
 * Judges by whole-string equality, in a fixed order: the guard comes first so that a rejected
 * answer changes nothing, then the stored fields are cut to the typed length, and the typed text
 * is upper-cased last.
 */
#include "quiz/judging.h"

#include <algorithm>

namespace lumavorn {
namespace {

bool isRejected(std::string_view typed) {
    return typed.empty() || typed.front() == ' ';
}

void upperCaseLetters(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    }
}

}  // namespace

// With "RED  SEA", length 3 finds two blanks and gives "RED"; length 4 finds a blank and S and
// keeps the field. The size test runs first, keeping both indexes inside the view.
std::string comparisonString(std::string_view field, std::size_t typedLength) {
    // Positions typedLength+1 and typedLength+2, counted from 1, must both exist.
    const bool shortForm = typedLength + 2 <= field.size() && field[typedLength] == ' ' &&
                           field[typedLength + 1] == ' ';
    return std::string(shortForm ? field.substr(0, typedLength) : field);
}

JudgeOutcome judgeAnswer(GameState& state, const QuestionRecord& record) {
    if (isRejected(state.typedAnswer)) return JudgeOutcome::Rejected;
    const std::size_t length = state.typedAnswer.size();
    for (std::size_t k = 0; k < record.answers.size(); ++k) {
        state.trimmedAnswers[k] = comparisonString(record.answers[k], length);
    }
    upperCaseLetters(state.typedAnswer);
    const bool matched = std::any_of(state.trimmedAnswers.begin(), state.trimmedAnswers.end(),
                                     [&](const std::string& t) { return t == state.typedAnswer; });
    return matched ? JudgeOutcome::Correct : JudgeOutcome::Wrong;
}

}  // namespace lumavorn
