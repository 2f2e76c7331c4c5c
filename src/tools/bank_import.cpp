#include "tools/bank_import.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "console/cp437.h"
#include "console/utf8.h"
#include "tools/bank_lint.h"
#include "tools/bank_source.h"
#include "tools/safe_files.h"

namespace lumavorn::banktool {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

constexpr std::size_t kSlots = 4;
// Two blanks must follow an answer in its 64-byte field for the game to
// match it when typed (see the judging rules).
constexpr std::size_t kLongestAnswer = kAnswerBytes - 2;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// ---- decoding the file ----

std::string byteName(unsigned char b) {
    char name[8];
    std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned>(b));
    return name;
}

DecodedText decodeUtf16(std::string_view bytes, bool littleEndian) {
    DecodedText decoded;
    decoded.encoding = littleEndian ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
    const auto unitAt = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return littleEndian ? first | (second << 8) : (first << 8) | second;
    };
    const std::size_t units = bytes.size() / 2;
    std::size_t invalid = bytes.size() % 2;
    decoded.utf8.reserve(bytes.size());
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        char32_t c = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 &&
            unitAt(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(++i) - 0xDC00);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            c = kReplacementCharacter;
            ++invalid;
        }
        utf8::append(decoded.utf8, c);
    }
    if (bytes.size() % 2 != 0) utf8::append(decoded.utf8, kReplacementCharacter);
    if (invalid > 0) {
        decoded.notes.push_back(std::to_string(invalid) +
                                (invalid == 1 ? " piece that is" : " pieces that are") +
                                " not valid UTF-16 read as U+FFFD (rows holding it are refused)");
    }
    return decoded;
}

// A byte order mark is the usual sign of UTF-16; without one, text that is
// mostly ASCII has a zero in every other byte.
std::optional<bool> utf16WithoutMark(std::string_view bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return std::nullopt;
    std::array<std::size_t, 2> zeros{};
    for (std::size_t i = 0; i < bytes.size(); ++i) zeros[i % 2] += bytes[i] == '\0';
    const std::size_t units = bytes.size() / 2;
    if (zeros[0] == 0 && zeros[1] * 2 >= units) return true;
    if (zeros[1] == 0 && zeros[0] * 2 >= units) return false;
    return std::nullopt;
}

// Windows-1252: Latin-1 with printable characters in 0x80..0x9F; its five
// undefined bytes are read as the control characters Windows reads them as.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string fromWindows1252(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        utf8::append(text, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char32_t{b});
    }
    return text;
}

// Where the text stops being UTF-8, if it does.
std::optional<std::size_t> firstNonUtf8(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        if (static_cast<unsigned char>(rest[0]) < 0x80) {
            rest.remove_prefix(1);
        } else if (!decodeCodePoint(rest)) {
            return text.size() - rest.size();
        }
    }
    return std::nullopt;
}

// ---- splitting the table ----

bool atLineBreak(std::string_view text, std::size_t at) {
    return text[at] == '\n' || text[at] == '\r';
}

// Past the line break at `at` (CRLF, LF or a lone CR).
std::size_t afterLineBreak(std::string_view text, std::size_t at) {
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool allBlank(const TableRow& row) {
    return std::all_of(row.cells.begin(), row.cells.end(),
                       [](const std::string& cell) { return isBlank(cell); });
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

// ---- cleaning the cells ----

std::string codePointName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// Spreadsheets put typographic marks where a player types plain ones.
struct Substitute {
    char32_t from;
    std::string_view to;
    std::string_view why;
};
constexpr std::array<Substitute, 11> kSubstitutes = {{
    {0x2018, "'", "not in code page 437"},
    {0x2019, "'", "not in code page 437"},
    {0x201A, "'", "not in code page 437"},
    {0x2032, "'", "not in code page 437"},
    {0x201C, "\"", "not in code page 437"},
    {0x201D, "\"", "not in code page 437"},
    {0x201E, "\"", "not in code page 437"},
    {0x2013, "-", "not in code page 437"},
    {0x2014, "-", "not in code page 437"},
    {0x2026, "...", "not in code page 437"},
    // Code page 437 has it, but no player can type it.
    {0x00A0, " ", "a no-break space"},
}};

std::string singleQuoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

std::string timesSuffix(int times) {
    return times > 1 ? " (" + std::to_string(times) + " times)" : "";
}

// A character replaced in a cell, reported once however often it occurs.
struct Replacement {
    std::string what;  // "line break", "U+2019 ’ (not in code page 437)" ...
    std::string by;
    int times = 0;
};

class CellCleaner {
  public:
    // The cell in game bytes, with every change noted for the cell.
    std::string clean(std::string_view utf8) {
        std::string bytes;
        while (!utf8.empty()) {
            const std::string_view before = utf8;
            const std::optional<char32_t> c = decodeCodePoint(utf8);
            if (!c) {
                // The decoded table is UTF-8 throughout; kept for safety.
                count(missing_, "byte " + byteName(static_cast<unsigned char>(utf8[0])));
                utf8.remove_prefix(1);
                continue;
            }
            const std::string_view character = before.substr(0, before.size() - utf8.size());
            const auto sub = std::find_if(kSubstitutes.begin(), kSubstitutes.end(),
                                          [&](const Substitute& s) { return s.from == *c; });
            if (*c == '\n' || *c == '\r') {
                // CRLF is one break, as between rows.
                if (*c == '\r' && utf8.starts_with('\n')) utf8.remove_prefix(1);
                replace("line break", " ", bytes);
            } else if (*c < 32 || *c == 127) {
                replace("control character " + codePointName(*c), " ", bytes);
            } else if (sub != kSubstitutes.end()) {
                replace(codePointName(*c) + " " + std::string(character) + " (" +
                            std::string(sub->why) + ")",
                        sub->to, bytes);
            } else if (const auto byte = cp437::fromUnicode(*c); byte && *byte >= 32) {
                bytes += static_cast<char>(*byte);
            } else if (*c == kReplacementCharacter) {
                count(missing_, codePointName(*c) + " (where the file could not be decoded)");
            } else {
                count(missing_, codePointName(*c) + " " + std::string(character));
            }
        }
        return bytes;
    }

    std::vector<std::string> changes() const {
        std::vector<std::string> lines;
        for (const Replacement& r : replaced_)
            lines.push_back(r.what + " replaced by " + singleQuoted(r.by) + timesSuffix(r.times));
        return lines;
    }

    // Why the cell cannot be kept: characters the game cannot show.
    std::optional<std::string> refusal() const {
        if (missing_.empty()) return std::nullopt;
        std::string list;
        for (std::size_t i = 0; i < missing_.size(); ++i) {
            if (i > 0) list += i + 1 == missing_.size() ? " and " : ", ";
            list += missing_[i].what + timesSuffix(missing_[i].times);
        }
        return list + (missing_.size() == 1 ? " is" : " are") +
               " not in code page 437, the game's character set";
    }

  private:
    static void count(std::vector<Replacement>& list, const std::string& what,
                      std::string_view by = {}) {
        const auto known = std::find_if(list.begin(), list.end(),
                                        [&](const Replacement& r) { return r.what == what; });
        if (known != list.end()) {
            ++known->times;
        } else {
            list.push_back({what, std::string(by), 1});
        }
    }

    void replace(const std::string& what, std::string_view by, std::string& bytes) {
        bytes += by;
        count(replaced_, what, by);
    }

    std::vector<Replacement> replaced_;
    std::vector<Replacement> missing_;
};

std::string_view trimmed(std::string_view text, bool front, bool back) {
    if (front) text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (back) text = text.substr(0, text.find_last_not_of(' ') + 1);
    return text;
}

std::string lowered(std::string_view text) {
    std::string lower(trimmed(text, true, true));
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
}

// The words of a column name, lower-cased: letters and digits; "Answer1"
// and "A2" give their number as a word of its own.
std::vector<std::string> wordsOf(std::string_view cell) {
    std::vector<std::string> words;
    std::string word;
    const auto flush = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    for (const char c : lowered(cell)) {
        const bool digit = c >= '0' && c <= '9';
        if (digit || (c >= 'a' && c <= 'z')) {
            const bool wasDigit = !word.empty() && word.back() >= '0' && word.back() <= '9';
            if (!word.empty() && digit != wasDigit) flush();
            word += c;
        } else {
            flush();
        }
    }
    flush();
    return words;
}

// A short label, not a question: a few words and no question mark.
bool isLabel(std::string_view cell, const std::vector<std::string>& words) {
    return !words.empty() && words.size() <= 4 && cell.find('?') == std::string_view::npos;
}

bool hasWord(const std::vector<std::string>& words, std::initializer_list<std::string_view> any) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
        return std::find(any.begin(), any.end(), w) != any.end();
    });
}

bool namesQuestionColumn(std::string_view cell) {
    const std::vector<std::string> words = wordsOf(cell);
    return isLabel(cell, words) && (hasWord(words, {"question", "questions"}) || words[0] == "q");
}

bool namesAnswerColumn(std::string_view cell) {
    const std::vector<std::string> words = wordsOf(cell);
    return isBlank(cell) ||
           (isLabel(cell, words) && (hasWord(words, {"answer", "answers"}) || words[0] == "a"));
}

// "Question", "Questions,Answers", "Question text,Correct answer,Also
// accepted", "Q,A1,A2" ...: a first row like that names the columns.
bool isHeader(const TableRow& row) {
    if (!namesQuestionColumn(row.cells[0])) return false;
    if (row.cells.size() > 1 && !namesAnswerColumn(row.cells[1])) return false;
    return std::all_of(row.cells.begin() + 1, row.cells.end(), [](const std::string& cell) {
        return isBlank(cell) || isLabel(cell, wordsOf(cell));
    });
}

// One row of the table made into a record, or refused.
class RowImporter {
  public:
    RowImporter(const TableRow& row, char separator, std::vector<ImportNote>& notes)
        : row_(row), separator_(separator), notes_(notes) {}

    std::optional<QuestionRecord> run() {
        QuestionRecord record;
        const std::optional<std::string> question = questionField();
        bool answered = false;
        for (std::size_t k = 0; k < kSlots; ++k) {
            const std::size_t column = k + 2;
            if (column > row_.cells.size()) {
                record.answers[k] = padded("", kAnswerBytes);
                continue;
            }
            answered = answered || !isBlank(row_.cells[column - 1]);
            record.answers[k] = padded(answerText(column), kAnswerBytes);
        }
        for (std::size_t column = kSlots + 2; column <= row_.cells.size(); ++column) {
            const std::string_view cell = row_.cells[column - 1];
            if (isBlank(cell)) continue;
            note(column, "answer " + singleQuoted(trimmed(cell, true, true)) +
                             " dropped: a question holds four answers");
        }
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
        return record;
    }

  private:
    std::optional<std::string> cleaned(std::size_t column) {
        CellCleaner cleaner;
        std::string bytes = cleaner.clean(row_.cells[column - 1]);
        for (std::string& change : cleaner.changes()) note(column, std::move(change));
        if (const std::optional<std::string> why = cleaner.refusal()) return refuse(column, *why);
        const std::string_view front = trimmed(bytes, true, false);
        if (front.size() != bytes.size() && !isBlank(bytes)) note(column, "leading blanks removed");
        return std::string(trimmed(front, false, true));
    }

    std::optional<std::string> questionField() {
        const std::optional<std::string> text = cleaned(1);
        if (!text) return std::nullopt;
        if (text->empty()) return refuse(1, "the question is empty");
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
        for (char& c : *answer) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (*answer != before)
            note(column, "upper-cased: " + singleQuoted(toUtf8(before)) + " is now " +
                             singleQuoted(toUtf8(*answer)));
        if (answer->size() > kLongestAnswer) {
            refuse(column, "the answer is " + std::to_string(answer->size()) +
                               " characters; an answer holds 62 (two blanks must follow it in "
                               "its 64-byte field for a typed answer to match)");
            return "";
        }
        return *answer;
    }

    void note(std::size_t column, std::string message, bool refused = false) {
        notes_.push_back({row_.number, static_cast<int>(column), refused, std::move(message), 0});
    }

    std::nullopt_t refuse(std::size_t column, std::string why) {
        note(column, "row refused: " + why, true);
        refused_ = true;
        return std::nullopt;
    }

    const TableRow& row_;
    char separator_;
    std::vector<ImportNote>& notes_;
    bool refused_ = false;
};

}  // namespace

DecodedText decodeTable(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv))
        return {"",
                TextEncoding::Utf8,
                {},
                "the text is UTF-32, which is not read: save the table "
                "as UTF-8 or UTF-16"};
    if (bytes.starts_with("\xFF\xFE"sv)) return decodeUtf16(bytes.substr(2), true);
    if (bytes.starts_with("\xFE\xFF"sv)) return decodeUtf16(bytes.substr(2), false);
    const bool marked = bytes.starts_with("\xEF\xBB\xBF"sv);
    if (marked) bytes.remove_prefix(3);
    if (!marked) {
        if (const std::optional<bool> little = utf16WithoutMark(bytes)) {
            DecodedText decoded = decodeUtf16(bytes, *little);
            decoded.notes.insert(decoded.notes.begin(),
                                 std::string("no byte order mark, but every other byte is zero: "
                                             "read as UTF-16 ") +
                                     (*little ? "LE" : "BE"));
            return decoded;
        }
    }
    const std::optional<std::size_t> bad = firstNonUtf8(bytes);
    if (!bad) return {std::string(bytes), TextEncoding::Utf8, {}, ""};
    DecodedText decoded{fromWindows1252(bytes), TextEncoding::Windows1252, {}, ""};
    const auto line =
        std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(*bad), '\n') + 1;
    decoded.notes.push_back("line " + std::to_string(line) + ": byte " +
                            byteName(static_cast<unsigned char>(bytes[*bad])) +
                            " is not UTF-8: the file is read as Windows-1252");
    return decoded;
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

bool Imported::anyRefused() const {
    return std::any_of(notes.begin(), notes.end(), [](const ImportNote& n) { return n.refused; });
}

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
    const std::size_t shown = std::min(runs.size(), kRunsNamed);
    for (std::size_t i = 0; i < shown; ++i) {
        const bool last = i + 1 == shown && shown == runs.size();
        text += (i == 0 ? "" : last ? " and " : ", ") + run(runs[i]);
        named += runs[i].second - runs[i].first + 1;
    }
    return named < count ? text + " and " + std::to_string(count - named) + " more" : text;
}

}  // namespace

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
        result.notes.push_back({e.row, e.column, true, std::move(message), e.swallowed});
    }
    for (const TableRow& row : table.rows) {
        if (allBlank(row)) {
            result.notes.push_back({row.number, 0, false, "empty row skipped", 0});
            continue;
        }
        if (row.number == 1 && options.header != HeaderRow::Keep &&
            (options.header == HeaderRow::Skip || isHeader(row))) {
            result.notes.push_back({row.number, 0, false,
                                    options.header == HeaderRow::Skip
                                        ? "header row skipped (--header)"
                                        : "header row skipped",
                                    0});
            continue;
        }
        if (auto record = RowImporter(row, separator, result.notes).run())
            result.records.push_back(std::move(*record));
    }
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

namespace {

// The table ("-": standard input), refused unread when it is not a regular
// file or holds more than kTextLimit bytes.
std::optional<std::string> readWhole(const fs::path& path, std::ostream& err) {
    TextRead read = readTextFile(path, kTextLimit, true);
    if (!read.error.empty()) {
        err << read.error << "\n";
        return std::nullopt;
    }
    return std::move(read.text);
}

// Through a fresh temporary beside it (or in place, for something that is not
// a regular file), so an old source is never left half written.
bool writeWhole(const fs::path& path, const std::string& text, std::ostream& err) {
    const std::string error = replaceFile(path, text);
    if (error.empty()) return true;
    err << error << "\n" << path.string() << ": not written\n";
    return false;
}

}  // namespace

namespace {

constexpr std::string_view kImportUsage =
    "usage: lumavorn-bank import [--csv|--tsv] [--separator C] [--header|--no-header] FILE "
    "[SOURCE]\n";

// The character --separator names: itself, or "tab" ("\t") for a tab.
std::optional<char> separatorNamed(const std::string& name) {
    if (name == "tab" || name == "\\t" || name == "\t") return '\t';
    if (name.size() != 1 || name[0] == '"' || name[0] == '\r' || name[0] == '\n' ||
        static_cast<unsigned char>(name[0]) >= 0x80)
        return std::nullopt;
    return name[0];
}

// Two options of a pair that exclude each other given together.
bool conflicting(std::optional<std::string>& chosen, const std::string& arg, std::ostream& err) {
    if (chosen && *chosen != arg) {
        err << "import: " << *chosen << " and " << arg << " cannot be given together\n"
            << kImportUsage;
        return true;
    }
    chosen = arg;
    return false;
}

}  // namespace

int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> format;
    std::optional<std::string> header;
    std::optional<char> separator;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--csv" || arg == "--tsv") {
            if (conflicting(format, arg, err)) return 2;
        } else if (arg == "--header" || arg == "--no-header") {
            if (conflicting(header, arg, err)) return 2;
        } else if (arg == "--separator" || arg.starts_with("--separator=")) {
            if (arg == "--separator" && i + 1 == args.size()) {
                err << "import: --separator needs a character\n" << kImportUsage;
                return 2;
            }
            const std::string name = arg == "--separator" ? args[++i] : arg.substr(12);
            separator = separatorNamed(name);
            if (!separator) {
                err << "import: --separator '" << name
                    << "': name one ASCII character other than a quote or a line break, or "
                       "'tab'\n";
                return 2;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            err << "import: unknown option '" << arg << "'\n" << kImportUsage;
            return 2;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty() || paths.size() > 2) {
        err << kImportUsage;
        return 2;
    }
    if (format == "--tsv" && separator && *separator != '\t') {
        err << "import: --tsv reads cells separated by tabs; --separator names another\n"
            << kImportUsage;
        return 2;
    }
    const fs::path table = paths[0];
    ImportOptions options;
    if (separator) {
        options.separators = std::string(1, *separator);
    } else if (format) {
        options.separators = *format == "--csv" ? ",;" : "\t";
    } else if (const std::string extension = lowered(table.extension().string());
               extension == ".tsv" || extension == ".tab") {
        options.separators = "\t";
    }
    if (header) options.header = *header == "--header" ? HeaderRow::Skip : HeaderRow::Keep;
    if (const std::string why = outputOverInput(paths.size() == 2 ? paths[1] : "-", {table});
        !why.empty()) {
        err << why << "\nnothing written\n";
        return 2;
    }
    const std::optional<std::string> text = readWhole(table, err);
    if (!text) return 2;
    const Imported imported = importTable(*text, options);
    if (!imported.error.empty()) {
        err << table.string() << ": " << imported.error << "\n";
        return 2;
    }
    for (const std::string& note : imported.fileNotes)
        err << table.string() << ": " << note << "\n";
    for (const ImportNote& note : imported.notes) err << describeNote(table.string(), note) << "\n";
    const Decompiled source = decompile(imported.records);
    if (paths.size() == 2 && paths[1] != "-") {
        if (!writeWhole(paths[1], source.text, err)) return 2;
    } else if (!(out << source.text << std::flush)) {
        return 2;  // the program's end says why, with the system's reason
    }
    const int refused = imported.refusedRows();
    err << "imported " << counted(imported.records.size(), "question") << " from "
        << table.string();
    if (paths.size() == 2) err << " into " << paths[1];
    err << (refused > 0 ? "; " + counted(static_cast<std::size_t>(refused), "row") + " refused"
                        : "")
        << "\n";
    return refused > 0 ? 1 : 0;
}

}  // namespace lumavorn::banktool
