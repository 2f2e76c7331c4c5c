#pragma once
// The PC keys a terminal can name, and the tables that map each way of
// naming them (bytes, escape-sequence finals, key numbers) to a key.
#include <cstdint>
#include <optional>

#include "console/key_press.h"

namespace lumavorn::keys {

namespace trait {
inline constexpr std::uint8_t Extended = 0x01;   // grey key, sent with the E0h prefix
inline constexpr std::uint8_t Letter = 0x02;     // Caps Lock swaps its case
inline constexpr std::uint8_t NumPad = 0x04;     // its character needs Num Lock
inline constexpr std::uint8_t BreakOnly = 0x08;  // Scroll Lock: only Ctrl+it does anything
inline constexpr std::uint8_t CtrlBreak = 0x10;  // Pause: Ctrl makes it the grey Break key
}  // namespace trait

// A key of the PC keyboard and the character codes it gives (-1: none).
struct PcKey {
    std::uint8_t scan = 0;
    std::uint8_t traits = 0;
    std::int16_t normal = -1;   // without modifiers
    std::int16_t shifted = -1;  // with Shift
    std::int16_t ctrl = -1;     // with Ctrl
};

// A key together with modifiers the naming sequence implies (rxvt's
// Shift and Ctrl forms, Shift+Tab, the legacy control bytes).
struct NamedKey {
    PcKey key;
    std::uint8_t impliedMods = 0;
};

inline constexpr PcKey kEsc{0x01, 0, 27, 27, 27};
// Scroll Lock (46h, the break with Ctrl); Pause (E1h 45h), which Ctrl turns
// into the grey Break key (E0h 46h).
inline constexpr PcKey kBreakKey{scan::ScrollLockBreak, trait::BreakOnly};
inline constexpr PcKey kPauseKey{scan::NumLockPause, trait::Extended | trait::CtrlBreak};
inline constexpr PcKey kGreyBreakKey{scan::ScrollLockBreak, trait::Extended};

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

// A kitty key number: a Unicode code point or a functional key (57344..).
// Nothing for keys the PC keyboard lacks and for modifier and lock keys.
std::optional<PcKey> kittyKey(int number);

// The modifier parameter of xterm and kitty sequences (1 + bit field) as a
// PC modifier byte: Shift 03h, Ctrl 04h, Alt 08h, Num Lock 20h, Caps Lock 40h.
std::uint8_t modifierByte(int parameter);

// The character a key gives with the modifier byte mods, or -1.
int characterOf(const PcKey& key, std::uint8_t mods);

// The code page 437 byte that types the code point c, or -1. Only printable
// ASCII and the bytes 128..255: a glyph of a control code (say the note that
// byte 13 shows) must not act as Enter.
int typedByte(char32_t c);

}  // namespace lumavorn::keys
