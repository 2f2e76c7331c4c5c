/*
 * Turns a game's raw screen bytes into UTF-8 text and writes the finished report. noteAnswer adds
 * a miss to the GameResult for each wrong answer, and noteFinalScore fills in the title, date,
 * score line and verdict. Both convert the game's bytes at that point, so resultText only joins
 * strings that are already UTF-8. The player's name takes another path: it arrives as UTF-8 and is
 * cleaned when the text is written.
 */
#include "quiz/result_text.h"

#include <cstdio>

#include "console/cp437.h"
#include "console/screen.h"
#include "console/utf8.h"
#include "quiz/quiz_texts.h"

namespace lumavorn {
namespace {

bool isBlank(char byte) {
    return byte == ' ' || byte == '\0';  // byte 0 shows as an empty cell
}

std::string_view trimmed(std::string_view bytes) {
    while (!bytes.empty() && isBlank(bytes.front())) bytes.remove_prefix(1);
    while (!bytes.empty() && isBlank(bytes.back())) bytes.remove_suffix(1);
    return bytes;
}

// Blanks are kept here; callers that want them gone trim first. The cast keeps bytes from 0x80 up
// from turning negative where char is signed.
std::string glyphs(std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) text += cp437::utf8(static_cast<std::uint8_t>(byte));
    return text;
}

constexpr std::size_t kRowBytes = kColumns;

// A question written from column 1 runs on to the next row after column 80.
std::vector<std::string> screenRows(std::string_view question) {
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < question.size(); at += kRowBytes) {
        // Rows are cut by position, not at words, so a word can break across column 80. Each row
        // is trimmed by itself, and the blank filling after a question yields empty rows, which
        // are dropped.
        std::string row = shownText(question.substr(at, kRowBytes));
        if (!row.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

void appendMissed(std::string& text, std::size_t number, const MissedQuestion& missed) {
    std::string label = std::to_string(number) + ". ";
    for (const std::string& row : missed.questionRows) {
        text += label + row + "\n";
        // Only the first row carries the number; blanks of the same width line up the rows below
        // it.
        label.assign(label.size(), ' ');
    }
    // Two more than the digits, for the dot and the blank: miss 12 is indented by 4.
    const std::string indent(std::to_string(number).size() + 2, ' ');
    text += indent + std::string(texts::ResultYourAnswer);
    text += missed.typed.empty() ? "\n" : " " + missed.typed + "\n";
    text += indent + std::string(texts::ResultAccepted) + "\n";
    for (const std::string& answer : missed.accepted) text += indent + "  " + answer + "\n";
}

}  // namespace

std::string shownText(std::string_view bytes) {
    return glyphs(trimmed(bytes));
}

std::string quizTitle(const AuthorTexts& texts) {
    const auto& banner = texts.banner;
    return shownText(banner ? (*banner)[0] : texts::TitleBanner[0]) + " " +
           shownText(banner ? (*banner)[1] : texts::TitleBanner[1]) + " " +
           shownText(texts.risingWord.value_or(std::string(texts::TitleRisingWord)));
}

std::string dateText(const CalendarDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string cleanName(std::string_view utf8) {
    std::string name;
    std::size_t characters = 0;
    // The limit counts characters, not bytes: "Zoë" is 3 characters in 4 bytes.
    while (!utf8.empty() && characters < kLongestName) {
        const utf8::Decoded next = utf8::decode(utf8);
        // A character cut off at the end of the input ends the name: "ab\xc3" gives "ab".
        if (next.kind == utf8::Decoded::Kind::Incomplete) break;
        if (next.kind == utf8::Decoded::Kind::Character && !isControl(next.codePoint)) {
            // Leading blanks are skipped before they are counted, so they use up none of the
            // limit.
            if (!(name.empty() && next.codePoint == ' ')) {
                utf8::append(name, next.codePoint);
                ++characters;
            }
        }
        // Bytes that were left out must be stepped over too, or the loop would not advance.
        utf8.remove_prefix(next.length);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

void noteAnswer(GameResult& result, const QuestionRecord& record, std::string_view typed,
                bool correct) {
    if (correct) return;
    MissedQuestion missed{screenRows(record.questionText), glyphs(typed), {}};
    // Unused answer fields are blank and would otherwise show as empty lines in the list.
    for (const std::string& answer : record.answers) {
        std::string shown = shownText(answer);
        if (!shown.empty()) missed.accepted.push_back(std::move(shown));
    }
    result.missed.push_back(std::move(missed));
}

void noteFinalScore(GameResult& result, std::string_view scoreLine, std::string_view verdict,
                    const AuthorTexts& texts, const std::optional<CalendarDate>& date) {
    result.scored = true;
    result.title = quizTitle(texts);
    // An empty date makes resultText leave out the date line.
    result.date = date ? dateText(*date) : "";
    result.scoreLine = shownText(scoreLine);
    result.verdict = shownText(verdict);
}

std::string resultText(const GameResult& result, std::string_view name) {
    std::string text;
    const std::string cleaned = cleanName(name);
    if (!cleaned.empty()) text += std::string(texts::ResultName) + " " + cleaned + "\n";
    text += std::string(texts::ResultQuiz) + " " + result.title + "\n";
    if (!result.date.empty()) text += std::string(texts::ResultDate) + " " + result.date + "\n";
    text += std::string(texts::ResultScore) + " " + result.scoreLine + "\n";
    text += std::string(texts::ResultVerdict) + " " + result.verdict + "\n\n";
    text += std::string(texts::ResultMissed) + " ";
    text += result.missed.empty() ? std::string(texts::ResultNoneMissed) + "\n"
                                  : std::to_string(result.missed.size()) + "\n";
    for (std::size_t i = 0; i < result.missed.size(); ++i) {
        text += "\n";
        appendMissed(text, i + 1, result.missed[i]);
    }
    return text;
}

}  // namespace lumavorn
