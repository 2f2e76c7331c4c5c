#pragma once
// Questions from a spreadsheet: a CSV or TSV table with one question per row
// (the question, then up to four answers) becomes question source. What the
// table holds that the bank cannot is changed where that is safe, and every
// change is reported with its row and column; a row that cannot be kept
// whole is refused.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bank/question_bank.h"

namespace lumavorn::banktool {

// ---- the text of the file ----

enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Windows1252 };

// The file's bytes as UTF-8. A byte order mark (UTF-8, UTF-16 LE or BE)
// says how the text is encoded; UTF-16 without one is recognised by its zero
// bytes; text that is not valid UTF-8 is read as Windows-1252, the encoding
// spreadsheet programs use for "CSV" on Western systems.
struct DecodedText {
    std::string utf8;
    TextEncoding encoding = TextEncoding::Utf8;
    std::vector<std::string> notes;  // what the reader should know, once each
    std::string error;               // the text cannot be read at all
};

DecodedText decodeTable(std::string_view bytes);

// ---- splitting it into rows and cells ----

struct TableRow {
    int number = 0;  // 1-based, as a spreadsheet numbers its rows
    std::vector<std::string> cells;
};

struct TableError {
    int row = 0;
    int column = 0;
    std::string message;
    // Rows after it that its quote read into a cell (a quote never closed, or
    // one closed only on a later line with text after it), lost with it: how
    // many, and which, as runs of row numbers (first, last).
    int swallowed = 0;
    std::vector<std::pair<int, int>> swallowedRows;
};

// CSV after RFC 4180 (quoted fields with separators, line breaks and doubled
// quotes; CRLF or LF), with `separator` between fields (a comma, or the
// semicolon of European exports). With a tab, the cells of TSV: a cell is
// unquoted only when it is quoted whole, as exporters write a cell holding a
// tab, quote or line break; any other quote is text.
struct SplitTable {
    std::vector<TableRow> rows;
    std::vector<TableError> errors;  // rows that could not be read; left out of `rows`
};

SplitTable splitTable(std::string_view text, char separator);

// The one of `candidates` that splits the table best: the most rows into two
// or more cells, then the most rows with the same number of cells; the first
// candidate on a tie.
char guessSeparator(std::string_view text, std::string_view candidates);

// ---- importing ----

enum class HeaderRow { Guess, Skip, Keep };

struct ImportOptions {
    // The separators the table may use: one of them is chosen from the
    // table. One character forces it.
    std::string separators = ",;\t";
    HeaderRow header = HeaderRow::Guess;
};

struct ImportNote {
    int row = 0;
    int column = 0;  // 0: the whole row
    bool refused = false;
    std::string message;
    int alsoRefused = 0;  // following rows refused with this one
};

struct Imported {
    std::vector<QuestionRecord> records;
    std::vector<std::string> fileNotes;  // about the whole file: encoding, separator
    std::vector<ImportNote> notes;       // in row and column order
    std::string error;                   // the file could not be read as a table
    bool anyRefused() const;
    int refusedRows() const;
};

Imported importTable(std::string_view bytes, const ImportOptions& options = {});

// "FILE: row 3, column 2: ..." for the reader.
std::string describeNote(const std::string& file, const ImportNote& note);

// The import command: args are [--csv|--tsv] [--separator C]
// [--header|--no-header] FILE [SOURCE]. Writes the source to SOURCE, or to
// `out` without one. Returns the exit status.
int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lumavorn::banktool
