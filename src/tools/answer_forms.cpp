/*
 * Works out other ways a player might type an answer and picks out those a question does not
 * accept yet. An answer is split into words, the add... helpers append candidate forms to one
 * vector, and distinctForms then drops repeats, the answer itself and texts too long for a field.
 * The order in which the helpers run is therefore the order of preference in the result.
 * missingForms runs this over the filled answer slots of a record and puts the forms to the game's
 * own judge, so what counts as accepted is not decided here. The helpers expect capitals, as their
 * word tables are in capitals.
 */
#include "tools/answer_forms.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "quiz/judging.h"
#include "state/game_state.h"

namespace lumavorn::banktool {
namespace {

// Room in a 64-byte field for an answer that two blanks must follow.
constexpr std::size_t kLongestForm = kAnswerBytes - 2;

// Code page 437's accented letters: the upper-case twin it has (0 where it
// has none) and the plain letters a player types without the accent.
struct AccentedLetter {
    // Unsigned, because the bytes from 0x80 up would be negative where plain char is signed.
    unsigned char letter;
    // Twins point at each other: 0x82 names 0x90 and 0x90 names 0x82. Keep both entries in step,
    // or turning a letter one way could not be undone the other way.
    unsigned char twin;
    std::string_view plain;
};
// The letters 0x91 and 0x92 have two plain letters, so a plain form can be longer than its answer.
constexpr std::array<AccentedLetter, 33> kAccented = {{
    {0x80, 0x87, "C"}, {0x81, 0x9A, "U"}, {0x82, 0x90, "E"},  {0x83, 0, "A"},     {0x84, 0x8E, "A"},
    {0x85, 0, "A"},    {0x86, 0x8F, "A"}, {0x87, 0x80, "C"},  {0x88, 0, "E"},     {0x89, 0, "E"},
    {0x8A, 0, "E"},    {0x8B, 0, "I"},    {0x8C, 0, "I"},     {0x8D, 0, "I"},     {0x8E, 0x84, "A"},
    {0x8F, 0x86, "A"}, {0x90, 0x82, "E"}, {0x91, 0x92, "AE"}, {0x92, 0x91, "AE"}, {0x93, 0, "O"},
    {0x94, 0x99, "O"}, {0x95, 0, "O"},    {0x96, 0, "U"},     {0x97, 0, "U"},     {0x98, 0, "Y"},
    {0x99, 0x94, "O"}, {0x9A, 0x81, "U"}, {0xA0, 0, "A"},     {0xA1, 0, "I"},     {0xA2, 0, "O"},
    {0xA3, 0, "U"},    {0xA4, 0xA5, "N"}, {0xA5, 0xA4, "N"},
}};
// Which of the pair is the upper-case letter.
constexpr std::array<unsigned char, 8> kUpperAccented = {0x80, 0x8E, 0x8F, 0x90,
                                                         0x92, 0x99, 0x9A, 0xA5};

// Gives a pointer into the constant table, valid for the whole run, or nullptr for a byte that is
// not an accented letter. Without the cast, 0x82 would compare as -126 where char is signed and
// match no entry.
const AccentedLetter* accented(char c) {
    const auto byte = static_cast<unsigned char>(c);
    const auto found = std::find_if(kAccented.begin(), kAccented.end(),
                                    [byte](const AccentedLetter& a) { return a.letter == byte; });
    return found == kAccented.end() ? nullptr : &*found;
}

// Knows the accented capitals alone: a plain 'A' gives false. turned asks it about letters from
// kAccented, so that does not matter there.
bool isUpper(unsigned char letter) {
    return std::find(kUpperAccented.begin(), kUpperAccented.end(), letter) != kUpperAccented.end();
}

// The answer with its accented letters turned: to their upper-case twins,
// to their lower-case twins, or to plain letters.
enum class Turn { ToUpper, ToLower, ToPlain };
// Bytes that are not accented letters pass through unchanged. With ToUpper, "CAF\x82" becomes
// "CAF\x90", while ToLower leaves it as it was.
std::string turned(std::string_view answer, Turn turn) {
    std::string text;
    for (char c : answer) {
        const AccentedLetter* a = accented(c);
        if (a == nullptr) {
            text += c;
        } else if (turn == Turn::ToPlain) {
            text += a->plain;
        } else if (a->twin != 0 && isUpper(a->letter) == (turn == Turn::ToLower)) {
            // Reached when the letter is of the other case than the one wanted: ToLower swaps
            // capitals, ToUpper swaps small letters. A letter without a twin, such as 0xA0, stays
            // as it is in both turns.
            text += static_cast<char>(a->twin);
        } else {
            text += c;
        }
    }
    return text;
}

// Splits at blanks; a run of blanks gives no empty words, which joined and numberIn rely on.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        // The last word has no blank after it, so find gives npos and min brings that back to the
        // end of the text; at then passes the end and the loop stops.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Joins words [from, to) with single blanks. A to past the end is cut to the number of words, so
// the default takes the rest, and an empty range gives an empty text.
std::string joined(const std::vector<std::string>& words, std::size_t from = 0,
                   std::size_t to = std::string::npos) {
    std::string text;
    for (std::size_t k = from; k < std::min(to, words.size()); ++k) {
        text += (text.empty() ? "" : " ") + words[k];
    }
    return text;
}

// ---- numbers ----

constexpr std::array<std::string_view, 20> kSmall = {
    "ZERO",     "ONE",     "TWO",     "THREE",     "FOUR",     "FIVE",    "SIX",
    "SEVEN",    "EIGHT",   "NINE",    "TEN",       "ELEVEN",   "TWELVE",  "THIRTEEN",
    "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
// The two empty entries let n / 10 index the table directly; partOfNumber has to step over them.
constexpr std::array<std::string_view, 10> kTens = {
    "", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
// Numbers a player writes out in words.
constexpr int kLargestInWords = 100;

// Takes n from 0 to 100; other values would index outside the tables. 71 with '-' gives
// "SEVENTY-ONE", while 40 has no unit digit and gives "FORTY" whatever the joiner.
std::string inWords(int n, char joiner) {
    if (n == kLargestInWords) return "ONE HUNDRED";
    if (n < 20) return std::string(kSmall[static_cast<std::size_t>(n)]);
    std::string words(kTens[static_cast<std::size_t>(n / 10)]);
    if (n % 10 != 0) words += joiner + std::string(kSmall[static_cast<std::size_t>(n % 10)]);
    return words;
}

// The number a word (or two words, "TWENTY ONE") spells, 0..100: looked up
// in a table made once, since check asks it of every word of every answer.
std::optional<int> spelled(std::string_view text) {
    // std::less<> lets find take the string_view without building a string. "A HUNDRED" is put in
    // by hand because inWords writes 100 as "ONE HUNDRED".
    static const std::map<std::string, int, std::less<>> kSpelled = [] {
        std::map<std::string, int, std::less<>> table = {{"A HUNDRED", kLargestInWords}};
        for (int n = kLargestInWords; n >= 0; --n) {
            table[inWords(n, '-')] = n;
            // Where the joiner plays no part, as in "SEVEN" or "FORTY", this writes the same key
            // and value a second time.
            table[inWords(n, ' ')] = n;
        }
        return table;
    }();
    const auto found = kSpelled.find(text);
    return found == kSpelled.end() ? std::nullopt : std::optional<int>(found->second);
}

// Tells whether a word next to a number may belong to it. The piece before the hyphen is tried as
// well, so "SEVENTY-ONE" is recognised by its "SEVENTY".
bool partOfNumber(std::string_view word) {
    if (word == "AND" || word == "HUNDRED" || word == "THOUSAND" || word == "MILLION") return true;
    for (std::string_view piece : {word.substr(0, word.find('-')), word}) {
        // The search in kTens starts at 2: a word that begins with a hyphen has an empty first
        // piece, which would match the empty entries.
        if (std::find(kSmall.begin(), kSmall.end(), piece) != kSmall.end() ||
            std::find(kTens.begin() + 2, kTens.end(), piece) != kTens.end())
            return true;
    }
    return false;
}

// Digits, with or without commas between groups of three.
std::optional<std::string> digitsOf(std::string_view word) {
    std::string digits;
    for (std::size_t k = 0; k < word.size(); ++k) {
        const char c = word[k];
        if (c >= '0' && c <= '9') {
            // A comma must leave 3, 7, 11 ... characters after it. In "1,144" three follow and it
            // passes; in "12,34" two follow and the word is no number. A leading comma is refused
            // too.
            digits += c;
        } else if (c != ',' || k == 0 || (word.size() - k - 1) % 4 != 3) {
            return std::nullopt;
        }
    }
    if (digits.empty()) return std::nullopt;
    return digits;
}

// Where the answer's number stands: words [first, end) and its value.
struct NumberAt {
    std::size_t first = 0;
    std::size_t end = 0;
    std::string digits;  // the value in digits
    bool inDigits = false;
};

// Finds the first number from the left. A word in digits is taken at once, but a spelled number
// with number words beside it ends the search with nothing, so that no form is built from part of
// a larger number.
std::optional<NumberAt> numberIn(const std::vector<std::string>& words) {
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (auto digits = digitsOf(words[k])) return NumberAt{k, k + 1, *digits, true};
        // Two words are tried before one, so "TWENTY ONE" is read as 21 and not as 20. "ONE
        // HUNDRED AND FOUR" first matches 100 and is then given up because of the "AND".
        for (std::size_t length : {2, 1}) {
            if (k + length > words.size()) continue;
            const auto n = spelled(joined(words, k, k + length));
            if (!n) continue;
            // A number whose words go on ("NINETEEN SEVENTY-ONE", "FIVE
            // HUNDRED AND TWELVE") is more than the words this knows.
            if ((k > 0 && partOfNumber(words[k - 1])) ||
                (k + length < words.size() && partOfNumber(words[k + length])))
                return std::nullopt;
            return NumberAt{k, k + length, std::to_string(*n), false};
        }
    }
    return std::nullopt;
}

// Puts number in place of the words at covers and keeps those around it: "21 GUNS" becomes
// "TWENTY-ONE GUNS". Runs of blanks in the answer come out as single ones.
std::string withNumber(const std::vector<std::string>& words, const NumberAt& at,
                       const std::string& number) {
    std::string text = joined(words, 0, at.first);
    text += (text.empty() ? "" : " ") + number;
    const std::string rest = joined(words, at.end);
    return rest.empty() ? text : text + " " + rest;
}

void addNumberForms(const std::vector<std::string>& words, std::vector<AnswerForm>& forms) {
    const std::optional<NumberAt> at = numberIn(words);
    if (!at) return;
    // For an answer already in plain digits this is the answer again, which distinctForms drops;
    // for "1,144 BEACONS" it is the form without the comma.
    forms.push_back({withNumber(words, *at, at->digits), FormKind::Number, "in digits"});
    // The length is tested first because std::stoi throws on a number too large for an int.
    if (at->digits.size() <= 3 && std::stoi(at->digits) <= kLargestInWords) {
        const int n = std::stoi(at->digits);
        forms.push_back({withNumber(words, *at, inWords(n, '-')), FormKind::Number, "in words"});
        forms.push_back({withNumber(words, *at, inWords(n, ' ')), FormKind::Number, "in words"});
    }
}

// ---- units ----

// The thing a "How many ..." question counts, in capitals: "BELLS".
std::string countedUnit(std::string_view question) {
    std::string lower;
    // Turns A-Z by hand and leaves the other bytes alone, so the result does not depend on the
    // locale.
    for (char c : question) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    const std::size_t at = lower.find("how many ");
    if (at == std::string::npos) return {};
    std::string unit;
    // Skips the nine characters of "how many " and takes the letters up to the first other byte:
    // "How many bells rang?" gives "BELLS".
    for (std::size_t k = at + 9; k < lower.size() && lower[k] >= 'a' && lower[k] <= 'z'; ++k)
        unit += static_cast<char>(lower[k] - 32);
    // "How many of ...", "How many times ...": no thing a player names.
    for (std::string_view none : {"OF", "THE", "A", "AN", "TIMES", "MORE", "OTHER"}) {
        if (unit == none) return {};
    }
    return unit;
}

// Works when the number opens the answer and is followed by nothing or by exactly the counted
// unit. For "BELLS", "9" gains the unit and "9 BELLS" loses it, while "1 BELL" gets no form.
void addUnitForms(const std::vector<std::string>& words, std::string_view question,
                  std::vector<AnswerForm>& forms) {
    const std::string unit = countedUnit(question);
    const std::optional<NumberAt> at = numberIn(words);
    if (unit.empty() || !at || at->first != 0) return;
    if (at->end == words.size()) {
        const std::string number = joined(words);
        forms.push_back(
            {number + " " + unit, FormKind::Unit, "with the unit the question asks for"});
    } else if (at->end + 1 == words.size() && words.back() == unit) {
        forms.push_back({joined(words, 0, at->end), FormKind::Unit, "without its unit"});
    }
}

// ---- spellings, hyphens, articles ----

constexpr std::array<std::array<std::string_view, 2>, 14> kSpellingPairs = {{
    {"METRES", "METERS"},
    {"METRE", "METER"},
    {"KILOMETRES", "KILOMETERS"},
    {"KILOMETRE", "KILOMETER"},
    {"CENTIMETRES", "CENTIMETERS"},
    {"LITRES", "LITERS"},
    {"LITRE", "LITER"},
    {"CENTRE", "CENTER"},
    {"THEATRE", "THEATER"},
    {"COLOUR", "COLOR"},
    {"GREY", "GRAY"},
    {"ARMOUR", "ARMOR"},
    {"HARBOUR", "HARBOR"},
    {"HONOUR", "HONOR"},
}};

// Takes the words by value, as it changes them in place. All words with a pair turn together into
// one form, each to its own other spelling: "GREY HARBOR" gives "GRAY HARBOUR".
void addSpellingForms(std::vector<std::string> words, std::vector<AnswerForm>& forms) {
    bool changed = false;
    for (std::string& word : words) {
        for (const auto& pair : kSpellingPairs) {
            if (word == pair[0] || word == pair[1]) {
                word = std::string(word == pair[0] ? pair[1] : pair[0]);
                changed = true;
                break;
            }
        }
    }
    if (changed) forms.push_back({joined(words), FormKind::Spelling, "the other spelling"});
}

// Counts capitals and accented letters; plain a-z is not a letter here.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || accented(c) != nullptr;
}

// Builds both forms in one pass. A hyphen at either end, or beside a digit or blank, is kept in
// both, so "X-" yields nothing.
void addHyphenForms(std::string_view answer, std::vector<AnswerForm>& forms) {
    std::string blank(answer);
    std::string together;
    bool any = false;
    for (std::size_t k = 0; k < answer.size(); ++k) {
        const bool between = answer[k] == '-' && k > 0 && k + 1 < answer.size() &&
                             isLetter(answer[k - 1]) && isLetter(answer[k + 1]);
        if (between) {
            blank[k] = ' ';
            any = true;
        } else {
            together += answer[k];
        }
    }
    if (!any) return;
    forms.push_back({blank, FormKind::Hyphen, "a blank for the hyphen"});
    // Nobody writes TWENTYONE: number words keep their hyphen or a blank.
    const std::vector<std::string> words = wordsOf(blank);
    // Looks at the words after the split, so "NINETEEN SEVENTY-ONE" is caught by any of its three
    // words and gets the blank form alone.
    const bool numberWords = std::any_of(words.begin(), words.end(),
                                         [](const std::string& w) { return partOfNumber(w); });
    if (!numberWords) forms.push_back({together, FormKind::Hyphen, "without the hyphen"});
}

void addArticleForm(const std::vector<std::string>& words, std::vector<AnswerForm>& forms) {
    // An answer that is just an article must not be reduced to an empty text.
    if (words.size() < 2) return;
    if (words[0] == "THE" || words[0] == "A" || words[0] == "AN")
        forms.push_back({joined(words, 1), FormKind::Article, "without " + words[0]});
}

// Adds its three forms even when the answer has no accents; they then equal the answer and
// distinctForms removes them.
void addAccentForms(std::string_view answer, std::vector<AnswerForm>& forms) {
    forms.push_back({turned(answer, Turn::ToUpper), FormKind::Accent, "with the PC's capitals"});
    forms.push_back(
        {turned(answer, Turn::ToLower), FormKind::Accent, "with small accented letters"});
    forms.push_back({turned(answer, Turn::ToPlain), FormKind::Accent, "without its accents"});
}

// Asks the game's judge with a fresh state that holds just the typed text, so nothing left in the
// state by one check reaches the next.
bool accepts(const QuestionRecord& record, const std::string& typed) {
    GameState state;
    state.typedAnswer = typed;
    return judgeAnswer(state, record) == JudgeOutcome::Correct;
}

// Cuts trailing blanks and no other bytes; a field of blanks gives an empty view. The view points
// into the field, which must outlive it.
std::string_view trimmedField(std::string_view field) {
    const std::size_t end = field.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : field.substr(0, end + 1);
}

}  // namespace

namespace {

// The candidates without the answer itself, repeats, or forms too long for a field.
std::vector<AnswerForm> distinctForms(std::string_view answer, std::vector<AnswerForm> candidates) {
    // Of equal texts the first is kept, along with its kind and reason, so the callers' order
    // decides which one survives.
    std::vector<AnswerForm> forms;
    for (AnswerForm& form : candidates) {
        const bool repeated = form.text == answer ||
                              std::any_of(forms.begin(), forms.end(),
                                          [&](const AnswerForm& f) { return f.text == form.text; });
        if (!repeated && !form.text.empty() && form.text.size() <= kLongestForm)
            forms.push_back(std::move(form));
    }
    return forms;
}

}  // namespace

std::vector<AnswerForm> accentForms(std::string_view answer) {
    std::vector<AnswerForm> candidates;
    addAccentForms(answer, candidates);
    return distinctForms(answer, std::move(candidates));
}

// Each helper starts from the answer as given, so changes are not combined, except for numbers
// with units. "9" with "How many bells rang?" gives "NINE", "9 BELLS" and "NINE BELLS".
std::vector<AnswerForm> fairForms(std::string_view answer, std::string_view question) {
    std::vector<AnswerForm> candidates;
    const std::vector<std::string> words = wordsOf(answer);
    addAccentForms(answer, candidates);
    addNumberForms(words, candidates);
    // The unit goes with the number in each of its forms.
    std::vector<AnswerForm> withUnits;
    // Unit forms are gathered apart because the loop below walks candidates, and appending to that
    // vector meanwhile could invalidate its iterators.
    addUnitForms(words, question, withUnits);
    for (const AnswerForm& form : candidates) {
        if (form.kind == FormKind::Number) addUnitForms(wordsOf(form.text), question, withUnits);
    }
    candidates.insert(candidates.end(), withUnits.begin(), withUnits.end());
    addSpellingForms(words, candidates);
    addHyphenForms(answer, candidates);
    addArticleForm(words, candidates);
    return distinctForms(answer, std::move(candidates));
}

std::vector<MissingForm> missingForms(const QuestionRecord& record) {
    std::size_t free = 0;
    // A slot is free when it holds nothing but blanks.
    for (const std::string& field : record.answers) free += trimmedField(field).empty() ? 1 : 0;
    std::vector<MissingForm> missing;
    for (std::size_t slot = 0; slot < record.answers.size(); ++slot) {
        const std::string_view answer = trimmedField(record.answers[slot]);
        // A field that starts with a zero byte gets no forms, yet it is not counted as free above,
        // since only blanks are trimmed.
        if (answer.empty() || answer.front() == '\0') continue;
        for (AnswerForm& form : fairForms(answer, record.questionText)) {
            const bool listed =
                std::any_of(missing.begin(), missing.end(),
                            [&](const MissingForm& m) { return m.form.text == form.text; });
            // A form that two answers share stays with the earlier slot.
            if (listed || accepts(record, form.text)) continue;
            // Must be worked out before the push, while the size still counts the earlier forms
            // alone: with one free slot, the first missing form fits and the second does not.
            const bool fits = missing.size() < free;
            missing.push_back({static_cast<int>(slot + 1), std::move(form), fits});
        }
    }
    return missing;
}

}  // namespace lumavorn::banktool
