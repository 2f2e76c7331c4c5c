/*
 * Turns one table row into a question record: the first cell is the question, the next four its
 * answers. Each cell is cleaned, then the question is laid out and the answers are upper-cased,
 * checked for length and repeats, and padded to their fixed field. Once the four slots are
 * settled, the ones still blank may take accent-free or capital forms of the answers. Changes and
 * refusals go to the caller's list of notes, and a refused row gives no record.
 */
#include "tools/row_importer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "quiz/judging.h"
#include "state/game_state.h"
#include "tools/answer_forms.h"
#include "tools/bank_source.h"
#include "tools/cell_cleaner.h"
#include "tools/import_text.h"

namespace lumavorn::banktool {
namespace {

constexpr std::size_t kSlots = 4;
// Two blanks must follow an answer in its 64-byte field for the game to
// match it when typed (see the judging rules).
constexpr std::size_t kLongestAnswer = kAnswerBytes - 2;

// One row of the table made into a record, or refused.
class RowImporter {
  public:
    RowImporter(const TableRow& row, char separator, std::vector<ImportNote>& notes,
                LetterFolder& folder)
        : row_(row), separator_(separator), notes_(notes), folder_(folder) {}

    std::optional<QuestionRecord> run() {
        QuestionRecord record;
        const std::optional<std::string> question = questionField();
        bool answered = false;
        for (std::size_t k = 0; k < kSlots; ++k) {
            // Columns count from 1 and column 1 is the question, so slot 0 reads column 2 and slot
            // 3 reads column 5. A short row still gets all its slots padded.
            const std::size_t column = k + 2;
            if (column > row_.cells.size()) {
                record.answers[k] = padded("", kAnswerBytes);
                continue;
            }
            std::string answer = answerText(column);
            // A repeat leaves its slot blank, which makes room for an accent form later.
            if (repeatsAnEarlierAnswer(record, k, answer, column)) answer.clear();
            answered = answered || !answer.empty();
            record.answers[k] = padded(answer, kAnswerBytes);
        }
        for (std::size_t column = kSlots + 2; column <= row_.cells.size(); ++column) {
            const std::string_view cell = row_.cells[column - 1];
            if (isBlank(cell)) continue;
            note(column, "answer " + singleQuoted(trimmed(cell, true, true)) +
                             " dropped: a question holds four answers");
        }
        // The refusal was noted in questionField(). Returning only here lets the notes on the
        // row's answers be gathered as well, so one import shows what is wrong in the whole row.
        if (!question) return std::nullopt;
        if (!answered) {
            std::string why = "the question has no answer";
            if (row_.cells.size() == 1)
                why += " (the row is one cell: no " + separatorName(separator_) +
                       " between cells; --separator names the table's separator)";
            return refuse(1, why);
        }
        if (refused_) return std::nullopt;
        record.questionText = *question;
        // Runs last, because it may fill only the slots that the row's own answers left blank.
        addAccentForms(record);
        return record;
    }

  private:
    // Compares with the earlier slots after dropping their padding, so ROME in column 3 matches a
    // padded ROME in slot 0 and is noted as repeating answer 1. An empty answer never counts as a
    // repeat.
    bool repeatsAnEarlierAnswer(const QuestionRecord& record, std::size_t slot,
                                const std::string& answer, std::size_t column) {
        for (std::size_t k = 0; k < slot && !answer.empty(); ++k) {
            if (trimmed(record.answers[k], false, true) != answer) continue;
            note(column, "answer " + singleQuoted(toUtf8(answer)) + " repeats answer " +
                             std::to_string(k + 1) + ": left out");
            return true;
        }
        return false;
    }

    // An accented answer gets, in the free slots, the forms a player types:
    // the PC's capital letters, and no accents at all.
    void addAccentForms(QuestionRecord& record) {
        for (std::size_t k = 0; k < kSlots; ++k) {
            const std::string answer(trimmed(record.answers[k], false, true));
            if (answer.empty()) continue;
            for (const AnswerForm& form : accentForms(answer)) {
                // A form the record already accepts needs no slot; this includes forms added
                // earlier in this loop.
                if (accepts(record, form.text)) continue;
                const auto free = std::find_if(record.answers.begin(), record.answers.end(),
                                               [](const std::string& a) { return isBlank(a); });
                const std::string described =
                    singleQuoted(toUtf8(form.text)) + " (" + form.why + ")";
                if (free == record.answers.end()) {
                    // Goes on to the next form instead of stopping, so that each form left without
                    // a slot gets its own note. The column k + 2 is that of the answer the form
                    // comes from.
                    note(k + 2, "no free answer slot for the form " + described);
                    continue;
                }
                *free = padded(form.text, kAnswerBytes);
                note(k + 2, "the form " + described + " added as answer " +
                                std::to_string(free - record.answers.begin() + 1));
            }
        }
    }

    // Asks the game's own judging with a fresh state, so that a form counts as present by the same
    // rule that marks a player's answer, not by a plain comparison of texts.
    static bool accepts(const QuestionRecord& record, const std::string& typed) {
        GameState state;
        state.typedAnswer = typed;
        return judgeAnswer(state, record) == JudgeOutcome::Correct;
    }

    // Cleans one cell and trims both ends. Leading blanks are noted when something follows them;
    // trailing blanks go silently, and a cell of blanks alone comes back empty without a note
    // about blanks.
    std::optional<std::string> cleaned(std::size_t column) {
        CellCleaner cleaner(folder_);
        std::string bytes = cleaner.clean(row_.cells[column - 1]);
        for (std::string& change : cleaner.changes()) note(column, std::move(change));
        const std::string_view front = trimmed(bytes, true, false);
        if (front.size() != bytes.size() && !isBlank(bytes)) note(column, "leading blanks removed");
        return std::string(trimmed(front, false, true));
    }

    std::optional<std::string> questionField() {
        const std::optional<std::string> text = cleaned(1);
        if (!text) return std::nullopt;
        if (text->empty()) return refuse(1, "the question is empty");
        // The length is checked on the cleaned text, before the layout step, which can still
        // refuse the question with an error of its own.
        if (text->size() > kRecordBytes) {
            return refuse(1, "the question is " + std::to_string(text->size()) +
                                 " characters; a question holds 128");
        }
        Conversion laidOut = layOutQuestion(*text);
        if (!laidOut.error.empty()) return refuse(1, laidOut.error);
        return laidOut.bytes;
    }

    std::string answerText(std::size_t column) {
        std::optional<std::string> answer = cleaned(column);
        if (!answer) return "";
        const std::string before = *answer;
        // Only a to z change here. Accented letters keep their bytes, and addAccentForms() offers
        // their other forms.
        for (char& c : *answer) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (*answer != before)
            note(column, "upper-cased: " + singleQuoted(toUtf8(before)) + " is now " +
                             singleQuoted(toUtf8(*answer)));
        // With a 64-byte field the limit is 62, so an answer of 63 characters is left out. That
        // alone does not refuse the row: run() does so only when no other answer remains.
        if (answer->size() > kLongestAnswer) {
            notes_.push_back({row_.number, static_cast<int>(column), false,
                              "answer " + std::to_string(column - 1) + " is " +
                                  std::to_string(answer->size()) +
                                  " characters; an answer holds at most " +
                                  std::to_string(kLongestAnswer) + ": left out",
                              0, true});
            return "";
        }
        return *answer;
    }

    void note(std::size_t column, std::string message, bool refused = false) {
        notes_.push_back({row_.number, static_cast<int>(column), refused, std::move(message), 0});
    }

    // Returns nullopt itself, so that a caller can note the reason and leave in one statement,
    // whatever kind of optional it returns.
    std::nullopt_t refuse(std::size_t column, std::string why) {
        note(column, "row refused: " + why, true);
        refused_ = true;
        return std::nullopt;
    }

    const TableRow& row_;
    char separator_;
    std::vector<ImportNote>& notes_;
    LetterFolder& folder_;
    bool refused_ = false;
};

}  // namespace

std::optional<QuestionRecord> importRow(const TableRow& row, char separator,
                                        std::vector<ImportNote>& notes, LetterFolder& folder) {
    return RowImporter(row, separator, notes, folder).run();
}

}  // namespace lumavorn::banktool
