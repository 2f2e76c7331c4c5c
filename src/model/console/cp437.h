#pragma once
// Code page 437: the glyph of every byte, and the byte of a typed character.
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumavorn::cp437 {

// Unicode code point of the glyph that byte b shows. Byte 0 shows as an
// empty cell (a blank), byte 255 as a no-break space.
char32_t glyph(std::uint8_t b);

// The glyph of b encoded as UTF-8 (1 to 3 bytes, never a control character).
std::string_view utf8(std::uint8_t b);

// A one-character ASCII stand-in for the glyph of b (a locale without UTF-8).
std::string_view ascii(std::uint8_t b);

// The byte whose glyph is the code point c, if code page 437 has one.
// Byte 0 is never returned: the blank it shows as belongs to byte 32.
std::optional<std::uint8_t> fromUnicode(char32_t c);

}  // namespace lumavorn::cp437
