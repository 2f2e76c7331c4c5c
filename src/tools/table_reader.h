#pragma once
// A table's text split into rows and cells: CSV after RFC 4180, or TSV.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumavorn::banktool {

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

// A row of blank cells only: no row of the author's.
bool allBlank(const TableRow& row);
// "commas", "semicolons", "tabs" or the character quoted.
std::string separatorName(char separator);

}  // namespace lumavorn::banktool
