/*
 * Judges from wording alone whether a table's first row holds column names. A cell is cut into
 * lower-cased words, and those words decide whether it is a short label and whether it names a
 * question or an answer column. isHeader wants known words in the first two cells and labels in
 * the rest, while looksLikeHeader settles for labels, so it can be true where isHeader is false.
 * Nothing is kept between calls.
 */
#include "tools/header_row.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tools/import_text.h"

namespace lumavorn::banktool {
namespace {

// The words of a column name, lower-cased: letters and digits; "Answer1"
// and "A2" give their number as a word of its own.
std::vector<std::string> wordsOf(std::string_view cell) {
    std::vector<std::string> words;
    std::string word;
    // Ends the current word. The clear() matters after the move, which leaves the string in an
    // unspecified state; doing nothing on an empty word keeps runs of punctuation from adding
    // empty words.
    const auto flush = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    for (const char c : lowered(cell)) {
        const bool digit = c >= '0' && c <= '9';
        // Bytes of UTF-8 letters (é, ø ...) belong to their word.
        const bool letter = (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
        if (digit || letter) {
            const bool wasDigit = !word.empty() && word.back() >= '0' && word.back() <= '9';
            // A change between letters and digits ends the word without a separator: "A2" gives
            // "a" and "2", so the caller can test the first word for "a" alone.
            if (!word.empty() && digit != wasDigit) flush();
            word += c;
        } else {
            flush();
        }
    }
    // The last word has no separator after it to end it.
    flush();
    return words;
}

// A short label, not a question: a few words and no question mark.
bool isLabel(std::string_view cell, const std::vector<std::string>& words) {
    // Numbers count as words, so "Answer 1 or 2" has four and just passes. A blank or
    // punctuation-only cell has no words and is no label, which is why callers that allow blanks
    // test isBlank first.
    return !words.empty() && words.size() <= 4 && cell.find('?') == std::string_view::npos;
}

bool hasWord(const std::vector<std::string>& words, std::initializer_list<std::string_view> any) {
    // Whole words are compared, so "questionnaire" does not count as "question".
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
        return std::find(any.begin(), any.end(), w) != any.end();
    });
}

// The names of the two columns in the languages teachers' sheets come in:
// English, German, French, Spanish, Italian, Portuguese, Dutch, the
// Scandinavian languages, Finnish, Polish, Czech and Turkish.
const std::initializer_list<std::string_view> kQuestionWords = {
    "question",      "questions",
    "frage",         "fragen",
    "pregunta",      "preguntas",
    "domanda",       "domande",
    "pergunta",      "perguntas",
    "vraag",         "vragen",
    "fr\xc3\xa5ga",  "sp\xc3\xb8rgsm\xc3\xa5l",
    "kysymys",       "pytanie",
    "ot\xc3\xa1zka", "soru"};
// Entries must be single lower-case words, as wordsOf yields them. A hex escape takes in every hex
// digit that follows, so a letter from a to f right after one would need the literal split.
const std::initializer_list<std::string_view> kAnswerWords = {"answer",
                                                              "answers",
                                                              "antwort",
                                                              "antworten",
                                                              "r\xc3\xa9ponse",
                                                              "r\xc3\xa9ponses",
                                                              "reponse",
                                                              "respuesta",
                                                              "respuestas",
                                                              "risposta",
                                                              "risposte",
                                                              "resposta",
                                                              "respostas",
                                                              "antwoord",
                                                              "antwoorden",
                                                              "svar",
                                                              "vastaus",
                                                              "odpowied\xc5\xba",
                                                              "odpov\xc4\x9b\xc4\x8f",
                                                              "cevap"};

bool namesQuestionColumn(std::string_view cell) {
    const std::vector<std::string> words = wordsOf(cell);
    // isLabel is false for an empty list, so words[0] is read only when there is a first word. "Q"
    // and "Q1" both pass by it.
    return isLabel(cell, words) && (hasWord(words, kQuestionWords) || words[0] == "q");
}

bool namesAnswerColumn(std::string_view cell) {
    const std::vector<std::string> words = wordsOf(cell);
    // A blank second cell does not stop the row from being a header; the first cell then carries
    // the decision.
    return isBlank(cell) ||
           (isLabel(cell, words) && (hasWord(words, kAnswerWords) || words[0] == "a"));
}

}  // namespace

bool isHeader(const TableRow& row) {
    // The row must have at least one cell, as the first is read unchecked.
    if (!namesQuestionColumn(row.cells[0])) return false;
    if (row.cells.size() > 1 && !namesAnswerColumn(row.cells[1])) return false;
    // From the third cell on, no known word is needed: "Also accepted" passes as a two-word label,
    // while "Why?" makes the whole row data.
    return std::all_of(row.cells.begin() + 1, row.cells.end(), [](const std::string& cell) {
        return isBlank(cell) || isLabel(cell, wordsOf(cell));
    });
}

bool looksLikeHeader(const TableRow& row) {
    // A single short cell is too little to go on, so at least two are required.
    return row.cells.size() >= 2 &&
           std::all_of(row.cells.begin(), row.cells.end(), [](const std::string& cell) {
               return isBlank(cell) || isLabel(cell, wordsOf(cell));
           });
}

}  // namespace lumavorn::banktool
