#include "tools/bank_review.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "tools/bank_source.h"

namespace lumavorn::banktool {
namespace {

using Forms = std::vector<std::string>;

std::string_view trimRight(std::string_view text, std::string_view blanks = " ") {
    const std::size_t end = text.find_last_not_of(blanks);
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string upperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return upper;
}

bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Is `word` in `text` with no letter or digit glued to either side of it?
bool holdsWord(std::string_view text, std::string_view word) {
    if (word.empty()) return false;
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        const bool clearBefore = at == 0 || !isWordChar(word.front()) || !isWordChar(text[at - 1]);
        const bool clearAfter =
            end == text.size() || !isWordChar(word.back()) || !isWordChar(text[end]);
        if (clearBefore && clearAfter) return true;
    }
    return false;
}

std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        const std::size_t end = std::min(text.find(' '), text.size());
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return words;
}

std::string quotedList(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + inQuotes(item);
    return text;
}

std::string numberList(const std::vector<std::size_t>& numbers) {
    std::string text;
    const std::size_t shown = std::min<std::size_t>(numbers.size(), 6);
    for (std::size_t i = 0; i < shown; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
    }
    return numbers.size() > shown
               ? text + " and " + std::to_string(numbers.size() - shown) + " more"
               : text;
}

// One question as the editor reads it: the text as one upper-case line and
// every typed form its answers accept.
struct Entry {
    std::size_t number = 0;
    std::string text;
    std::string mainAnswer;  // the first answer that is not blank
    Forms forms;

    bool accepts(std::string_view form) const {
        return std::find(forms.begin(), forms.end(), form) != forms.end();
    }
    bool isNumeric() const { return !mainAnswer.empty() && isDigit(mainAnswer.front()); }
};

Entry entryOf(std::size_t number, const QuestionRecord& record) {
    Entry entry{number, upperCased(questionLine(record.questionText)), "", {}};
    for (const std::string& field : record.answers) {
        const std::string_view text = trimRight(field);
        if (!text.empty() && entry.mainAnswer.empty()) entry.mainAnswer = text;
        for (const std::string& form : acceptedForms(field)) {
            std::string trimmed(trimRight(form));
            if (!entry.accepts(trimmed)) entry.forms.push_back(std::move(trimmed));
        }
    }
    return entry;
}

bool isCommonCount(std::size_t holders, std::size_t questions) {
    return holders >= kCommonLeast && holders * 100 > kCommonPercent * questions;
}

struct Warning {
    std::vector<std::size_t> questions;  // sorted; what a review note names
    Finding finding;
};

// A name of a person: two or more words, no article, letters only.
bool looksLikeName(std::string_view answer) {
    const std::vector<std::string_view> words = wordsOf(answer);
    if (words.size() < 2 || words.front() == "THE" || words.front() == "A") return false;
    return std::all_of(answer.begin(), answer.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || c == ' ' || c == '-' || c == '\'';
    });
}

bool asksForAPerson(const Entry& entry) {
    constexpr std::array<std::string_view, 4> kOpenings = {"WHO ", "WHO,", "WHICH ACTOR ",
                                                           "WHICH ACTRESS "};
    return std::any_of(kOpenings.begin(), kOpenings.end(),
                       [&](std::string_view opening) { return entry.text.starts_with(opening); });
}

std::string surnameOf(std::string_view name) {
    return std::string(wordsOf(name).back());
}

std::string firstNameOf(std::string_view name) {
    return std::string(wordsOf(name).front());
}

// Questions about a person: asked with "who", or answered by a name whose
// surname is accepted alone.
std::vector<const Entry*> personQuestions(const std::vector<Entry>& entries) {
    std::vector<const Entry*> people;
    for (const Entry& entry : entries) {
        if (!looksLikeName(entry.mainAnswer)) continue;
        if (asksForAPerson(entry) || entry.accepts(surnameOf(entry.mainAnswer))) {
            people.push_back(&entry);
        }
    }
    return people;
}

class Reviewer {
  public:
    explicit Reviewer(const std::vector<QuestionRecord>& records);
    std::vector<Warning> run();

  private:
    void giveAways();
    void sharedAnswers();
    void rowBreaks(const std::vector<QuestionRecord>& records);
    void surnames();
    void firstNames();
    void units();
    bool isCommon(std::size_t holders) const { return isCommonCount(holders, entries_.size()); }
    void warn(std::size_t at, std::size_t other, std::string message) {
        std::vector<std::size_t> questions = {std::min(at, other), std::max(at, other)};
        if (at == other) questions.pop_back();
        warnings_.push_back({questions, {Severity::Warning, at, 0, std::move(message)}});
    }

    std::vector<Entry> entries_;
    std::vector<QuestionRecord> records_;
    std::vector<Warning> warnings_;
};

Reviewer::Reviewer(const std::vector<QuestionRecord>& records) : records_(records) {
    for (std::size_t i = 0; i < records.size(); ++i) entries_.push_back(entryOf(i + 1, records[i]));
}

std::vector<Warning> Reviewer::run() {
    giveAways();
    sharedAnswers();
    rowBreaks(records_);
    surnames();
    firstNames();
    units();
    std::stable_sort(warnings_.begin(), warnings_.end(), [](const Warning& a, const Warning& b) {
        return a.finding.record < b.finding.record;
    });
    return std::move(warnings_);
}

// Every question's text against every other question's answers. Questions
// come in random order and the answers are shown after each, so any text
// holding an answer spoils that question, whichever comes first. A form
// that many texts hold is the bank's vocabulary: no pair is reported for
// it, but a question that asks for it is given away by all of them, unless
// it asks for a person (knowing the cast does not say who did what).
void Reviewer::giveAways() {
    std::map<std::pair<std::size_t, std::size_t>, Forms> found;  // (text, answer) -> forms
    const std::vector<const Entry*> people = personQuestions(entries_);
    for (const Entry& answered : entries_) {
        const bool asksForPerson =
            std::find(people.begin(), people.end(), &answered) != people.end();
        Forms commonForms;
        std::vector<std::size_t> namedIn;
        for (const std::string& form : answered.forms) {
            std::vector<std::size_t> others;
            for (const Entry& asking : entries_) {
                if (!holdsWord(asking.text, form)) continue;
                if (asking.number == answered.number) {
                    found[{asking.number, asking.number}].push_back(form);
                } else {
                    others.push_back(asking.number);
                }
            }
            if (!isCommon(others.size())) {
                for (std::size_t other : others) found[{other, answered.number}].push_back(form);
            } else if (!asksForPerson) {
                commonForms.push_back(form);
                if (others.size() > namedIn.size()) namedIn = others;
            }
        }
        if (!commonForms.empty()) {
            warn(answered.number, answered.number,
                 "its answer " + quotedList(commonForms) + " is named in " +
                     std::to_string(namedIn.size()) + " other questions (" + numberList(namedIn) +
                     "): they give it away");
        }
    }
    for (const auto& [pair, forms] : found) {
        const auto [asking, answered] = pair;
        if (asking == answered) {
            warn(asking, answered, "the question holds its own answer " + quotedList(forms));
        } else {
            warn(asking, answered,
                 "gives away question " + std::to_string(answered) + ": the text holds " +
                     quotedList(forms) + ", which question " + std::to_string(answered) +
                     " accepts");
        }
    }
}

// Once the answers of one are on the screen the other is no question any
// more. Counts and years are exempt: a number gives nothing away.
void Reviewer::sharedAnswers() {
    for (const Entry& later : entries_) {
        for (const Entry& earlier : entries_) {
            if (earlier.number >= later.number) break;
            if (earlier.isNumeric() && later.isNumeric()) continue;
            Forms shared;
            for (const std::string& form : later.forms) {
                if (earlier.accepts(form)) shared.push_back(form);
            }
            if (shared.empty()) continue;
            warn(later.number, earlier.number,
                 "shares the answer " + quotedList(shared) + " with question " +
                     std::to_string(earlier.number) + ": one gives the other away");
        }
    }
}

void Reviewer::rowBreaks(const std::vector<QuestionRecord>& records) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string_view field = records[i].questionText;
        if (field.size() <= kRowWidth) continue;
        const std::string_view first = field.substr(0, kRowWidth);
        const std::string_view second = trimRight(field.substr(kRowWidth));
        if (second.empty()) continue;
        const std::size_t n = i + 1;
        if (second.find(' ') == std::string_view::npos) {
            warn(n, n,
                 "the second screen row holds the single word " + inQuotes(second) +
                     ": shorten the question to fit one row, or break it earlier");
        }
        if (std::count(first.begin(), first.end(), '"') % 2 != 0) {
            warn(n, n,
                 "a quoted title runs from the first screen row into the second: break the "
                 "question before the opening quote");
        }
    }
}

void Reviewer::surnames() {
    std::vector<std::size_t> with;
    std::vector<const Entry*> without;
    for (const Entry* entry : personQuestions(entries_)) {
        if (entry->accepts(surnameOf(entry->mainAnswer))) {
            with.push_back(entry->number);
        } else if (asksForAPerson(*entry)) {
            without.push_back(entry);
        }
    }
    if (with.empty()) return;
    for (const Entry* entry : without) {
        warn(entry->number, entry->number,
             "accepts " + inQuotes(entry->mainAnswer) + " but not the surname " +
                 inQuotes(surnameOf(entry->mainAnswer)) + " alone, as " +
                 (with.size() == 1 ? "question " + numberList(with) + " does"
                                   : "questions " + numberList(with) + " do"));
    }
}

// The same person known by first name in one question and not in another.
void Reviewer::firstNames() {
    std::map<std::string, std::vector<const Entry*>> byName;
    for (const Entry* entry : personQuestions(entries_)) byName[entry->mainAnswer].push_back(entry);
    for (const auto& [name, entries] : byName) {
        const std::string first = firstNameOf(name);
        const auto with = std::find_if(entries.begin(), entries.end(),
                                       [&](const Entry* e) { return e->accepts(first); });
        if (with == entries.end()) continue;
        for (const Entry* entry : entries) {
            if (entry->accepts(first)) continue;
            warn(entry->number, (*with)->number,
                 "does not accept the first name " + inQuotes(first) + " for " + inQuotes(name) +
                     ", which question " + std::to_string((*with)->number) + " accepts");
        }
    }
}

// The unit a number question counts in: the noun after "how many" ("how
// many rings of ..."), "years" for "how old", or a unit named as ", in
// metres?".
std::string unitAsked(std::string_view text) {
    constexpr std::array<std::string_view, 14> kStops = {"OF",   "DOES",   "DO",  "DID", "WERE",
                                                         "WAS",  "IS",     "ARE", "HAD", "HAS",
                                                         "MAKE", "BEFORE", "AGO", "IN"};
    if (const std::size_t at = text.find("HOW MANY "); at != std::string_view::npos) {
        std::string unit;
        for (std::string_view word : wordsOf(text.substr(at + 9))) {
            const bool last = !isWordChar(word.back());
            while (!word.empty() && !isWordChar(word.back())) word.remove_suffix(1);
            if (std::find(kStops.begin(), kStops.end(), word) != kStops.end()) break;
            unit = word;
            if (last) break;
        }
        return unit;
    }
    if (text.starts_with("HOW OLD ")) return "YEARS";
    for (std::size_t at = text.find(" IN "); at != std::string_view::npos;
         at = text.find(" IN ", at + 1)) {
        const std::string_view rest = text.substr(at + 4);
        const std::size_t end = rest.find_first_of(",?");
        if (end != std::string_view::npos && end > 0 &&
            rest.substr(0, end).find(' ') == std::string_view::npos) {
            return std::string(rest.substr(0, end));
        }
    }
    return "";
}

void Reviewer::units() {
    struct Counted {
        const Entry* entry;
        std::string unit;
    };
    std::vector<std::size_t> with;
    std::vector<Counted> without;
    for (const Entry& entry : entries_) {
        if (!entry.isNumeric()) continue;
        const std::string unit = unitAsked(entry.text);
        if (unit.empty()) continue;
        const std::string withUnit = entry.mainAnswer + " " + unit;
        // "8 BEAM WEAPONS" counts for the unit WEAPONS as well.
        const bool accepted =
            std::any_of(entry.forms.begin(), entry.forms.end(), [&](const std::string& form) {
                return form.starts_with(entry.mainAnswer + " ") && form.ends_with(" " + unit);
            });
        if (accepted) {
            with.push_back(entry.number);
        } else {
            without.push_back({&entry, withUnit});
        }
    }
    if (with.empty()) return;
    for (const Counted& c : without) {
        warn(c.entry->number, c.entry->number,
             "accepts " + inQuotes(c.entry->mainAnswer) + " but not " + inQuotes(c.unit) +
                 ", while " +
                 (with.size() == 1 ? "question " + numberList(with) + " accepts its number"
                                   : "questions " + numberList(with) + " accept their number") +
                 " with its unit");
    }
}

bool isNumber(std::string_view token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), isDigit);
}

}  // namespace

ReviewNotes readReviewNotes(std::string_view sourceText) {
    constexpr std::string_view kTag = "reviewed:";
    ReviewNotes result;
    int number = 0;
    while (!sourceText.empty()) {
        const std::size_t end = std::min(sourceText.find('\n'), sourceText.size());
        std::string_view line = trimRight(sourceText.substr(0, end), " \t\r");
        sourceText.remove_prefix(std::min(end + 1, sourceText.size()));
        ++number;
        if (!line.starts_with('#')) continue;
        line.remove_prefix(1);
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        if (!line.starts_with(kTag)) continue;
        ReviewNote note{number, {}, ""};
        std::string_view rest = line.substr(kTag.size());
        for (std::string_view word : wordsOf(rest)) {
            if (!note.reason.empty() || !isNumber(word)) {
                note.reason += (note.reason.empty() ? "" : " ") + std::string(word);
            } else {
                note.questions.push_back(std::stoul(std::string(word)));
            }
        }
        std::sort(note.questions.begin(), note.questions.end());
        const bool wellFormed = !note.questions.empty() && note.questions.size() <= 2 &&
                                note.questions.front() > 0 && !note.reason.empty();
        if (wellFormed) {
            result.notes.push_back(std::move(note));
        } else {
            result.problems.push_back(
                {Severity::Warning, 0, -1,
                 "line " + std::to_string(number) +
                     ": a review note names one or two question numbers and then why the "
                     "warning about them is fine ('# reviewed: 12 40 reason')"});
        }
    }
    return result;
}

std::vector<Finding> reviewRecords(const std::vector<QuestionRecord>& records,
                                   const ReviewNotes& notes) {
    std::vector<Finding> findings = notes.problems;
    std::vector<bool> used(notes.notes.size(), false);
    for (Warning& w : Reviewer(records).run()) {
        const auto note =
            std::find_if(notes.notes.begin(), notes.notes.end(),
                         [&](const ReviewNote& n) { return n.questions == w.questions; });
        if (note == notes.notes.end()) {
            findings.push_back(std::move(w.finding));
        } else {
            used[static_cast<std::size_t>(note - notes.notes.begin())] = true;
        }
    }
    for (std::size_t i = 0; i < notes.notes.size(); ++i) {
        if (used[i]) continue;
        std::string numbers;
        for (std::size_t q : notes.notes[i].questions) numbers += " " + std::to_string(q);
        findings.push_back({Severity::Warning, 0, -1,
                            "line " + std::to_string(notes.notes[i].line) +
                                ": the review note for question" +
                                (notes.notes[i].questions.size() > 1 ? "s" : "") + numbers +
                                " explains no warning: remove it or correct its numbers"});
    }
    return findings;
}

}  // namespace lumavorn::banktool
