#pragma once
// UTF-8, decoded strictly: the one decoder every front end, the font reader
// and the bank tool share, so they all agree on what is a character.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumavorn::utf8 {

// What starts a piece of text.
struct Decoded {
    enum class Kind {
        Character,   // a whole, well-formed character
        Malformed,   // bytes no character starts with
        Incomplete,  // the text ends inside a character that may still be whole
    };
    Kind kind = Kind::Incomplete;
    char32_t codePoint = 0;  // the character, when it is one
    // The bytes taken: the character's, or for malformed bytes the longest
    // start of a character they make (at least 1), so the byte that broke
    // it is decoded afresh; 0 when incomplete.
    std::size_t length = 0;
};

// The first character of text. Overlong forms, surrogates (D800h-DFFFh),
// code points above 10FFFFh, stray continuation bytes and the bytes C0h,
// C1h and F5h-FFh are malformed, found at the first byte that rules the
// character out. Empty text is incomplete.
Decoded decode(std::string_view text);

// The one character that is all of text; nothing when text is empty, more
// than one character or not UTF-8.
std::optional<char32_t> single(std::string_view text);

// Appends code point c (at most 10FFFFh) to out as UTF-8.
inline void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace lumavorn::utf8
