#pragma once
// A spreadsheet's bytes as UTF-8, whatever encoding its program saved.
#include <string>
#include <string_view>
#include <vector>

namespace lumavorn::banktool {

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

}  // namespace lumavorn::banktool
