#pragma once
// A key press as the PC keyboard reports it: make code (scan code set 1),
// the character the key produced, and the keyboard status byte at the time.
#include <cstdint>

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

// Make codes of the keys the game and the line editor care about.
namespace scan {
inline constexpr std::uint8_t Esc = 0x01;
inline constexpr std::uint8_t Key1 = 0x02;
inline constexpr std::uint8_t Backspace = 0x0E;
inline constexpr std::uint8_t Tab = 0x0F;
inline constexpr std::uint8_t Enter = 0x1C;
inline constexpr std::uint8_t F = 0x21;
inline constexpr std::uint8_t S = 0x1F;
inline constexpr std::uint8_t B = 0x30;
inline constexpr std::uint8_t C = 0x2E;
inline constexpr std::uint8_t Space = 0x39;
inline constexpr std::uint8_t F1 = 0x3B;
inline constexpr std::uint8_t F2 = 0x3C;
inline constexpr std::uint8_t F3 = 0x3D;
inline constexpr std::uint8_t F4 = 0x3E;
inline constexpr std::uint8_t F10 = 0x44;
inline constexpr std::uint8_t ScrollLockBreak = 0x46;  // Break shares Scroll Lock's code
inline constexpr std::uint8_t Home = 0x47;
inline constexpr std::uint8_t Up = 0x48;
inline constexpr std::uint8_t PageUp = 0x49;
inline constexpr std::uint8_t Left = 0x4B;
inline constexpr std::uint8_t Right = 0x4D;
inline constexpr std::uint8_t End = 0x4F;
inline constexpr std::uint8_t Down = 0x50;
inline constexpr std::uint8_t PageDown = 0x51;
inline constexpr std::uint8_t Insert = 0x52;
inline constexpr std::uint8_t Delete = 0x53;
inline constexpr std::uint8_t F11 = 0x57;
inline constexpr std::uint8_t F12 = 0x58;
}  // namespace scan

struct KeyPress {
    std::uint8_t scanCode = 0;
    int charCode = -1;  // 0..255, or -1 for a key without a character code
    std::uint8_t modifiers = 0;

    bool hasChar() const { return charCode >= 0; }
    bool operator==(const KeyPress&) const = default;
};

}  // namespace lumavorn
