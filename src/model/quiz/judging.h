#pragma once
// Whether the typed answer matches one of the four acceptable answers. The
// tolerance is small on purpose: the typed letters a-z are upper-cased, the
// typed answer may stop where a stored answer is followed by two blanks, and
// blanks typed after the answer are forgiven. Nothing else is.
#include <cstddef>
#include <string>
#include <string_view>

#include "bank/question_bank.h"
#include "state/game_state.h"

namespace lumavorn {

enum class JudgeOutcome {
    Rejected,  // empty, or starting with a blank: wrong without comparing
    Correct,
    Wrong,
};

// The field as it is compared with a typed answer of `typedLength` bytes:
// its first typedLength bytes when the two bytes after them are blanks,
// otherwise the whole field.
std::string comparisonString(std::string_view field, std::size_t typedLength);

// Judges state.typedAnswer against the record's answers. Unless rejected, it
// sets state.trimmedAnswers to the four comparison strings and upper-cases
// a-z in state.typedAnswer. A rejected answer leaves both as they were.
// Counting a correct answer, the verdict line and the sound cue belong to
// the caller.
JudgeOutcome judgeAnswer(GameState& state, const QuestionRecord& record);

}  // namespace lumavorn
