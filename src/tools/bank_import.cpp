#include "tools/bank_import.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "console/cp437.h"
#include "tools/bank_lint.h"
#include "tools/bank_source.h"

namespace lumavorn::banktool {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSlots = 4;
// Two blanks must follow an answer in its 64-byte field for the game to
// match it when typed (see the judging rules).
constexpr std::size_t kLongestAnswer = kAnswerBytes - 2;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// ---- splitting the table ----

bool atLineBreak(std::string_view text, std::size_t at) {
    return text[at] == '\n' || text[at] == '\r';
}

// Past the line break at `at` (CRLF, LF or a lone CR).
std::size_t afterLineBreak(std::string_view text, std::size_t at) {
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

// The CSV reader: one record at a time, as RFC 4180 describes it.
class CsvReader {
  public:
    explicit CsvReader(std::string_view text) : text_(text) {}

    void readAll(SplitTable& table) {
        int number = 0;
        while (at_ < text_.size()) readRecord(++number, table);
    }

  private:
    void readRecord(int number, SplitTable& table) {
        TableRow row{number, {}};
        std::optional<std::string> error;
        for (;;) {
            std::string cell;
            const bool quoted = at_ < text_.size() && text_[at_] == '"';
            if (quoted) {
                readQuoted(cell, row.cells.size() + 1, error);
            } else {
                while (at_ < text_.size() && text_[at_] != ',' && !atLineBreak(text_, at_))
                    cell += text_[at_++];
            }
            row.cells.push_back(std::move(cell));
            if (at_ >= text_.size()) break;
            if (text_[at_] == ',') {
                ++at_;
                continue;
            }
            at_ = afterLineBreak(text_, at_);
            break;
        }
        if (error) {
            table.errors.push_back({number, *error});
        } else {
            table.rows.push_back(std::move(row));
        }
    }

    // From the opening quote to the end of the field. Text between the
    // closing quote and the next comma is kept, but the row is not.
    void readQuoted(std::string& cell, std::size_t column, std::optional<std::string>& error) {
        ++at_;
        for (;;) {
            if (at_ >= text_.size()) {
                if (!error) {
                    error = "column " + std::to_string(column) +
                            ": the quoted field is not closed before the end of the file";
                }
                return;
            }
            const char c = text_[at_++];
            if (c != '"') {
                cell += c;
            } else if (at_ < text_.size() && text_[at_] == '"') {
                cell += '"';
                ++at_;
            } else {
                break;
            }
        }
        if (at_ < text_.size() && text_[at_] != ',' && !atLineBreak(text_, at_) && !error) {
            error = "column " + std::to_string(column) +
                    ": text after the closing quote (a quote inside a quoted field is written "
                    "twice)";
        }
        while (at_ < text_.size() && text_[at_] != ',' && !atLineBreak(text_, at_))
            cell += text_[at_++];
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

void splitTsv(std::string_view text, SplitTable& table) {
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        TableRow row{++number, {""}};
        while (at < text.size() && !atLineBreak(text, at)) {
            if (text[at] == '\t') {
                row.cells.emplace_back();
            } else {
                row.cells.back() += text[at];
            }
            ++at;
        }
        if (at < text.size()) at = afterLineBreak(text, at);
        table.rows.push_back(std::move(row));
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
};
constexpr std::array<Substitute, 10> kSubstitutes = {{
    {0x2018, "'"},
    {0x2019, "'"},
    {0x201A, "'"},
    {0x2032, "'"},
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, "\""},
    {0x2013, "-"},
    {0x2014, "-"},
    {0x2026, "..."},
}};

std::string singleQuoted(std::string_view text) {
    return "'" + std::string(text) + "'";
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
                char name[8];
                std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned char>(utf8[0]));
                replace(std::string("byte ") + name + ", which is not UTF-8,", "?", bytes);
                utf8.remove_prefix(1);
                continue;
            }
            const std::string_view character = before.substr(0, before.size() - utf8.size());
            if (*c == '\n' || *c == '\r') {
                // CRLF is one break, as between rows.
                if (*c == '\r' && utf8.starts_with('\n')) utf8.remove_prefix(1);
                replace("line break", " ", bytes);
            } else if (*c < 32 || *c == 127) {
                replace("control character " + codePointName(*c), " ", bytes);
            } else if (const auto byte = cp437::fromUnicode(*c); byte && *byte >= 32) {
                bytes += static_cast<char>(*byte);
            } else {
                const auto sub = std::find_if(kSubstitutes.begin(), kSubstitutes.end(),
                                              [&](const Substitute& s) { return s.from == *c; });
                replace(
                    codePointName(*c) + " " + std::string(character) + " (not in code page 437)",
                    sub != kSubstitutes.end() ? sub->to : "?", bytes);
            }
        }
        return bytes;
    }

    std::vector<std::string> changes() const {
        std::vector<std::string> lines;
        for (const Replacement& r : replaced_) {
            lines.push_back(r.what + " replaced by " + singleQuoted(r.by) +
                            (r.times > 1 ? " (" + std::to_string(r.times) + " times)" : ""));
        }
        return lines;
    }

  private:
    void replace(const std::string& what, std::string_view by, std::string& bytes) {
        bytes += by;
        const auto known = std::find_if(replaced_.begin(), replaced_.end(),
                                        [&](const Replacement& r) { return r.what == what; });
        if (known != replaced_.end()) {
            ++known->times;
        } else {
            replaced_.push_back({what, std::string(by), 1});
        }
    }

    std::vector<Replacement> replaced_;
};

std::string_view trimmed(std::string_view text, bool front, bool back) {
    if (front) text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (back) text = text.substr(0, text.find_last_not_of(' ') + 1);
    return text;
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string lowered(std::string_view text) {
    std::string lower(trimmed(text, true, true));
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
}

// "Question", "Answer 1", "A2" ...: a first row like that names the columns.
bool isHeader(const TableRow& row) {
    const std::string first = lowered(row.cells[0]);
    if (first != "question" && first != "q") return false;
    return std::all_of(row.cells.begin() + 1, row.cells.end(), [](const std::string& cell) {
        std::string name = lowered(cell);
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        const std::size_t digits = name.find_first_of("0123456789");
        const std::string word = name.substr(0, digits);
        const bool numbered = digits == std::string::npos ||
                              name.find_first_not_of("0123456789", digits) == std::string::npos;
        return name.empty() || ((word == "answer" || word == "a") && numbered);
    });
}

// One row of the table made into a record, or refused.
class RowImporter {
  public:
    RowImporter(const TableRow& row, std::vector<ImportNote>& notes) : row_(row), notes_(notes) {}

    std::optional<QuestionRecord> run() {
        QuestionRecord record;
        const std::optional<std::string> question = questionField();
        bool answered = false;
        for (std::size_t k = 0; k < kSlots; ++k) {
            const std::size_t column = k + 2;
            const std::string answer =
                column <= row_.cells.size() ? answerText(column) : std::string();
            answered = answered || !answer.empty();
            record.answers[k] = padded(answer, kAnswerBytes);
        }
        for (std::size_t column = kSlots + 2; column <= row_.cells.size(); ++column) {
            const std::string_view cell = row_.cells[column - 1];
            if (isBlank(cell)) continue;
            note(column, "answer " + singleQuoted(trimmed(cell, true, true)) +
                             " dropped: a question holds four answers");
        }
        if (!question) return std::nullopt;
        if (!answered) return refuse(1, "the question has no answer");
        record.questionText = *question;
        return record;
    }

  private:
    std::string cleaned(std::size_t column) {
        CellCleaner cleaner;
        std::string bytes = cleaner.clean(row_.cells[column - 1]);
        for (std::string& change : cleaner.changes()) note(column, std::move(change));
        const std::string_view front = trimmed(bytes, true, false);
        if (front.size() != bytes.size() && !isBlank(bytes)) note(column, "leading blanks removed");
        return std::string(trimmed(front, false, true));
    }

    std::optional<std::string> questionField() {
        const std::string text = cleaned(1);
        if (text.empty()) return refuse(1, "the question is empty");
        if (text.size() > kRecordBytes) {
            return refuse(1, "the question is " + std::to_string(text.size()) +
                                 " characters; a question holds 128");
        }
        Conversion laidOut = layOutQuestion(text);
        if (!laidOut.error.empty()) return refuse(1, laidOut.error);
        return laidOut.bytes;
    }

    std::string answerText(std::size_t column) {
        std::string answer = cleaned(column);
        const std::string before = answer;
        for (char& c : answer) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (answer != before)
            note(column, "upper-cased: " + singleQuoted(toUtf8(before)) + " is now " +
                             singleQuoted(toUtf8(answer)));
        if (answer.size() > kLongestAnswer) {
            const std::string cut(trimmed(answer.substr(0, kLongestAnswer), false, true));
            note(column, "cut at 62 characters: " +
                             singleQuoted(toUtf8(answer.substr(cut.size()))) + " dropped");
            answer = cut;
        }
        return answer;
    }

    void note(std::size_t column, std::string message, bool refused = false) {
        notes_.push_back({row_.number, static_cast<int>(column), refused, std::move(message)});
    }

    std::nullopt_t refuse(std::size_t column, std::string why) {
        note(column, "row refused: " + why, true);
        return std::nullopt;
    }

    const TableRow& row_;
    std::vector<ImportNote>& notes_;
};

}  // namespace

SplitTable splitTable(std::string_view text, TableFormat format) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    SplitTable table;
    if (format == TableFormat::Csv) {
        CsvReader(text).readAll(table);
    } else {
        splitTsv(text, table);
    }
    return table;
}

bool Imported::anyRefused() const {
    return std::any_of(notes.begin(), notes.end(), [](const ImportNote& n) { return n.refused; });
}

Imported importTable(std::string_view text, TableFormat format) {
    const SplitTable table = splitTable(text, format);
    Imported result;
    for (const TableError& e : table.errors)
        result.notes.push_back({e.row, 0, true, "row refused: " + e.message});
    for (const TableRow& row : table.rows) {
        if (std::all_of(row.cells.begin(), row.cells.end(), isBlank)) {
            result.notes.push_back({row.number, 0, false, "empty row skipped"});
            continue;
        }
        if (row.number == 1 && isHeader(row)) {
            result.notes.push_back({row.number, 0, false, "header row skipped"});
            continue;
        }
        if (auto record = RowImporter(row, result.notes).run())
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

std::optional<std::string> readWhole(const fs::path& path, std::ostream& err) {
    std::error_code ignored;
    std::ifstream in(path, std::ios::binary);
    if (!in || fs::is_directory(path, ignored)) {
        err << path.string() << ": cannot read the file\n";
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        err << path.string() << ": cannot read the file\n";
        return std::nullopt;
    }
    return text;
}

// Through a temporary beside it, so an old source is never left half written.
bool writeWhole(const fs::path& path, const std::string& text, std::ostream& err) {
    const fs::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (out) {
            out.close();
            std::error_code error;
            fs::rename(temporary, path, error);
            if (!error) return true;
        }
    }
    std::error_code ignored;
    fs::remove(temporary, ignored);
    err << path.string() << ": cannot write the file\n";
    return false;
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

}  // namespace

int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<TableFormat> format;
    std::vector<std::string> paths;
    for (const std::string& arg : args) {
        if (arg == "--csv" || arg == "--tsv") {
            format = arg == "--csv" ? TableFormat::Csv : TableFormat::Tsv;
        } else if (arg.size() > 1 && arg[0] == '-') {
            err << "import: unknown option '" << arg << "'\n";
            return 2;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty() || paths.size() > 2) {
        err << "usage: lumavorn-bank import [--csv|--tsv] FILE [SOURCE]\n";
        return 2;
    }
    const fs::path table = paths[0];
    if (!format) {
        std::string extension = lowered(table.extension().string());
        format = extension == ".tsv" || extension == ".tab" ? TableFormat::Tsv : TableFormat::Csv;
    }
    if (paths.size() == 2 && sameFile(table, paths[1])) {
        err << paths[1] << ": is the table being imported; name another file for the source\n";
        return 2;
    }
    const std::optional<std::string> text = readWhole(table, err);
    if (!text) return 2;
    const Imported imported = importTable(*text, *format);
    for (const ImportNote& note : imported.notes) err << describeNote(table.string(), note) << "\n";
    const Decompiled source = decompile(imported.records);
    if (paths.size() == 2) {
        if (!writeWhole(paths[1], source.text, err)) return 2;
    } else {
        out << source.text << std::flush;
    }
    const auto refused = std::count_if(imported.notes.begin(), imported.notes.end(),
                                       [](const ImportNote& n) { return n.refused; });
    err << "imported " << counted(imported.records.size(), "question") << " from "
        << table.string();
    if (paths.size() == 2) err << " into " << paths[1];
    err << (refused > 0 ? "; " + counted(refused, "row") + " refused" : "") << "\n";
    return refused > 0 ? 1 : 0;
}

}  // namespace lumavorn::banktool
