#pragma once
// What a typed character becomes on the PC: its code page 437 byte. The one
// rule the terminal's decoder, the window and the page all type text by,
// with or without a key. Pure.
#include <optional>
#include <string_view>
#include <vector>

#include "console/key_press.h"
#include "keymap/pc_keyboard.h"

namespace lumavorn {

// The code page 437 byte that types the character c: printable ASCII and
// the bytes 128..255; -1 for a character the code page lacks, and for one
// whose glyph shares its byte with a control code (the note is byte 13,
// which must not act as Enter).
int typedByte(char32_t c);

// A character typed without a key (an input method, a virtual keyboard,
// composed text): its byte with make code 00h; nullopt when it types none.
std::optional<KeyPress> keylessPress(char32_t c, const HeldKeys& held);

// The characters of UTF-8 text in order; nullopt for each run of malformed
// or cut-off bytes.
std::vector<std::optional<char32_t>> textCharacters(std::string_view utf8);

}  // namespace lumavorn
