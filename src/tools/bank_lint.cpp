/*
 * Checks a question bank and hands each fault to a caller's sink as soon as it is found, so a
 * large bank need not have its findings gathered. In each record the question comes first, then
 * each answer by itself, then the answers against one another. What a field accepts is asked of
 * comparisonString and judgeAnswer instead of being worked out again here, so the findings follow
 * the game's own judging. File sizes are checked separately from the records, and the formatting
 * helpers turn field bytes into readable messages.
 */
#include "tools/bank_lint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "console/cp437.h"
#include "quiz/judging.h"
#include "tools/bank_source.h"

namespace lumavorn::banktool {
namespace {

// An answer of 62 characters still leaves two blanks at the end of its 64-byte field; with 63 only
// one is left, and the text without its padding no longer matches.
constexpr std::size_t kLongestMatchable = 62;

// Cuts only trailing blanks, so leading and inner ones stay visible to the checks. The result is a
// view into the caller's field and must not outlive it.
std::string_view textOf(std::string_view field) {
    const std::size_t end = field.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : field.substr(0, end + 1);
}

bool isBlank(std::string_view field) {
    return textOf(field).empty();
}

bool hasLowerCase(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// A player can type it: the guard rejects a leading blank, and the game
// upper-cases what is typed, so a lower-case letter never compares equal.
bool isTypeable(std::string_view form) {
    return !form.empty() && form.front() != ' ' && !hasLowerCase(form);
}

// Holds the state of one pass. Use a fresh object for each bank: run does not clear
// seenQuestions_, so a second run over the same records would report each non-blank question as a
// repeat.
class Linter {
  public:
    Linter(LintOptions options, const FindingSink& sink) : options_(options), sink_(sink) {}
    void run(const std::vector<QuestionRecord>& records);

  private:
    void lintQuestion(std::size_t n, std::string_view text);
    void lintAnswer(std::size_t n, int slot, std::string_view field);
    void lintBytes(std::size_t n, int slot, std::string_view field);
    void lintAnswerSet(std::size_t n, const QuestionRecord& record);
    void lintOverlap(std::size_t n, int slot, int other, const QuestionRecord& record);
    // Warnings pass a kind and errors leave it empty. Finding keeps it as a view, so pass a
    // literal or other text that outlives the finding.
    void add(Severity severity, std::size_t n, int slot, std::string message,
             std::string_view kind = {}) {
        sink_({severity, n, slot, std::move(message), kind});
    }

    LintOptions options_;
    // Held by reference, so the caller's function must outlive this object; lintRecords ensures
    // that by using a temporary Linter within one call.
    const FindingSink& sink_;
    std::map<std::string, std::size_t> seenQuestions_;
};

std::string byteName(unsigned char b) {
    char text[8];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(b));
    return text;
}

// Reports at most one control byte and one high byte per field, the first of each. The casts
// matter where char is signed: byte 130 would read as -126 there and pass for a control code.
void Linter::lintBytes(std::size_t n, int slot, std::string_view field) {
    const auto control = std::find_if(field.begin(), field.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 32; });
    if (control != field.end()) {
        add(Severity::Error, n, slot,
            "holds byte " + byteName(static_cast<unsigned char>(*control)) + " at position " +
                std::to_string(control - field.begin() + 1) +
                ": bytes below 32 act as control codes on the screen");
    }
    const auto high = std::find_if(field.begin(), field.end(),
                                   [](char c) { return static_cast<unsigned char>(c) > 126; });
    if (high != field.end()) {
        add(Severity::Warning, n, slot,
            "holds byte " + byteName(static_cast<unsigned char>(*high)) + " (" +
                inQuotes(std::string_view(&*high, 1)) + ") at position " +
                std::to_string(high - field.begin() + 1) + ": outside plain ASCII 32 to 126",
            "a byte outside plain ASCII");
    }
}

// The same question twice, whatever its blanks and letter case.
std::string questionKey(std::string_view text) {
    // Leading blanks are dropped and each run of blanks shrinks to one, so 'Who  is it? ' becomes
    // 'WHO IS IT?'. Only a to z are folded; other bytes stay as they are.
    std::string key;
    for (char c : text) {
        if (c == ' ' && (key.empty() || key.back() == ' ')) continue;
        key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
    if (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

void Linter::lintQuestion(std::size_t n, std::string_view text) {
    // Returning early keeps blank questions out of seenQuestions_, so a second one is reported as
    // empty but not also as a repeat.
    if (isBlank(text)) {
        add(Severity::Error, n, 0, "the question is empty");
        return;
    }
    lintBytes(n, 0, text);
    // The size test must come first: in a text of exactly one row, index kRowWidth is already past
    // the end.
    if (options_.checkRowBreak && text.size() > kRowWidth && text[kRowWidth - 1] != ' ' &&
        text[kRowWidth] != ' ') {
        add(Severity::Warning, n, 0,
            "bytes 80 and 81 are both non-blank: make sure no word is split between the "
            "first and second screen rows",
            "a word perhaps split between the screen rows");
    }
    // emplace leaves an existing entry alone, so a third copy names the first record, not the
    // second.
    const auto [earlier, fresh] = seenQuestions_.emplace(questionKey(text), n);
    if (!fresh) {
        add(Severity::Error, n, 0, "repeats question " + std::to_string(earlier->second));
    }
}

}  // namespace

std::vector<std::string> acceptedForms(std::string_view field) {
    std::vector<std::string> forms;
    // Tries each typed length and keeps those where the compared string has that same size and the
    // last byte is not blank. For 'RED  SEA  GATE' padded to 64 bytes, lengths 3, 8 and 14 remain.
    // Starting at 1 keeps field[length - 1] in range.
    for (std::size_t length = 1; length <= field.size(); ++length) {
        const std::string compared = comparisonString(field, length);
        const bool shortForm = compared.size() == length && field[length - 1] != ' ';
        if (shortForm && isTypeable(compared)) forms.push_back(compared);
    }
    // Only the whole field, typed to its last blank, matches an answer that
    // no two blanks follow.
    if (std::find(forms.begin(), forms.end(), textOf(field)) == forms.end() && isTypeable(field)) {
        forms.emplace_back(field);
    }
    return forms;
}

namespace {

// A blank field is an unused slot and gives no finding. The three error checks are independent, so
// one answer can collect several.
void Linter::lintAnswer(std::size_t n, int slot, std::string_view field) {
    if (isBlank(field)) return;
    lintBytes(n, slot, field);
    const std::string_view text = textOf(field);
    const std::string described = "answer " + inQuotes(text);
    bool matchable = true;
    if (field.front() == ' ') {
        add(Severity::Error, n, slot,
            described + " begins with a blank: a typed answer never can, so it never matches");
        matchable = false;
    }
    if (hasLowerCase(text)) {
        add(Severity::Error, n, slot,
            described +
                " has lower-case letters: typed answers are upper-cased, so it never "
                "matches as written");
        matchable = false;
    }
    if (text.size() > kLongestMatchable) {
        add(Severity::Error, n, slot,
            described + " is " + std::to_string(text.size()) +
                " characters: only typing all 64 bytes of the field matches it (keep answers to "
                "62 characters)");
        matchable = false;
    }
    // The accepted forms are listed only if no error was found above. The padding is already cut
    // from text, so a double blank found here lies before its last character.
    if (!matchable || text.find("  ") == std::string_view::npos) return;
    std::string accepts;
    for (const std::string& form : acceptedForms(field)) {
        accepts += (accepts.empty() ? "" : ", ") + inQuotes(form);
    }
    add(Severity::Warning, n, slot, described + " has a double blank: the game accepts " + accepts,
        "an answer with a double blank");
}

// Is the text of answer `other` already accepted by the field of `slot`?
// Asked of the game's own judging, with that field alone in the record.
void Linter::lintOverlap(std::size_t n, int slot, int other, const QuestionRecord& record) {
    const std::string_view text = textOf(record.answers[static_cast<std::size_t>(other - 1)]);
    const std::string_view field = record.answers[static_cast<std::size_t>(slot - 1)];
    if (text.empty() || !isTypeable(text)) return;
    const bool same = text == textOf(field);
    if (same && other < slot) return;  // a repeat is reported once, at the later answer
    QuestionRecord alone;
    // The other three fields are blanked at full width, so that the verdict speaks for the field
    // of slot alone.
    alone.answers = {std::string(field), std::string(kAnswerBytes, ' '),
                     std::string(kAnswerBytes, ' '), std::string(kAnswerBytes, ' ')};
    GameState state;
    state.typedAnswer = std::string(text);
    if (judgeAnswer(state, alone) != JudgeOutcome::Correct) return;
    add(Severity::Warning, n, other,
        same ? "answer " + inQuotes(text) + " repeats answer " + std::to_string(slot)
             : "answer " + inQuotes(text) + " is already accepted by answer " +
                   std::to_string(slot) + " " + inQuotes(textOf(field)),
        "an answer another answer already accepts");
}

void Linter::lintAnswerSet(std::size_t n, const QuestionRecord& record) {
    if (std::all_of(record.answers.begin(), record.answers.end(), isBlank)) {
        add(Severity::Error, n, 0, "no acceptable answer: all four answer fields are blank");
        return;
    }
    for (int slot = 1; slot <= 4; ++slot) {
        lintAnswer(n, slot, record.answers[static_cast<std::size_t>(slot - 1)]);
    }
    // A separate pass, so findings on single fields come before those on pairs. Both orders are
    // tried because acceptance can be one-sided: 'RED  SEA' accepts 'RED', but 'RED' does not
    // accept 'RED  SEA'.
    for (int slot = 1; slot <= 4; ++slot) {
        for (int other = 1; other <= 4; ++other) {
            if (other != slot) lintOverlap(n, slot, other, record);
        }
    }
}

void Linter::run(const std::vector<QuestionRecord>& records) {
    if (records.empty()) {
        add(Severity::Error, 0, -1, "there are no questions: the game says \"Data file is empty\"");
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Records are numbered from 1, which leaves 0 free for findings about the whole bank.
        lintQuestion(i + 1, records[i].questionText);
        lintAnswerSet(i + 1, records[i]);
    }
}

}  // namespace

void lintRecords(const std::vector<QuestionRecord>& records, LintOptions options,
                 const FindingSink& sink) {
    Linter(options, sink).run(records);
}

std::vector<Finding> lintRecords(const std::vector<QuestionRecord>& records, LintOptions options) {
    std::vector<Finding> findings;
    lintRecords(records, options, [&](Finding f) { findings.push_back(std::move(f)); });
    return findings;
}

std::vector<Finding> lintFileSizes(const std::array<std::uint64_t, 3>& sizes) {
    std::vector<Finding> findings;
    auto error = [&](std::string message) {
        findings.push_back({Severity::Error, 0, -1, std::move(message)});
    };
    // Integer division drops a partial record, so 25650 bytes count as 200 records. The first file
    // sets the count that the other two must match.
    const std::uint64_t questions = sizes[0] / kRecordBytes;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const std::string name(kBankFileNames[k]);
        const std::uint64_t whole = sizes[k] / kRecordBytes;
        if (sizes[k] % kRecordBytes != 0) {
            error(name + " ends in a partial record: " + std::to_string(sizes[k]) + " bytes are " +
                  std::to_string(whole) + " records of 128 and " +
                  std::to_string(sizes[k] % kRecordBytes) + " bytes over");
        }
        if (k > 0 && whole != questions) {
            error(name + " has " + std::to_string(whole) + " records but " +
                  std::string(kBankFileNames[0]) + " has " + std::to_string(questions));
        }
    }
    // The game rounds size / 128 to the nearest whole number, ties to even.
    const double rounded = std::nearbyint(static_cast<double>(sizes[0]) / kRecordBytes);
    // Half a record can cross the limit: 2,097,088 bytes are 16383.5 records and round to the even
    // 16384, while 2,097,024 bytes are exactly 16383 and pass. The division is done in double
    // because an integer one would lose the half.
    if (rounded > static_cast<double>(kMaxRecords)) {
        error(std::to_string(questions) + " questions: the game plays at most 16383");
    }
    return findings;
}

// Zero takes the plural. Only an s is added, so the noun must form its plural that way.
std::string counted(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::string inQuotes(std::string_view bytes) {
    std::string text = "'";
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(b));
            text += escape;
        } else {
            text += cp437::utf8(b);
        }
    }
    return text + "'";
}

// A field of nothing but blanks is shown as a bare count, and a full field gets no count at all.
std::string describeField(std::string_view field) {
    const std::string_view text = textOf(field);
    const std::size_t blanks = field.size() - text.size();
    if (text.empty()) return std::to_string(blanks) + " blanks";
    if (blanks == 0) return inQuotes(text);
    return inQuotes(text) + " + " + std::to_string(blanks) + (blanks == 1 ? " blank" : " blanks");
}

}  // namespace lumavorn::banktool
