#pragma once
// A game's result as the quiz notes it and as plain text: the name line
// (only when a name is given), the quiz's title, the date, the score and the
// verdict as the end screen showed them, then every missed question with the
// answer typed and the answers accepted. docs/results.md has the format.
#include <optional>
#include <string>
#include <string_view>

#include "bank/author_texts.h"
#include "bank/question_bank.h"
#include "flow/game_result.h"
#include "state/time_of_day.h"

namespace lumavorn {

// The longest name a result carries, in characters.
inline constexpr std::size_t kLongestName = 60;

// Game bytes as the glyphs the screen shows them with (UTF-8), blanks and
// empty cells at either end left out.
std::string shownText(std::string_view bytes);

// The quiz's title as its title screen spells it: the banner's two words and
// the rising word, the author's where the bank gives them.
std::string quizTitle(const AuthorTexts& texts);

// YYYY-MM-DD.
std::string dateText(const CalendarDate& date);

// A name fit for a result: UTF-8 kept, control characters and bytes that are
// not UTF-8 left out, blanks at the ends trimmed, at most kLongestName.
std::string cleanName(std::string_view utf8);

// A judged answer: a miss is noted with what was typed (before judging
// upper-cased it) and the answers the game listed.
void noteAnswer(GameResult& result, const QuestionRecord& record, std::string_view typed,
                bool correct);

// The final score as shown, with the quiz's title and the date.
void noteFinalScore(GameResult& result, std::string_view scoreLine, std::string_view verdict,
                    const AuthorTexts& texts, const std::optional<CalendarDate>& date);

// The result as plain text; the name line only when the (cleaned) name is not
// empty.
std::string resultText(const GameResult& result, std::string_view name);

}  // namespace lumavorn
