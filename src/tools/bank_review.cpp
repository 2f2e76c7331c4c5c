#include "tools/bank_review.h"

#include <algorithm>
#include <map>
#include <utility>

#include "tools/reviewer.h"

namespace lumavorn::banktool {
namespace {

using review::isDigit;
using review::trimRight;
using review::wordsOf;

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
                     "warning about them is fine ('# reviewed: 12 40 reason')",
                 "a malformed review note"});
        }
    }
    return result;
}

void reviewRecords(const std::vector<QuestionRecord>& records, const ReviewNotes& notes,
                   const FindingSink& sink, const std::vector<int>& sheetRows) {
    for (const Finding& problem : notes.problems) sink(problem);
    std::map<std::vector<std::size_t>, std::size_t> noteFor;  // the first note on those numbers
    for (std::size_t i = 0; i < notes.notes.size(); ++i)
        noteFor.emplace(notes.notes[i].questions, i);
    std::vector<bool> used(notes.notes.size(), false);
    review::Reviewer(records, sheetRows).run([&](review::Warning w) {
        if (const auto note = noteFor.find(w.questions); note != noteFor.end()) {
            used[note->second] = true;
            return;
        }
        // The numbers of a source's questions are not on its lines.
        std::string numbers;
        for (std::size_t q : w.questions) numbers += std::to_string(q) + " ";
        w.finding.message += " (if it is fine: '# reviewed: " + numbers + "why')";
        sink(std::move(w.finding));
    });
    for (std::size_t i = 0; i < notes.notes.size(); ++i) {
        if (used[i]) continue;
        std::string numbers;
        for (std::size_t q : notes.notes[i].questions) numbers += " " + std::to_string(q);
        sink({Severity::Warning, 0, -1,
              "line " + std::to_string(notes.notes[i].line) + ": the review note for question" +
                  (notes.notes[i].questions.size() > 1 ? "s" : "") + numbers +
                  " explains no warning: remove it or correct its numbers",
              "a review note that explains no warning"});
    }
}

std::vector<Finding> reviewRecords(const std::vector<QuestionRecord>& records,
                                   const ReviewNotes& notes) {
    std::vector<Finding> findings;
    reviewRecords(records, notes, [&](Finding f) { findings.push_back(std::move(f)); });
    return findings;
}

}  // namespace lumavorn::banktool
