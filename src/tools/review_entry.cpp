/*
 * Turns a question record into the Entry the checks read, and picks out the questions about
 * people. entryOf gathers the upper-case text, the main answer and the accepted forms. The name
 * helpers then split that main answer into words, and personQuestions combines them: the answer
 * has to look like a name, and either the question opens by asking for a person or the surname is
 * accepted.
 */
#include "tools/review_entry.h"

#include <algorithm>
#include <array>
#include <set>

#include "tools/bank_review.h"
#include "tools/bank_source.h"

namespace lumavorn::banktool::review {
namespace {

// Words of the names of places and bodies, which look like a person's name
// (WEST GERMANY, NEW YORK, UNITED KINGDOM) but have no surname.
bool isPlaceWord(std::string_view word) {
    static const std::set<std::string_view> kWords = {
        "NORTH",    "SOUTH",   "EAST",    "WEST",    "NEW",     "UNITED",  "KINGDOM", "REPUBLIC",
        "STATES",   "EMPIRE",  "UNION",   "ISLAND",  "ISLANDS", "CITY",    "SEA",     "OCEAN",
        "MOUNT",    "RIVER",   "LAKE",    "CAPE",    "GULF",    "BAY",     "STRAIT",  "COAST",
        "GERMANY",  "AMERICA", "AFRICA",  "EUROPE",  "ASIA",    "COUNTY",  "PORT",    "FORT",
        "VALLEY",   "DESERT",  "FOREST",  "HARBOUR", "HARBOR",  "STREET",  "ROAD",    "CLUB",
        "ATHLETIC", "ROVERS",  "COMPANY", "STUDIOS", "TOYS",    "BROTHERS"};
    return kWords.contains(word);
}

// A name of a person: two or more words, no article, letters only, no
// word of a place.
bool looksLikeName(std::string_view answer) {
    const std::vector<std::string_view> words = wordsOf(answer);
    if (words.size() < 2 || words.front() == "THE" || words.front() == "A") return false;
    if (std::any_of(words.begin(), words.end(), isPlaceWord)) return false;
    // A digit, a full stop, a lower-case letter or an accented one is enough to reject the answer.
    return std::all_of(answer.begin(), answer.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || c == ' ' || c == '-' || c == '\'';
    });
}

bool isNameParticle(std::string_view word) {
    static const std::set<std::string_view> kParticles = {
        "DA", "DE", "DI",  "DU",   "DEL", "DELLA", "DER", "DEN", "DES", "DOS", "DAS", "VAN", "VON",
        "LE", "LA", "BIN", "BINT", "IBN", "AL",    "EL",  "TEN", "TER", "ST",  "MAC", "O"};
    return kParticles.contains(word);
}

}  // namespace

Entry entryOf(std::size_t number, const QuestionRecord& record) {
    Entry entry{number, upperCased(questionLine(record.questionText)), "", {}, {}};
    for (const std::string& field : record.answers) {
        const std::string_view text = trimRight(field);
        // Later answers add their forms but do not replace the main answer.
        if (!text.empty() && entry.mainAnswer.empty()) entry.mainAnswer = text;
        for (const std::string& form : acceptedForms(field)) {
            std::string trimmed(trimRight(form));
            // Forms are compared after trimming, so two that differ in trailing blanks are kept
            // once, in order of first appearance.
            if (!entry.accepts(trimmed)) entry.forms.push_back(std::move(trimmed));
        }
    }
    return entry;
}

bool isCommonCount(std::size_t holders, std::size_t questions) {
    // Multiplying both sides avoids the rounding of a whole-number division. The share must be
    // above the percentage, not equal to it.
    return holders >= kCommonLeast && holders * 100 > kCommonPercent * questions;
}

bool asksForAPerson(const Entry& entry) {
    // The blank or comma after WHO keeps WHOSE from matching.
    constexpr std::array<std::string_view, 4> kOpenings = {"WHO ", "WHO,", "WHICH ACTOR ",
                                                           "WHICH ACTRESS "};
    return std::any_of(kOpenings.begin(), kOpenings.end(),
                       [&](std::string_view opening) { return entry.text.starts_with(opening); });
}

std::string surnameOf(std::string_view name) {
    const std::vector<std::string_view> words = wordsOf(name);
    // The name needs at least one word, or this subtraction wraps round. Stopping at 1 keeps the
    // first name out: for VINCENT VAN GOGH, `from` goes from 2 to 1 and the result is VAN GOGH. A
    // single word is its own surname.
    std::size_t from = words.size() - 1;
    while (from > 1 && isNameParticle(words[from - 1])) --from;
    std::string surname;
    for (std::size_t i = from; i < words.size(); ++i) {
        surname += (surname.empty() ? "" : " ") + std::string(words[i]);
    }
    return surname;
}

bool acceptsSurname(const Entry& entry) {
    const std::string surname = surnameOf(entry.mainAnswer);
    return entry.accepts(surname) || entry.accepts(std::string(wordsOf(surname).back()));
}

std::string firstNameOf(std::string_view name) {
    // `name` must hold a word, as front() of an empty list is undefined.
    return std::string(wordsOf(name).front());
}

std::vector<const Entry*> personQuestions(const std::vector<Entry>& entries) {
    std::vector<const Entry*> people;
    for (const Entry& entry : entries) {
        // This test has to come before acceptsSurname, because it guarantees the words that
        // surnameOf needs.
        if (!looksLikeName(entry.mainAnswer)) continue;
        if (asksForAPerson(entry) || acceptsSurname(entry)) {
            // The pointers refer to elements of the caller's vector and hold only while it is
            // neither resized nor destroyed.
            people.push_back(&entry);
        }
    }
    return people;
}

}  // namespace lumavorn::banktool::review
