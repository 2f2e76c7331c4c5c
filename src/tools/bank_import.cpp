/*
 * Turns the bytes of a table into question records and a list of notes that say, row by row, what
 * was skipped, refused or doubted. The bytes are decoded, a separator is settled, the text is
 * split into rows, and each row that is neither blank nor a header goes through importRow. Repeats
 * are taken out once all rows are read, and the notes are sorted last. Throughout, result.records
 * and result.rows run in parallel: entry i of one is the table row number of entry i of the other.
 * The counting methods work from the notes alone.
 */
#include "tools/bank_import.h"

#include <algorithm>
#include <set>

#include "tools/header_row.h"
#include "tools/letter_fold.h"
#include "tools/repeated_questions.h"
#include "tools/row_importer.h"

namespace lumavorn::banktool {

bool Imported::anyRefused() const {
    return std::any_of(notes.begin(), notes.end(), [](const ImportNote& n) { return n.refused; });
}

// A row can have several refused notes, so row numbers go through a set; rows swallowed by a
// broken cell have no number here and are added as a count. Two refused notes on row 4, one with
// alsoRefused 2, give 1 + 2 = 3.
int Imported::refusedRows() const {
    std::set<int> rows;
    int more = 0;
    for (const ImportNote& n : notes) {
        if (!n.refused) continue;
        rows.insert(n.row);
        more += n.alsoRefused;
    }
    return static_cast<int>(rows.size()) + more;
}

int Imported::cellsLeftOut() const {
    return static_cast<int>(std::count_if(notes.begin(), notes.end(),
                                          [](const ImportNote& n) { return n.cellLeftOut; }));
}

int Imported::rowsLeftOut() const {
    return static_cast<int>(std::count_if(notes.begin(), notes.end(),
                                          [](const ImportNote& n) { return n.rowLeftOut; }));
}

namespace {

// "row 4", "rows 4-6", "rows 3, 5-7 and 9": the first few runs, then how
// many more.
std::string rowsNamed(const std::vector<std::pair<int, int>>& runs, int count) {
    constexpr std::size_t kRunsNamed = 6;
    auto run = [](const std::pair<int, int>& r) {
        return std::to_string(r.first) + (r.second > r.first ? "-" + std::to_string(r.second) : "");
    };
    std::string text = count == 1 ? "row " : "rows ";
    int named = 0;
    // With seven single rows only six are named and " and 1 more" follows; " and " joins the last
    // run only when no run is cut off, so the word does not appear twice.
    const std::size_t shown = std::min(runs.size(), kRunsNamed);
    for (std::size_t i = 0; i < shown; ++i) {
        const bool last = i + 1 == shown && shown == runs.size();
        text += (i == 0 ? "" : last ? " and " : ", ") + run(runs[i]);
        named += runs[i].second - runs[i].first + 1;
    }
    return named < count ? text + " and " + std::to_string(count - named) + " more" : text;
}

// Row 1 asks nothing while most rows after it ask a question.
bool unlikeTheRows(const TableRow& first, const std::vector<TableRow>& rows) {
    const auto asks = [](const TableRow& row) {
        return !row.cells.empty() && row.cells[0].find('?') != std::string::npos;
    };
    std::size_t others = 0;
    std::size_t asking = 0;
    for (const TableRow& row : rows) {
        // The first row is recognised by its address, so `first` must be an element of `rows`; a
        // copy would be counted among the others.
        if (&row == &first || allBlank(row)) continue;
        ++others;
        asking += asks(row) ? 1 : 0;
    }
    // A strict majority: 2 asking rows of 4 are not enough, 3 of 4 are.
    return !asks(first) && others > 0 && asking * 2 > others;
}

// A question asked twice is left out at its later row; one that only looks
// much like an earlier one is kept, for the author to look at.
void leaveOutRepeats(Imported& result) {
    std::vector<std::string> texts;
    for (const QuestionRecord& record : result.records) texts.push_back(record.questionText);
    std::vector<bool> repeat(texts.size(), false);
    for (const RepeatedQuestion& r : findRepeatedQuestions(texts)) {
        // Row numbers are looked up while result.rows is still whole, since the indexes found
        // refer to the list before anything is erased.
        const std::string earlier = std::to_string(result.rows[r.earlier]);
        ImportNote note{result.rows[r.index], 0, false, "", 0, false, r.exact};
        note.message = r.exact ? "left out: repeats the question of row " + earlier
                               : "looks much like the question of row " + earlier +
                                     ": make sure the two do not ask the same";
        result.notes.push_back(std::move(note));
        repeat[r.index] = r.exact;
    }
    // Erasing from the back keeps the indexes still to be visited valid.
    for (std::size_t i = texts.size(); i-- > 0;) {
        if (!repeat[i]) continue;
        result.records.erase(result.records.begin() + static_cast<std::ptrdiff_t>(i));
        result.rows.erase(result.rows.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace

// Only a failed decoding sets `error`, and then nothing else is filled in. Refused rows do not
// stop the import: the remaining records are still returned.
Imported importTable(std::string_view bytes, const ImportOptions& options) {
    Imported result;
    const DecodedText decoded = decodeTable(bytes);
    if (!decoded.error.empty()) {
        result.error = decoded.error;
        return result;
    }
    result.fileNotes = decoded.notes;
    const std::string_view text = decoded.utf8;
    const char separator = options.separators.size() == 1
                               ? options.separators[0]
                               : guessSeparator(text, options.separators);
    // Noted only when there was a choice of separators and the guess was not the comma.
    if (options.separators.size() > 1 && separator != ',') {
        result.fileNotes.push_back("cells separated by " + separatorName(separator) +
                                   " (--separator chooses another)");
    }
    const SplitTable table = splitTable(text, separator);
    for (const TableError& e : table.errors) {
        std::string message = "row refused: " + e.message;
        if (e.swallowed > 0) {
            message += ": " + rowsNamed(e.swallowedRows, e.swallowed) +
                       (e.swallowed == 1 ? " is" : " are") + " read into the cell and refused too";
        }
        // The swallowed count becomes alsoRefused, which refusedRows() adds to its total.
        result.notes.push_back({e.row, e.column, true, std::move(message), e.swallowed});
    }
    LetterFolder folder;  // one for the table: its transliterators are costly to make
    for (const TableRow& row : table.rows) {
        if (allBlank(row)) {
            result.notes.push_back({row.number, 0, false, "empty row skipped", 0});
            continue;
        }
        // Blank rows are dealt with before this, so an empty row 1 is reported as empty even under
        // Skip, and row 2 is never taken for a header.
        if (row.number == 1 && options.header != HeaderRow::Keep &&
            (options.header == HeaderRow::Skip || isHeader(row))) {
            result.notes.push_back({row.number, 0, false,
                                    options.header == HeaderRow::Skip
                                        ? "header row skipped (--header)"
                                        : "header row skipped",
                                    0});
            continue;
        }
        // Only a warning: the row goes on to importRow below.
        if (row.number == 1 && options.header == HeaderRow::Guess && looksLikeHeader(row) &&
            unlikeTheRows(row, table.rows)) {
            result.notes.push_back({row.number, 0, false,
                                    "this row looks like the names of the columns, in words not "
                                    "known as such: it is read as a question (--header skips it)",
                                    0});
        }
        if (auto record = importRow(row, separator, result.notes, folder)) {
            result.records.push_back(std::move(*record));
            result.rows.push_back(row.number);
        }
    }
    leaveOutRepeats(result);
    // Notes come from splitting, reading and the repeat search in turn, so they are sorted after
    // all three. Column 0, the whole row, comes before its cells, and a stable sort keeps notes on
    // the same cell in the order they were made.
    std::stable_sort(result.notes.begin(), result.notes.end(),
                     [](const ImportNote& a, const ImportNote& b) {
                         return a.row != b.row ? a.row < b.row : a.column < b.column;
                     });
    return result;
}

std::string describeNote(const std::string& file, const ImportNote& note) {
    std::string where = file + ": row " + std::to_string(note.row);
    if (note.column > 0) where += ", column " + std::to_string(note.column);
    return where + ": " + note.message;
}

}  // namespace lumavorn::banktool
