#pragma once
// What a quiz editor reads a bank for, beyond what the game can judge:
// questions that give away answers, answers shared by two questions, text
// that breaks badly between the screen rows, and answer forms accepted in
// some questions but not in others. All of it is advice (warnings); an
// author marks a pair that is fine as it stands with a review note in the
// source:
//
//     # reviewed: 53 134 gold skin and a gold badge spoil nothing
//
// The note names the question numbers of the warning (one or two, in any
// order) and says why; it silences exactly the warnings about those numbers.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"
#include "tools/bank_lint.h"

namespace lumavorn::banktool {

// An answer form that the texts of more than kCommonPercent per cent of the
// other questions hold, and at least kCommonLeast of them, is the bank's
// common vocabulary (the franchise's and the ship's name, the main cast):
// those texts are not reported one by one. The question that asks for such
// a form is, once, unless it asks for a person.
inline constexpr std::size_t kCommonPercent = 2;
inline constexpr std::size_t kCommonLeast = 3;

// A question whose answers are as its author wants them, though check
// finds fair forms missing from its free slots, is named by a forms note:
//
//     # forms as written: 53
inline constexpr std::string_view kFormsNoteTag = "forms as written:";
// The kind of that warning, as reports count it.
inline constexpr std::string_view kMissingFormKind = "a fair form missing from a free answer slot";

struct ReviewNote {
    int line = 0;
    std::vector<std::size_t> questions;  // one or two, sorted; one for a forms note
    std::string reason;                  // may be empty in a forms note
    bool forms = false;                  // a forms note
};

struct ReviewNotes {
    std::vector<ReviewNote> notes;
    std::vector<Finding> problems;  // malformed notes, as warnings
};

// The "# reviewed:" and "# forms as written:" comments of a question source.
ReviewNotes readReviewNotes(std::string_view sourceText);

// The editor's warnings on a bank, less those the notes explain; a note
// that explains no warning is reported too, so stale notes do not pile up.
// Each is handed to `sink` as it is found, in question order; the memory
// used follows the bank, not the number of warnings.
// `sheetRows` holds each question's spreadsheet row where import recorded it
// (0: not known), for the warnings to name beside the numbers.
void reviewRecords(const std::vector<QuestionRecord>& records, const ReviewNotes& notes,
                   const FindingSink& sink, const std::vector<int>& sheetRows = {});
// The same, gathered (small banks, tests).
std::vector<Finding> reviewRecords(const std::vector<QuestionRecord>& records,
                                   const ReviewNotes& notes);

}  // namespace lumavorn::banktool
