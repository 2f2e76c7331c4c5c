#pragma once
// What the PC keyboard handler makes of a key press: the character code, or
// for a key without one the extended code that a key poll reports after a
// byte 0. And the reverse for redirected input: a byte as a typed key.
#include <cstdint>
#include <optional>

#include "console/key_press.h"

namespace lumavorn {

// Extended codes by name. The cursor and editing keys' codes are their make
// codes (scan::Left ...); these are the others.
namespace extended {
// clang-format off
inline constexpr std::uint8_t ShiftTab = 0x0F;
inline constexpr std::uint8_t AltQ = 0x10, AltP = 0x19, AltA = 0x1E, AltL = 0x26, AltZ = 0x2C,
                              AltM = 0x32;
inline constexpr std::uint8_t CtrlKey2 = 0x03;  // Ctrl+2: NUL
inline constexpr std::uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F10 = 0x44;
inline constexpr std::uint8_t ShiftF1 = 0x54, CtrlF1 = 0x5E, AltF1 = 0x68, AltF10 = 0x71;
inline constexpr std::uint8_t CtrlLeft = 0x73, CtrlRight = 0x74, CtrlEnd = 0x75,
                              CtrlPageDown = 0x76, CtrlHome = 0x77;
inline constexpr std::uint8_t AltKey1 = 0x78, AltEquals = 0x83;
inline constexpr std::uint8_t CtrlPageUp = 0x84;
inline constexpr std::uint8_t F11 = 0x85, F12 = 0x86, ShiftF11 = 0x87, CtrlF11 = 0x89,
                              AltF11 = 0x8B, AltF12 = 0x8C;
// clang-format on
}  // namespace extended

struct KeyCode {
    bool extended = false;  // true: an extended code (byte 0 + code in a key poll)
    std::uint8_t code = 0;
    bool operator==(const KeyCode&) const = default;
};

// The code of a key press, or nothing for a key the console does not know.
std::optional<KeyCode> keyCode(const KeyPress& key);

// A byte of redirected input as the key that types it on a US keyboard.
KeyPress keyForByte(std::uint8_t byte);

}  // namespace lumavorn
