#include "tools/bank_source.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "console/cp437.h"
#include "console/utf8.h"

namespace lumavorn::banktool {
namespace {

constexpr std::size_t kQuestionBytes = kRecordBytes;
constexpr std::size_t kSlots = 4;
// The UTF-8 form of U+FEFF, which some editors put at the start of a file. Left in place, it would
// keep the first line from being seen as a comment or a "Q:" line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string hexCodePoint(char32_t c) {
    // The longest result is "U+", eight hex digits and the closing zero, 11 bytes. Short values
    // are filled up to four digits, so a tab gives U+0009.
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

}  // namespace

std::optional<char32_t> decodeCodePoint(std::string_view& in) {
    const utf8::Decoded d = utf8::decode(in);
    if (d.kind != utf8::Decoded::Kind::Character) return std::nullopt;
    in.remove_prefix(d.length);
    return d.codePoint;
}

namespace {

std::string_view trimRight(std::string_view text, std::string_view blanks = " ") {
    const std::size_t end = text.find_last_not_of(blanks);
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace

std::string padded(std::string_view text, std::size_t width) {
    std::string bytes(text);
    // resize also cuts: a text longer than the field would lose its end without a word, so the
    // callers here check the length first.
    bytes.resize(width, ' ');
    return bytes;
}

Conversion toGameBytes(std::string_view utf8) {
    Conversion result;
    while (!utf8.empty()) {
        const std::optional<char32_t> c = decodeCodePoint(utf8);
        // One bad character throws away what was converted before it, so bytes and an error are
        // not returned together.
        if (!c) return {"", "the text is not valid UTF-8"};
        const std::optional<std::uint8_t> byte = cp437::fromUnicode(*c);
        if (!byte) {
            return {"",
                    "character " + hexCodePoint(*c) + " has no form in the game's character set"};
        }
        result.bytes.push_back(static_cast<char>(*byte));
    }
    return result;
}

std::string toUtf8(std::string_view gameBytes) {
    std::string text;
    for (char b : gameBytes) text += cp437::utf8(static_cast<std::uint8_t>(b));
    return text;
}

Conversion layOutQuestion(std::string_view text) {
    if (text.size() <= kRowWidth) return {padded(text, kQuestionBytes), ""};
    // The search covers 81 characters because the blank itself is dropped: 80 letters and a blank
    // at index 80 still fill the first row exactly. With 75 letters, a blank and LONGWORD, the
    // last blank in reach is at index 75, so the first row gets 75 letters and five blanks.
    const std::size_t blank = text.substr(0, kRowWidth + 1).find_last_of(' ');
    if (blank == std::string_view::npos) {
        return {"",
                "no blank in the first 81 characters to break the question at: a word would "
                "cross from the first screen row to the second"};
    }
    const std::string_view rest = text.substr(blank + 1);
    const std::size_t room = kQuestionBytes - kRowWidth;
    if (rest.size() > room) {
        return {"", "the question does not fit: " + std::to_string(rest.size()) +
                        " characters go to the second screen row, which holds " +
                        std::to_string(room)};
    }
    return {padded(text.substr(0, blank), kRowWidth) + padded(rest, room), ""};
}

std::string questionLine(std::string_view field) {
    const std::string_view first = field.substr(0, kRowWidth);
    // min keeps substr from throwing on a field shorter than one row; the second row is then
    // empty.
    const std::string_view second = trimRight(field.substr(std::min(field.size(), kRowWidth)));
    if (second.empty()) return std::string(trimRight(first));
    // The readable form, when it lays out the same; otherwise the first row
    // with its blanks, which always does.
    std::string line = std::string(trimRight(first)) + " " + std::string(second);
    // Take a first row of 30 letters and 50 blanks, and TWO on the second. Joined by one blank
    // they are 34 characters, which layOutQuestion would put on one row, so the comparison fails.
    // The longer form below has its joining blank at index 80, the last place searched, so the
    // break falls there whatever the first row holds.
    if (layOutQuestion(line).bytes == field) return line;
    return std::string(first) + " " + std::string(second);
}

namespace {

struct PendingQuestion {
    int line = 0;
    int sheetRow = 0;
    std::string text;
    std::vector<std::pair<int, std::string>> answers;
};

// Reads the source line by line; a question is compiled once its last
// answer has been seen.
class SourceReader {
  public:
    void readLine(int number, std::string_view line);
    // Closes first, since the last question need not be followed by a blank line. The result is
    // moved out, so the reader is used up after this call.
    ParsedSource finish() {
        close();
        return std::move(result_);
    }

  private:
    void open(int number, std::string_view text);
    void addAnswer(int number, std::string_view text);
    void close();
    bool compileQuestion(const PendingQuestion& pending, SourceQuestion& question);
    bool compileAnswer(int line, std::string_view text, std::string& field);
    // The row comes from the pending question, so close() must keep pending_ set until compiling
    // is over. An error outside a question gets row 0.
    void error(int line, std::string message) {
        const int row = pending_ ? pending_->sheetRow : 0;
        result_.errors.push_back({line, std::move(message), row});
    }
    void noteSheetRow(int number, std::string_view comment);

    std::optional<PendingQuestion> pending_;
    int sheetRow_ = 0;       // of the last row comment
    int sheetRowLine_ = -1;  // its line
    ParsedSource result_;
};

// The text after "Q:" or "A:"; the blank after the colon is not part of it.
std::string_view afterTag(std::string_view line) {
    line.remove_prefix(2);
    // Only one blank goes, so an answer may begin with blanks: "A:  UP" gives " UP". A bare "A:"
    // gives an empty answer that still takes a slot.
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    return line;
}

void SourceReader::readLine(int number, std::string_view line) {
    // Only the end is trimmed. This drops the \r of CRLF line ends and makes a line of blanks
    // count as blank, while an indented "A:" still fails as an unknown line.
    line = trimRight(line, " \t\r");
    if (!line.empty() && line.front() == '#') return noteSheetRow(number, line);
    if (line.empty()) {
        close();
    } else if (line.starts_with("Q:")) {
        open(number, afterTag(line));
    } else if (line.starts_with("A:")) {
        addAnswer(number, afterTag(line));
    } else {
        error(number, "expected a 'Q:' or 'A:' line, a '#' comment or a blank line");
    }
}

// "# spreadsheet row 4": the row of the question on the next line.
void SourceReader::noteSheetRow(int number, std::string_view comment) {
    if (!comment.starts_with(kSheetRowComment)) return;
    const std::string_view digits = comment.substr(kSheetRowComment.size());
    int row = 0;
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), row);
    // A comment whose rest is not wholly a positive number that fits an int counts as an ordinary
    // comment, with no error.
    if (status != std::errc{} || end != digits.data() + digits.size() || row <= 0) return;
    sheetRow_ = row;
    sheetRowLine_ = number;
}

void SourceReader::open(int number, std::string_view text) {
    // Closes the previous question, so a "Q:" line right after an answer needs no blank line
    // before it.
    close();
    const int row = sheetRowLine_ == number - 1 ? sheetRow_ : 0;
    pending_ = PendingQuestion{number, row, std::string(text), {}};
}

void SourceReader::addAnswer(int number, std::string_view text) {
    if (!pending_) {
        error(number, "an 'A:' line must follow its 'Q:' line (a blank line ends a question)");
    } else if (pending_->answers.size() == kSlots) {
        // The extra answer is dropped and the question still compiles with its four, so only the
        // error list tells that the source has a mistake.
        error(number, "a question has at most 4 answers");
    } else {
        pending_->answers.emplace_back(number, std::string(text));
    }
}

void SourceReader::close() {
    if (!pending_) return;
    SourceQuestion question;
    // A question that fails is left out, and the ones after it move up by one. Positions in the
    // result therefore match the source only when there are no errors.
    if (compileQuestion(*pending_, question)) result_.questions.push_back(std::move(question));
    pending_.reset();
}

bool SourceReader::compileQuestion(const PendingQuestion& pending, SourceQuestion& question) {
    question.line = pending.line;
    question.sheetRow = pending.sheetRow;
    bool ok = true;
    if (pending.answers.empty()) {
        error(pending.line, "the question has no 'A:' line");
        ok = false;
    }
    Conversion text = toGameBytes(pending.text);
    // Converts before laying out because rows are measured in game bytes: an e-acute is two bytes
    // in UTF-8 but one here.
    if (text.error.empty()) text = layOutQuestion(text.bytes);
    if (!text.error.empty()) {
        error(pending.line, "question: " + text.error);
        ok = false;
    }
    question.record.questionText = text.bytes;
    for (std::size_t k = 0; k < kSlots; ++k) {
        // Slots without a line become full fields of blanks, not empty strings, so all four have
        // the same width.
        question.record.answers[k] = std::string(kAnswerBytes, ' ');
        if (k >= pending.answers.size()) continue;
        const auto& [line, answer] = pending.answers[k];
        question.answerLines[k] = line;
        // compileAnswer stands left of && so that it runs even after a failure, and each bad
        // answer of the question is reported.
        ok = compileAnswer(line, answer, question.record.answers[k]) && ok;
    }
    return ok;
}

bool SourceReader::compileAnswer(int line, std::string_view text, std::string& field) {
    const Conversion answer = toGameBytes(text);
    if (!answer.error.empty()) {
        error(line, "answer: " + answer.error);
        return false;
    }
    if (answer.bytes.size() > kAnswerBytes) {
        error(line, "the answer is " + std::to_string(answer.bytes.size()) +
                        " characters; an answer field holds 64");
        return false;
    }
    field = padded(answer.bytes, kAnswerBytes);
    return true;
}

}  // namespace

ParsedSource parseSource(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    SourceReader reader;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        reader.readLine(++number, text.substr(0, end));
        // A last line without a newline is read like the others, and a newline at the very end
        // adds no extra line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return reader.finish();
}

namespace {

std::string fieldName(std::size_t slot) {
    return slot == 0 ? "the question" : "answer " + std::to_string(slot);
}

void appendQuestion(std::string& out, const QuestionRecord& record) {
    const std::string line = toUtf8(questionLine(record.questionText));
    out += line.empty() ? "Q:\n" : "Q: " + line + "\n";
    std::size_t used = 1;  // at least one "A:" line, even for an empty set
    for (std::size_t k = 0; k < kSlots; ++k) {
        // Blank answers before the last filled one are written too, to keep later ones in their
        // slots: NORTH, blank, III, blank gives used = 3 and a bare "A:" in the middle.
        if (!trimRight(record.answers[k]).empty()) used = k + 1;
    }
    for (std::size_t k = 0; k < used; ++k) {
        const std::string answer = toUtf8(trimRight(record.answers[k]));
        out += answer.empty() ? "A:\n" : "A: " + answer + "\n";
    }
}

}  // namespace

Decompiled decompile(const std::vector<QuestionRecord>& records,
                     const std::vector<int>& sheetRows) {
    Decompiled result;
    result.text = "# " + std::to_string(records.size()) +
                  (records.size() == 1 ? " question\n" : " questions\n");
    for (std::size_t n = 0; n < records.size(); ++n) {
        const QuestionRecord& record = records[n];
        std::array<std::string_view, kSlots + 1> fields = {record.questionText};
        for (std::size_t k = 0; k < kSlots; ++k) fields[k + 1] = record.answers[k];
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // An error does not stop the text from being written, so a caller must look at the
            // errors before using it.
            if (fields[f].find('\0') == std::string_view::npos) continue;
            result.errors.push_back("record " + std::to_string(n + 1) + ": " + fieldName(f) +
                                    " holds byte 0, which the source cannot express");
        }
        // The blank line goes before the row comment, not after it, because the parser takes the
        // row only from the line directly above "Q:".
        result.text += "\n";
        if (n < sheetRows.size() && sheetRows[n] > 0)
            result.text += std::string(kSheetRowComment) + std::to_string(sheetRows[n]) + "\n";
        appendQuestion(result.text, record);
    }
    return result;
}

}  // namespace lumavorn::banktool
