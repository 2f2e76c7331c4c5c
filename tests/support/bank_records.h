#pragma once
// Records written out field by field, for the tool's tests.
#include <array>
#include <string_view>

#include "bank/question_bank.h"
#include "tools/bank_source.h"

namespace lumavorn::banktool {

inline QuestionRecord record(std::string_view question, std::array<std::string_view, 4> answers) {
    QuestionRecord r;
    r.questionText = padded(question, kRecordBytes);
    for (std::size_t k = 0; k < answers.size(); ++k)
        r.answers[k] = padded(answers[k], kAnswerBytes);
    return r;
}

}  // namespace lumavorn::banktool
