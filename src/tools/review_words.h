#pragma once
// The words of the editor's review: upper-case texts cut into words and
// tokens, a light stemmer, the small word lists the checks consult, and the
// lists their warnings quote.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumavorn::banktool::review {

using Forms = std::vector<std::string>;

std::string_view trimRight(std::string_view text, std::string_view blanks = " ");
std::string upperCased(std::string_view text);
bool isWordChar(char c);
bool isDigit(char c);

// Is `word` in `text` with no letter or digit glued to either side of it?
bool holdsWord(std::string_view text, std::string_view word);
// The words between blanks.
std::vector<std::string_view> wordsOf(std::string_view text);
// The runs of letters and digits of an upper-case text: "FOUR-EARED
// QUORIN'S" is FOUR, EARED, QUORIN, S.
std::vector<std::string_view> tokensOf(std::string_view text);

// A light stemmer for English and invented words alike: plural and verb
// endings come off, so KINDLER and KINDLERS, ROAD and ROADS, EARED and EARS
// meet. Short words are left as they are.
std::string stemOf(std::string_view word);

bool isNumberWord(std::string_view word);
// Words that carry no subject of their own in an answer: articles,
// prepositions and the particles of names.
bool isFunctionWord(std::string_view word);
bool isRomanNumeral(std::string_view word);
// Everyday English words (stems): a surname that is one of them (BELL,
// WOOD, KING) or a count found in another text tells nothing unless the
// two texts share their subject too, and sharing one of them is no shared
// subject.
bool isEverydayStem(std::string_view stem);
// A number alone, in digits or in words.
bool isCountForm(std::string_view form);
// Could a player type it? Blanks and control bytes (a field of zero bytes
// read past the end of a short answer file) never make a form.
bool isPlayable(std::string_view form);

// "A", "B" as the warnings quote them; question numbers, the first six
// and how many more.
std::string quotedList(const std::vector<std::string>& items);
std::string numberList(const std::vector<std::size_t>& numbers);

}  // namespace lumavorn::banktool::review
