#pragma once
// A quiz of one's own: the texts an author may give a bank in the file
// quiz.txt beside its three question files. Each text left out is the game's
// own, so a bank without the file (the shipped one) plays exactly as ever.
//
// The file is UTF-8 text of "key: value" lines; '#' starts a comment line,
// blank lines are passed over, and a line that starts with a blank goes on
// with the value of the line before it. Each "credits:", "notes:" and
// "instructions:" line starts a paragraph of its screen. Every character must
// be one the game shows (code page 437); lumavorn-bank check names the others.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumavorn {

inline constexpr std::string_view kAuthorTextsFile = "quiz.txt";

// The longest text each place on the screen holds (bytes of code page 437).
inline constexpr std::size_t kLongestTitleWord = 30;   // names, banner words, the rising word
inline constexpr std::size_t kLongestTitleLine = 60;   // the version line
inline constexpr std::size_t kLongestLine = 79;        // headings, signature, verdicts
inline constexpr std::size_t kCreditsWidth = 68;       // a line of the credits' prose
inline constexpr std::size_t kCreditsLines = 7;        // rows 3 to 9
inline constexpr std::size_t kNotesLines = 19;         // rows 1 to 19, the question on row 20
inline constexpr std::size_t kInstructionsLines = 21;  // rows 3 to 23
inline constexpr std::size_t kVerdicts = 7;            // six rungs of the ladder, and "too short"
inline constexpr int kMostQuestions = 16'383;
// Far more than any texts the screens hold: a larger file is no texts file.
inline constexpr std::size_t kLargestTexts = 1 << 20;

struct AuthorTexts {
    std::optional<std::string> firstName;
    std::optional<std::string> surname;
    std::optional<std::array<std::string, 2>> banner;
    std::optional<std::string> risingWord;
    std::optional<std::string> version;
    std::optional<std::string> creditsHeading;
    std::optional<std::vector<std::string>> credits;  // laid out in lines
    std::optional<std::string> signature;
    // The appeal's place: the author's notes, laid out in lines; an empty
    // list ("notes: none") leaves the screen out.
    std::optional<std::vector<std::string>> notes;
    std::optional<std::string> instructionsHeading;
    std::optional<std::vector<std::string>> instructions;  // laid out in lines
    // verdict 1 (the lowest rung) to verdict 6 (the highest), then "too short".
    std::array<std::optional<std::string>, kVerdicts> verdicts;
    std::optional<int> count;  // questions a game asks at most
};

struct AuthorTextsError {
    int line = 0;  // of the file; 0 for the file as a whole
    std::string message;
};

struct ParsedAuthorTexts {
    AuthorTexts texts;
    std::optional<AuthorTextsError> error;
};

// The file's texts in code page 437, laid out for their screens, or the first
// fault: an unknown key, a key given twice, a text that does not fit its
// place, a character the game cannot show, a count that is no number.
ParsedAuthorTexts parseAuthorTexts(std::string_view utf8);

// Paragraphs flowed into lines of at most `width` bytes, each paragraph's
// first line indented by two blanks, as the game's own prose is. Nothing
// when a word is longer than a line.
std::optional<std::vector<std::string>> layOutParagraphs(const std::vector<std::string>& paragraphs,
                                                         std::size_t width);

// The column where a text of `length` starts so that it stands centred as
// the title's own texts do (a text of 6 in columns 37 to 42).
int centredColumn(std::size_t length);

}  // namespace lumavorn
