#pragma once
// Questions a table asks twice. An exact repeat is the same text once letter
// case, blanks and punctuation are set aside; a near repeat differs in one
// place only, in a way that rarely makes a new question:
// - one word added or left out, when the shorter text still has
//   kFewestWordsBesideAnAddedWord words ("Who wrote the play Hamlet" is not
//   near "Who wrote Hamlet", but "How many moons does Mars have" is near
//   "How many moons does Mars have now");
// - one word spelled a little differently: one letter added, left out or
//   changed, in a word of kShortestRespelledWord letters or more with no
//   digit, not a Roman numeral (COLOUR and COLOR, MOON and MOONS; not FRANCE
//   and SPAIN, 1914 and 1918, I and II);
// - two words written as one (CINDER GLASS and CINDERGLASS).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumavorn::banktool {

inline constexpr std::size_t kFewestWordsBesideAnAddedWord = 4;
inline constexpr std::size_t kShortestRespelledWord = 5;

// The words of a question text (game bytes) with case, blanks and
// punctuation set aside: "Who's there?" is WHO S THERE.
std::vector<std::string> foldedWords(std::string_view text);

// Do two folded texts differ in one place only, as above? Equal texts do not.
bool nearlyTheSame(const std::vector<std::string>& a, const std::vector<std::string>& b);

struct RepeatedQuestion {
    std::size_t index = 0;    // the later question
    std::size_t earlier = 0;  // the first question it repeats or is near
    bool exact = false;
};

// The repeats among `texts`, in the order of the later question: each exact
// repeat names the first text it repeats, and each text that is no exact
// repeat but near an earlier one (that is none either) names the first of
// those.
std::vector<RepeatedQuestion> findRepeatedQuestions(const std::vector<std::string>& texts);

}  // namespace lumavorn::banktool
