#pragma once
// The quiz authors' source format: "Q:" lines with up to four "A:" lines,
// '#' comments and blank lines, in UTF-8. This file turns it into records
// in the game's character set and back again.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"

namespace lumavorn::banktool {

// The first row of the screen holds 80 characters of the question; the
// rest of its 128 bytes starts the second row.
inline constexpr std::size_t kRowWidth = 80;

// The text left-aligned in a field of `width` bytes, filled up with blanks.
std::string padded(std::string_view text, std::size_t width);

// A text in the game's character set, or why it cannot be one.
struct Conversion {
    std::string bytes;
    std::string error;  // empty on success
};

Conversion toGameBytes(std::string_view utf8);

// One code point taken from the front of `in`; nothing (and `in` unchanged)
// for malformed UTF-8.
std::optional<char32_t> decodeCodePoint(std::string_view& in);
std::string toUtf8(std::string_view gameBytes);

// Lays out a question of game bytes in its 128-byte field so that no word
// crosses from byte 80 to byte 81: a text longer than 80 breaks at its last
// blank at or before position 81, the blank is dropped and the rest starts
// the second row.
Conversion layOutQuestion(std::string_view text);

// The one-line text that layOutQuestion turns back into exactly this field.
std::string questionLine(std::string_view field);

// The comment import writes before each question: the spreadsheet row it
// came from ("# spreadsheet row 4"), so that the checks can name the row an
// author knows. Only the line right before a "Q:" line counts; the records
// are the same with or without it.
inline constexpr std::string_view kSheetRowComment = "# spreadsheet row ";

struct SourceQuestion {
    int line = 0;                      // of its "Q:" line
    int sheetRow = 0;                  // the spreadsheet row it came from; 0: not known
    std::array<int, 4> answerLines{};  // 0 for a slot the source leaves out
    QuestionRecord record;
};

struct SourceError {
    int line = 0;
    std::string message;
    int sheetRow = 0;  // of the question the error is in; 0: not known
};

struct ParsedSource {
    std::vector<SourceQuestion> questions;
    std::vector<SourceError> errors;
};

ParsedSource parseSource(std::string_view text);

// The source text (UTF-8) of these records. Fails only for a byte 0, which
// has no character in the source; the error names the record and field.
// `sheetRows`, where given, holds each record's spreadsheet row (0: none),
// written as the comment before its question.
struct Decompiled {
    std::string text;
    std::vector<std::string> errors;
};

Decompiled decompile(const std::vector<QuestionRecord>& records,
                     const std::vector<int>& sheetRows = {});

}  // namespace lumavorn::banktool
