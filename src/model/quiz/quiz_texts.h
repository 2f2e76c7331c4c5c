#pragma once
// The words of the question screen, the judging, the end screen and the
// result.
#include <array>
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

// The title screen's own words, which name the quiz in a result when the bank
// gives none of its own.
inline constexpr std::array<std::string_view, 2> TitleBanner = {"LUMA", "VORN"};
inline constexpr std::string_view TitleRisingWord = "Trivia";

// The labels of a result's plain text.
inline constexpr std::string_view ResultName = "Name:";
inline constexpr std::string_view ResultQuiz = "Quiz:";
inline constexpr std::string_view ResultDate = "Date:";
inline constexpr std::string_view ResultScore = "Score:";
inline constexpr std::string_view ResultVerdict = "Verdict:";
inline constexpr std::string_view ResultMissed = "Missed questions:";
inline constexpr std::string_view ResultNoneMissed = "none";
inline constexpr std::string_view ResultYourAnswer = "Your answer:";
inline constexpr std::string_view ResultAccepted = "Accepted answers:";
inline constexpr std::string_view ResultCodeLabel = "Code:";

// Why a result's code is refused.
inline constexpr std::string_view CodeNotACode = "This is not a result code.";
inline constexpr std::string_view CodeDamaged = "This code was changed or is cut short.";
inline constexpr std::string_view CodeOtherQuiz = "This code is for another quiz: ";
}  // namespace lumavorn::texts
