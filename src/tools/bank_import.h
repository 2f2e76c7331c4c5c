#pragma once
// Questions from a spreadsheet: a CSV or TSV table with one question per row
// (the question, then up to four answers) becomes question source. What the
// table holds that the bank cannot is changed where that is safe, and every
// change is reported with its row and column; a row that cannot be kept
// whole is refused.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"

namespace lumavorn::banktool {

enum class TableFormat { Csv, Tsv };

struct TableRow {
    int number = 0;  // 1-based, as a spreadsheet numbers its rows
    std::vector<std::string> cells;
};

struct TableError {
    int row = 0;
    std::string message;
};

// CSV after RFC 4180 (quoted fields with commas, line breaks and doubled
// quotes; CRLF or LF); TSV as text/tab-separated-values (a tab between
// fields, one line per row, no quoting). A byte order mark is dropped.
struct SplitTable {
    std::vector<TableRow> rows;
    std::vector<TableError> errors;  // rows that could not be read; left out of `rows`
};

SplitTable splitTable(std::string_view text, TableFormat format);

struct ImportNote {
    int row = 0;
    int column = 0;  // 0: the whole row
    bool refused = false;
    std::string message;
};

struct Imported {
    std::vector<QuestionRecord> records;
    std::vector<ImportNote> notes;  // in row and column order
    bool anyRefused() const;
};

Imported importTable(std::string_view text, TableFormat format);

// "FILE: row 3, column 2: ..." for the reader.
std::string describeNote(const std::string& file, const ImportNote& note);

// The import command: args are [--csv|--tsv] FILE [SOURCE]. Writes the
// source to SOURCE, or to `out` without one. Returns the exit status.
int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lumavorn::banktool
