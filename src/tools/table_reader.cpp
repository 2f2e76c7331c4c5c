#include "tools/table_reader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "tools/import_text.h"

namespace lumavorn::banktool {
namespace {

bool atLineBreak(std::string_view text, std::size_t at) {
    return text[at] == '\n' || text[at] == '\r';
}

// Past the line break at `at` (CRLF, LF or a lone CR).
std::size_t afterLineBreak(std::string_view text, std::size_t at) {
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

void swallow(TableError& error, int row) {
    ++error.swallowed;
    if (!error.swallowedRows.empty() && error.swallowedRows.back().second + 1 == row) {
        error.swallowedRows.back().second = row;
    } else {
        error.swallowedRows.emplace_back(row, row);
    }
}

// One record at a time, as RFC 4180 describes it, with any separator.
class TableReader {
  public:
    TableReader(std::string_view text, char separator)
        : text_(text), separator_(separator), wholeQuotesOnly_(separator == '\t') {}

    void readAll(SplitTable& table) {
        while (at_ < text_.size()) readRecord(table);
    }

  private:
    bool atCellEnd(std::size_t at) const {
        return at >= text_.size() || text_[at] == separator_ || atLineBreak(text_, at);
    }

    void readRecord(SplitTable& table) {
        const int number = ++number_;
        TableRow row{number, {}};
        std::optional<TableError> error;
        std::optional<std::size_t> unclosed;  // where a quote that never closes opened
        std::vector<int> spanned;             // rows a faulty quote read into its cell
        for (;;) {
            std::string cell;
            const int column = static_cast<int>(row.cells.size()) + 1;
            if (at_ < text_.size() && text_[at_] == '"') {
                if (wholeQuotesOnly_) {
                    if (!readWholeQuoted(cell)) readPlain(cell);
                } else {
                    readQuoted(cell, TableError{number, column, "", 0, {}}, error, unclosed,
                               spanned);
                }
            } else {
                readPlain(cell);
            }
            row.cells.push_back(std::move(cell));
            if (at_ >= text_.size()) break;
            if (text_[at_] == separator_) {
                ++at_;
                continue;
            }
            at_ = afterLineBreak(text_, at_);
            break;
        }
        if (swallowedBy_) {
            // Read into an earlier unclosed quote: lost with that row.
            if (error || !allBlank(row)) swallow(table.errors[*swallowedBy_], number);
            for (const int lost : spanned) swallow(table.errors[*swallowedBy_], lost);
        } else if (error) {
            table.errors.push_back(std::move(*error));
            for (const int lost : spanned) swallow(table.errors.back(), lost);
            if (unclosed) swallowedBy_ = table.errors.size() - 1;
        } else {
            table.rows.push_back(std::move(row));
        }
        if (unclosed) {
            // The rows after the line where the quote opened are read again,
            // to count them among the refused.
            const std::size_t lineEnd = text_.find_first_of("\r\n", *unclosed);
            at_ = lineEnd == std::string_view::npos ? text_.size() : afterLineBreak(text_, lineEnd);
        }
    }

    void readPlain(std::string& cell) {
        const std::size_t start = at_;
        while (!atCellEnd(at_)) ++at_;
        cell.append(text_.substr(start, at_ - start));
    }

    // The quote closing a quoted cell that opens at `opening` (a doubled
    // quote inside it is a quote), or npos. Remembered along the way, so
    // that many unclosed quotes still cost one pass over the text.
    std::size_t closingQuote(std::size_t opening) {
        std::vector<std::size_t> chain;
        std::size_t quote = text_.find('"', opening + 1);
        std::size_t closing = std::string_view::npos;
        while (quote != std::string_view::npos) {
            if (const auto known = closings_.find(quote); known != closings_.end()) {
                closing = known->second;
                break;
            }
            chain.push_back(quote);
            if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
                quote = text_.find('"', quote + 2);
                continue;
            }
            closing = quote;
            break;
        }
        for (const std::size_t q : chain) closings_[q] = closing;
        return closing;
    }

    void unquote(std::size_t closing, std::string& cell) {
        for (std::size_t at = at_ + 1; at < closing; ++at) {
            cell += text_[at];
            if (text_[at] == '"') ++at;  // the second of a doubled quote
        }
        at_ = closing + 1;
    }

    // A faulty quote that closes lines after it opened has read those lines
    // into its cell: each is a row of the author's, numbered and lost (a
    // blank one is no row lost). Returns how many lines it took.
    int spannedLines(std::size_t opening, std::size_t closing, std::vector<int>& spanned) {
        int lines = 0;
        for (std::size_t at = text_.find_first_of("\r\n", opening); at < closing;
             at = text_.find_first_of("\r\n", at)) {
            at = afterLineBreak(text_, at);
            ++lines;
            const std::size_t end = std::min(text_.find_first_of("\r\n", at), text_.size());
            if (!isBlank(text_.substr(at, end - at))) spanned.push_back(number_ + lines);
        }
        number_ += lines;
        return lines;
    }

    // From the opening quote to the end of the field. Text between the
    // closing quote and the next separator is kept, but the row is not.
    void readQuoted(std::string& cell, TableError here, std::optional<TableError>& error,
                    std::optional<std::size_t>& unclosed, std::vector<int>& spanned) {
        const std::size_t closing = closingQuote(at_);
        if (closing == std::string_view::npos) {
            here.message = "the quote that opens this cell is never closed";
            error = std::move(here);
            unclosed = at_;
            at_ = text_.size();
            return;
        }
        const std::size_t opening = at_;
        unquote(closing, cell);
        if (!atCellEnd(at_)) {
            const int lines = spannedLines(opening, closing, spanned);
            here.message = lines == 0
                               ? "text after the closing quote"
                               : "the quote that opens this cell closes only on row " +
                                     std::to_string(here.row + lines) + ", with text after it";
            here.message += " (a quote inside a quoted field is written twice)";
            if (!error) error = std::move(here);
        }
        readPlain(cell);
    }

    // A TSV cell quoted whole, as exporters quote a cell holding a tab, a
    // quote or a line break; false (and nothing read) for any other cell.
    bool readWholeQuoted(std::string& cell) {
        const std::size_t closing = closingQuote(at_);
        if (closing == std::string_view::npos || !atCellEnd(closing + 1)) return false;
        unquote(closing, cell);
        return true;
    }

    std::string_view text_;
    char separator_;
    bool wholeQuotesOnly_;
    std::size_t at_ = 0;
    int number_ = 0;                          // of the last row begun
    std::optional<std::size_t> swallowedBy_;  // index in the errors
    std::unordered_map<std::size_t, std::size_t> closings_;
};

}  // namespace

bool allBlank(const TableRow& row) {
    return std::all_of(row.cells.begin(), row.cells.end(),
                       [](const std::string& cell) { return isBlank(cell); });
}

std::string separatorName(char separator) {
    switch (separator) {
        case ',':
            return "commas";
        case ';':
            return "semicolons";
        case '\t':
            return "tabs";
        default:
            return "'" + std::string(1, separator) + "'";
    }
}

SplitTable splitTable(std::string_view text, char separator) {
    SplitTable table;
    TableReader(text, separator).readAll(table);
    return table;
}

char guessSeparator(std::string_view text, std::string_view candidates) {
    char best = candidates.empty() ? ',' : candidates[0];
    std::pair<int, int> bestScore{-1, -1};
    for (const char separator : candidates) {
        const SplitTable table = splitTable(text, separator);
        std::map<std::size_t, int> widths;  // rows of each number of cells
        int split = 0;
        for (const TableRow& row : table.rows) {
            if (row.cells.size() < 2 || allBlank(row)) continue;
            ++split;
            ++widths[row.cells.size()];
        }
        int alike = 0;
        for (const auto& [width, rows] : widths) alike = std::max(alike, rows);
        const std::pair<int, int> score{split, alike};
        if (score > bestScore) {
            best = separator;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace lumavorn::banktool
