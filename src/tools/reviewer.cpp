/*
 * Indexes a question bank in the constructor, then has run() pass each question in turn through
 * the checks. The construction steps fill members that those checks read, so they finish before
 * run() starts. Questions are numbered from 1, one above their index in entries_, and warnings go
 * out through the sink that run() stores.
 */
#include "tools/reviewer.h"

#include <utility>

namespace lumavorn::banktool::review {

Reviewer::Reviewer(const std::vector<QuestionRecord>& records, std::vector<int> sheetRows)
    : records_(records), sheetRows_(std::move(sheetRows)) {
    for (std::size_t i = 0; i < records.size(); ++i) entries_.push_back(entryOf(i + 1, records[i]));
    isPerson_.assign(entries_.size(), false);
    for (const Entry* entry : personQuestions(entries_)) isPerson_[entry->number - 1] = true;
    // Questions are visited in ascending order, so looking at the last number alone drops repeats:
    // a word twice in question 7 posts 7 once. The lists stay sorted, as the binary search in
    // inPostings() needs.
    auto post = [](std::vector<std::size_t>& list, std::size_t number) {
        if (list.empty() || list.back() != number) list.push_back(number);
    };
    for (Entry& entry : entries_) {
        entry.tokens = tokensOf(entry.text);
        for (std::string_view token : entry.tokens) {
            post(byWord_[std::string(token)], entry.number);
            post(byStem_[stemOf(token)], entry.number);
        }
    }
    indexDerivations();
    profileForms();
    findCommonForms();
    indexProfiles();
    prepareSharedAnswers();
    prepareSurnames();
    prepareFirstNames();
    prepareUnits();
}

std::string Reviewer::named(std::size_t number) const {
    std::string name = "question " + std::to_string(number);
    if (number - 1 < sheetRows_.size() && sheetRows_[number - 1] > 0)
        name += " (spreadsheet row " + std::to_string(sheetRows_[number - 1]) + ")";
    return name;
}

// Warnings come question by question, in the order of the checks.
void Reviewer::run(const WarningSink& sink) {
    sink_ = &sink;
    for (const Entry& entry : entries_) {
        commonFormsAt(entry);
        giveAwaysAt(entry);
        sharedAnswersAt(entry.number);
        rowBreaksAt(entry.number);
        surnamesAt(entry);
        firstNamesAt(entry);
        unitsAt(entry);
        answerListsAt(entry);
        missingFormsAt(entry);
    }
}

}  // namespace lumavorn::banktool::review
