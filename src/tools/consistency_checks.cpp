#include "tools/reviewer.h"

#include <algorithm>
#include <array>
#include <map>

#include "tools/bank_source.h"

namespace lumavorn::banktool::review {
namespace {

bool missesSurname(const Entry& entry) {
    return !acceptsSurname(entry) && asksForAPerson(entry) &&
           !entry.accepts(firstNameOf(entry.mainAnswer));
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

// The unit a number question asks in, when it asks in one ("" when not),
// and whether an answer gives the number with it ("8 BEAM WEAPONS" counts
// for the unit WEAPONS as well).
struct UnitAsked {
    std::string unit;
    bool accepted = false;
};

UnitAsked unitOf(const Entry& entry) {
    if (!entry.isNumeric()) return {};
    UnitAsked asked{unitAsked(entry.text), false};
    if (asked.unit.empty()) return asked;
    asked.accepted =
        std::any_of(entry.forms.begin(), entry.forms.end(), [&](const std::string& form) {
            return form.starts_with(entry.mainAnswer + " ") && form.ends_with(" " + asked.unit);
        });
    return asked;
}

// The value of a Roman numeral, or 0 when it is none.
int romanValue(std::string_view word) {
    if (!isRomanNumeral(word)) return 0;
    auto value = [](char c) {
        switch (c) {
            case 'I':
                return 1;
            case 'V':
                return 5;
            case 'X':
                return 10;
            case 'L':
                return 50;
            case 'C':
                return 100;
            case 'D':
                return 500;
            default:
                return 1000;
        }
    };
    int total = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const int v = value(word[i]);
        total += i + 1 < word.size() && v < value(word[i + 1]) ? -v : v;
    }
    return total;
}

// A question that asks how many or how much: its answer is a count or a
// measure, never a title or a year.
bool asksForAQuantity(std::string_view text) {
    constexpr std::array<std::string_view, 10> kAsks = {
        "HOW MANY ", "HOW MUCH ", "HOW LONG ", "HOW OLD ",  "HOW FAR ",
        "HOW HIGH ", "HOW TALL ", "HOW WIDE ", "HOW DEEP ", "HOW HEAVY "};
    return std::any_of(
               kAsks.begin(), kAsks.end(),
               [&](std::string_view ask) { return text.find(ask) != std::string_view::npos; }) ||
           !unitAsked(text).empty();
}

// What the end of a form loses when a sentence mark is dropped: "CLEAR
// ROADS." and "CLEAR ROADS" are one answer twice.
std::string_view withoutEndMarks(std::string_view form) {
    const std::size_t end = form.find_last_not_of(".!?,;");
    return end == std::string_view::npos ? std::string_view{} : form.substr(0, end + 1);
}

}  // namespace

void Reviewer::rowBreaksAt(std::size_t n) {
    const std::string_view field = records_[n - 1].questionText;
    if (field.size() <= kRowWidth) return;
    const std::string_view first = field.substr(0, kRowWidth);
    const std::string_view second = trimRight(field.substr(kRowWidth));
    if (second.empty()) return;
    if (second.find(' ') == std::string_view::npos) {
        warn(n, n,
             "the second screen row holds the single word " + inQuotes(second) +
                 ": shorten the question to fit one row, or break it earlier",
             "a single word on the second screen row");
    }
    if (std::count(first.begin(), first.end(), '"') % 2 != 0) {
        warn(n, n,
             "a quoted title runs from the first screen row into the second: break the "
             "question before the opening quote",
             "a quoted title across the screen rows");
    }
}

// The bank's own convention: most of its questions about people accept the
// surname alone, or it asks nothing of the others.
void Reviewer::prepareSurnames() {
    std::size_t without = 0;
    for (const Entry* entry : personQuestions(entries_)) {
        if (acceptsSurname(*entry)) {
            surnameKeepers_.push_back(entry->number);
        } else if (missesSurname(*entry)) {
            ++without;
        }
    }
    if (surnameKeepers_.size() <= without) surnameKeepers_.clear();
}

void Reviewer::surnamesAt(const Entry& entry) {
    if (surnameKeepers_.empty() || !isPerson_[entry.number - 1] || !missesSurname(entry)) return;
    warn(entry.number, entry.number,
         "accepts " + inQuotes(entry.mainAnswer) + " but not the surname " +
             inQuotes(surnameOf(entry.mainAnswer)) + " alone, as " +
             (surnameKeepers_.size() == 1 ? "question " + numberList(surnameKeepers_) + " does"
                                          : "questions " + numberList(surnameKeepers_) + " do"),
         "a surname not accepted alone");
}

// The same person known by first name in one question and not in another:
// each question about a person, the one about the same person that accepts
// the first name.
void Reviewer::prepareFirstNames() {
    firstNameKeeper_.assign(entries_.size(), 0);
    std::map<std::string, std::vector<const Entry*>> byName;
    for (const Entry* entry : personQuestions(entries_)) byName[entry->mainAnswer].push_back(entry);
    for (const auto& [name, entries] : byName) {
        const std::string first = firstNameOf(name);
        const auto with = std::find_if(entries.begin(), entries.end(),
                                       [&](const Entry* e) { return e->accepts(first); });
        if (with == entries.end()) continue;
        for (const Entry* entry : entries) firstNameKeeper_[entry->number - 1] = (*with)->number;
    }
}

void Reviewer::firstNamesAt(const Entry& entry) {
    const std::size_t with = firstNameKeeper_[entry.number - 1];
    const std::string name = entry.mainAnswer;
    const std::string first = with == 0 ? std::string() : firstNameOf(name);
    if (with == 0 || entry.accepts(first)) return;
    warn(entry.number, with,
         "does not accept the first name " + inQuotes(first) + " for " + inQuotes(name) +
             ", which question " + std::to_string(with) + " accepts",
         "a first name accepted elsewhere");
}

// Most number questions of the bank accept the unit, or it asks nothing of
// the others.
void Reviewer::prepareUnits() {
    std::size_t without = 0;
    for (const Entry& entry : entries_) {
        const UnitAsked asked = unitOf(entry);
        if (asked.unit.empty()) continue;
        if (asked.accepted) {
            unitKeepers_.push_back(entry.number);
        } else {
            ++without;
        }
    }
    if (unitKeepers_.size() <= without) unitKeepers_.clear();
}

void Reviewer::unitsAt(const Entry& entry) {
    if (unitKeepers_.empty()) return;
    const UnitAsked asked = unitOf(entry);
    if (asked.unit.empty() || asked.accepted) return;
    warn(entry.number, entry.number,
         "accepts " + inQuotes(entry.mainAnswer) + " but not " +
             inQuotes(entry.mainAnswer + " " + asked.unit) + ", while " +
             (unitKeepers_.size() == 1
                  ? "question " + numberList(unitKeepers_) + " accepts its number"
                  : "questions " + numberList(unitKeepers_) + " accept their number") +
             " with its unit",
         "a number not accepted with its unit");
}

// Forms of one question that the judging tells apart but a player would
// not, and Roman numerals offered for a count or a measure (a player writes
// 2 DAYS, not II DAYS): both take slots that fair forms need.
void Reviewer::answerListsAt(const Entry& entry) {
    const QuestionRecord& record = records_[entry.number - 1];
    std::vector<std::string> texts;
    for (const std::string& field : record.answers) texts.emplace_back(trimRight(field));
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (!isPlayable(texts[k])) continue;
        for (std::size_t j = 0; j < k; ++j) {
            if (!isPlayable(texts[j]) || texts[j] == texts[k]) continue;
            if (withoutEndMarks(texts[j]) != withoutEndMarks(texts[k])) continue;
            warn(entry.number, entry.number,
                 "answers " + inQuotes(texts[j]) + " and " + inQuotes(texts[k]) +
                     " differ only by a mark at the end, which the game does not ignore: "
                     "keep one and use the slot for another fair form",
                 "answers that differ only by an end mark");
            break;
        }
    }
    if (!entry.isNumeric() || !asksForAQuantity(entry.text)) return;
    const std::string digits =
        entry.mainAnswer.substr(0, entry.mainAnswer.find_first_not_of("0123456789"));
    if (digits.empty() || digits.size() > 6) return;
    const int number = std::stoi(digits);
    for (const std::string& text : texts) {
        const std::vector<std::string_view> words = wordsOf(text);
        if (words.empty() || romanValue(words.front()) != number) continue;
        warn(entry.number, entry.number,
             "accepts the Roman numeral " + inQuotes(text) +
                 " for a count or a measure: players write " + inQuotes(digits) +
                 " or the word (Roman numerals suit titles and ship names)",
             "a Roman numeral for a count or a measure");
    }
}

}  // namespace lumavorn::banktool::review
