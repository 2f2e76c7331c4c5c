#pragma once
// A key press as the PC keyboard reports it: make code (scan code set 1),
// the character the key produced, and the keyboard status byte at the time.
#include <cstdint>

#include "console/scan_codes.h"

namespace lumavorn {

namespace mods {
inline constexpr std::uint8_t RightShift = 0x01;
inline constexpr std::uint8_t LeftShift = 0x02;
inline constexpr std::uint8_t Shift = 0x03;  // either Shift sets both bits
inline constexpr std::uint8_t Ctrl = 0x04;
inline constexpr std::uint8_t Alt = 0x08;
inline constexpr std::uint8_t NumLock = 0x20;
inline constexpr std::uint8_t CapsLock = 0x40;
inline constexpr std::uint8_t Extended = 0x80;  // sent with the E0h prefix
}  // namespace mods

struct KeyPress {
    std::uint8_t scanCode = 0;
    int charCode = -1;  // 0..255, or -1 for a key without a character code
    std::uint8_t modifiers = 0;

    bool hasChar() const { return charCode >= 0; }
    bool operator==(const KeyPress&) const = default;
};

}  // namespace lumavorn
