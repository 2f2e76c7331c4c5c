#pragma once
// How a terminal names the keys of the PC keyboard: the tables that map each
// way of naming one (bytes, escape-sequence finals, key numbers) to the key's
// USB usage. What the key then types is not decided here but by the one PC
// key table (keymap/pc_keyboard.h), as for the window and the web page.
#include <cstdint>
#include <optional>

#include "keymap/pc_keyboard.h"

namespace lumavorn::keys {

// A key together with modifiers the naming sequence implies (rxvt's Shift
// and Ctrl forms, Shift+Tab, the legacy control bytes), as PC modifier bits.
struct NamedKey {
    UsbUsage usage = 0;
    std::uint8_t impliedMods = 0;
};

// US layout: the key that types the ASCII character c (32..126), with Shift
// implied when the character needs it.
std::optional<NamedKey> typedKey(char c);

// A legacy control byte (1..31, 127; not ESC).
std::optional<NamedKey> controlByteKey(std::uint8_t byte);

// Finals of `CSI [params] final` and `SS3 [mods] final`.
std::optional<NamedKey> csiFinalKey(char final);
std::optional<NamedKey> ss3FinalKey(char final);

// `CSI number [; mods] ~` (and rxvt's `$` `^` `@` finals, which add modifiers).
std::optional<NamedKey> tildeKey(int number);

// A kitty key number that names a key of the PC keyboard: a control key, a
// US character's key, or a functional key (57344..). Nothing for keys the
// PC keyboard lacks, for modifier and lock keys, and for another layout's
// characters (the decoder types those without a key).
std::optional<UsbUsage> kittyKey(int number);

// A kitty key number that stands for a character rather than a key: 0 (text
// without a key) and the code points from 160 up that are not its functional
// keys (another layout's letters). Such a character is typed without a key.
bool isKittyCharacter(int number);

// The modifier parameter of xterm and kitty sequences (1 + bit field) as a
// PC modifier byte: Shift 03h, Ctrl 04h, Alt 08h, Num Lock 20h, Caps Lock 40h.
std::uint8_t modifierByte(int parameter);

// The code page 437 byte that types the code point c, or -1. Only printable
// ASCII and the bytes 128..255: a glyph of a control code (say the note that
// byte 13 shows) must not act as Enter.
int typedByte(char32_t c);

}  // namespace lumavorn::keys
