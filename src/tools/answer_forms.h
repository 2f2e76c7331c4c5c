#pragma once
// The forms of an answer that a player would fairly type, which the game
// accepts only when a field of the question holds them: the game upper-cases
// a-z and compares bytes, nothing more. For each answer: its accented
// letters as the PC's upper-case letters and without accents; a hyphen as a
// blank and left out; a number in digits and in words (and its digits
// without grouping commas); with and without the unit a "How many ..."
// question asks for; common spelling pairs (METRES and METERS); without a
// leading THE, A or AN. Every form is in game bytes and fits a field.
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"

namespace lumavorn::banktool {

enum class FormKind { Accent, Number, Unit, Spelling, Hyphen, Article };

struct AnswerForm {
    std::string text;  // game bytes, as a field holds it
    FormKind kind;
    std::string why;  // "without its accents", "in words" ...
};

// The fair forms of one answer (game bytes, without its trailing blanks) of
// a question (its text in game bytes), most wanted first; none repeats the
// answer itself.
std::vector<AnswerForm> fairForms(std::string_view answer, std::string_view question);

// Only the accent forms of an answer (the PC's other capitals or small
// letters, and no accents), as fairForms gives them.
std::vector<AnswerForm> accentForms(std::string_view answer);

// The forms of a whole question that it does not accept yet, each once, in
// the order of its answers and their forms.
struct MissingForm {
    int answer = 0;  // the slot (1-4) whose answer it is a form of
    AnswerForm form;
    bool fits = false;  // a free slot is left for it (earlier forms take the first ones)
};
std::vector<MissingForm> missingForms(const QuestionRecord& record);

}  // namespace lumavorn::banktool
