#pragma once
// One question as the editor's checks see it, the warnings they give, and
// what they know of questions about people.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"
#include "tools/bank_lint.h"
#include "tools/review_words.h"

namespace lumavorn::banktool::review {

// One question as the editor reads it: the text as one upper-case line and
// every typed form its answers accept.
struct Entry {
    std::size_t number = 0;
    std::string text;
    std::string mainAnswer;  // the first answer that is not blank
    Forms forms;
    std::vector<std::string_view> tokens;  // of `text`

    bool accepts(std::string_view form) const {
        return std::find(forms.begin(), forms.end(), form) != forms.end();
    }
    bool isNumeric() const { return !mainAnswer.empty() && isDigit(mainAnswer.front()); }
};

Entry entryOf(std::size_t number, const QuestionRecord& record);

// Does a form that `holders` other texts hold belong to the bank's common
// vocabulary (kCommonPercent, kCommonLeast)?
bool isCommonCount(std::size_t holders, std::size_t questions);

struct Warning {
    std::vector<std::size_t> questions;  // sorted; what a review note names
    Finding finding;
    bool aboutForms = false;  // kept by a forms note, not a review note
};

using WarningSink = std::function<void(Warning)>;

bool asksForAPerson(const Entry& entry);
// The surname with its particles: LEONARDO DA VINCI is DA VINCI, VINCENT
// VAN GOGH is VAN GOGH.
std::string surnameOf(std::string_view name);
// Accepted by the surname with or without its particles.
bool acceptsSurname(const Entry& entry);
std::string firstNameOf(std::string_view name);
// Questions about a person: asked with "who", or answered by a name whose
// surname is accepted alone.
std::vector<const Entry*> personQuestions(const std::vector<Entry>& entries);

}  // namespace lumavorn::banktool::review
