#pragma once
// The small text helpers the spreadsheet import shares: names of bytes and
// characters for its notes, blanks, trimming and lower case.
#include <string>
#include <string_view>

namespace lumavorn::banktool {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// "0x9D", "U+2019".
std::string byteName(unsigned char b);
std::string codePointName(char32_t c);

bool isBlank(std::string_view text);
// Without the blanks at its front, its back, or both.
std::string_view trimmed(std::string_view text, bool front, bool back);
// Trimmed and in lower case (ASCII letters only).
std::string lowered(std::string_view text);
std::string singleQuoted(std::string_view text);

}  // namespace lumavorn::banktool
