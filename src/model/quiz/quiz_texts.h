#pragma once
// The words of the question screen, the judging and the end screen.
#include <string_view>

namespace lumavorn::texts {
inline constexpr std::string_view QuestionLabel = "Question:";
inline constexpr std::string_view CorrectLabel =
    "                                        Correct:";  // 40 blanks first
inline constexpr std::string_view EnterTheAnswer = "Enter the answer for this question.";
inline constexpr std::string_view AnswerPrompt = ">> ";
inline constexpr std::string_view AcceptableAnswers = "Acceptable answers:";
inline constexpr std::string_view ContinuePrompt = "Press enter to continue, or enter 'end' to end";
inline constexpr std::string_view EndLower = "end";
inline constexpr std::string_view EndUpper = "END";
inline constexpr std::string_view CorrectVerdict = "Correct!!";
inline constexpr std::string_view WrongVerdict = "Wrong!!";
inline constexpr std::string_view AllExhausted = "All questions have been exhausted.";
inline constexpr std::string_view RightOutOf = " right out of ";
inline constexpr std::string_view PressEnterToEnd = "Press Enter to end";
}  // namespace lumavorn::texts
