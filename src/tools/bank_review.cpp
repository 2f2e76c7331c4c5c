/*
 * Reads the review notes out of a question source and uses them to filter the warnings of
 * review::Reviewer. Parsing sorts each note's question numbers, which then serve, with the note's
 * kind, as the key a warning is looked up by. A matching note silences the warning; otherwise the
 * warning goes to the sink with the text of a note that would keep it. Notes that silenced nothing
 * are reported last, once the reviewer has run.
 */
#include "tools/bank_review.h"

#include <algorithm>
#include <map>
#include <optional>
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

namespace {

// The note a comment line holds, by its tag; nothing for other comments.
std::optional<ReviewNote> noteOf(int number, std::string_view line) {
    constexpr std::string_view kTag = "reviewed:";
    if (!line.starts_with('#')) return std::nullopt;
    line.remove_prefix(1);
    // A line with nothing but blanks after the '#' gives npos, and the min with the size keeps
    // remove_prefix within the line.
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    const bool forms = line.starts_with(kFormsNoteTag);
    if (!forms && !line.starts_with(kTag)) return std::nullopt;
    ReviewNote note{number, {}, "", forms};
    for (std::string_view word : wordsOf(line.substr((forms ? kFormsNoteTag : kTag).size()))) {
        // Once the reason has begun, later numbers belong to it: '3 1 seen in 2 films' gives
        // questions 1 and 3 and the reason 'seen in 2 films'.
        if (!note.reason.empty() || !isNumber(word)) {
            note.reason += (note.reason.empty() ? "" : " ") + std::string(word);
        } else {
            note.questions.push_back(std::stoul(std::string(word)));
        }
    }
    // Sorting makes '2 1' and '1 2' the same lookup key, and brings a zero to the front, where
    // wellFormed looks for it.
    std::sort(note.questions.begin(), note.questions.end());
    return note;
}

bool wellFormed(const ReviewNote& note) {
    if (note.questions.empty() || note.questions.front() == 0) return false;
    if (note.forms) return note.questions.size() == 1;
    return note.questions.size() <= 2 && !note.reason.empty();
}

Finding malformed(const ReviewNote& note) {
    return {Severity::Warning, 0, -1,
            "line " + std::to_string(note.line) +
                (note.forms ? ": a forms note names one question number ('# forms as written: 12')"
                            : ": a review note names one or two question numbers and then why "
                              "the warning about them is fine ('# reviewed: 12 40 reason')"),
            "a malformed review note"};
}

}  // namespace

ReviewNotes readReviewNotes(std::string_view sourceText) {
    ReviewNotes result;
    int number = 0;
    while (!sourceText.empty()) {
        const std::size_t end = std::min(sourceText.find('\n'), sourceText.size());
        const std::string_view line = trimRight(sourceText.substr(0, end), " \t\r");
        // Steps past the newline; a last line without one has end equal to the size, so end + 1
        // must be cut back.
        sourceText.remove_prefix(std::min(end + 1, sourceText.size()));
        std::optional<ReviewNote> note = noteOf(++number, line);
        if (!note) continue;
        if (wellFormed(*note)) {
            result.notes.push_back(std::move(*note));
        } else {
            result.problems.push_back(malformed(*note));
        }
    }
    return result;
}

namespace {

// What the warning says last: the note that would keep it.
std::string keepingNote(const review::Warning& w) {
    std::string numbers;
    for (std::size_t q : w.questions) numbers += (numbers.empty() ? "" : " ") + std::to_string(q);
    if (w.aboutForms)
        return " (if the answers are as you want them: '# " + std::string(kFormsNoteTag) + " " +
               numbers + "')";
    return " (if it is fine: '# reviewed: " + numbers + " why')";
}

Finding staleNote(const ReviewNote& note) {
    std::string numbers;
    for (std::size_t q : note.questions) numbers += " " + std::to_string(q);
    return {Severity::Warning, 0, -1,
            "line " + std::to_string(note.line) + ": the " + (note.forms ? "forms" : "review") +
                " note for question" + (note.questions.size() > 1 ? "s" : "") + numbers +
                " explains no warning: remove it or correct its numbers",
            "a review note that explains no warning"};
}

}  // namespace

void reviewRecords(const std::vector<QuestionRecord>& records, const ReviewNotes& notes,
                   const FindingSink& sink, const std::vector<int>& sheetRows) {
    for (const Finding& problem : notes.problems) sink(problem);
    // The first note on those numbers, of each kind.
    std::map<std::pair<bool, std::vector<std::size_t>>, std::size_t> noteFor;
    // emplace keeps the entry already there, so a second note of the same kind and numbers is
    // never marked used and is reported as stale.
    for (std::size_t i = 0; i < notes.notes.size(); ++i)
        noteFor.emplace(std::pair(notes.notes[i].forms, notes.notes[i].questions), i);
    std::vector<bool> used(notes.notes.size(), false);
    // The warning is taken by value because its message is extended and then moved into the sink.
    review::Reviewer(records, sheetRows).run([&](review::Warning w) {
        if (const auto note = noteFor.find(std::pair(w.aboutForms, w.questions));
            note != noteFor.end()) {
            used[note->second] = true;
            return;
        }
        // The numbers of a source's questions are not on its lines.
        w.finding.message += keepingNote(w);
        sink(std::move(w.finding));
    });
    // Waits for run to end, since any warning up to the last may still use a note.
    for (std::size_t i = 0; i < notes.notes.size(); ++i) {
        if (!used[i]) sink(staleNote(notes.notes[i]));
    }
}

std::vector<Finding> reviewRecords(const std::vector<QuestionRecord>& records,
                                   const ReviewNotes& notes) {
    std::vector<Finding> findings;
    reviewRecords(records, notes, [&](Finding f) { findings.push_back(std::move(f)); });
    return findings;
}

}  // namespace lumavorn::banktool
