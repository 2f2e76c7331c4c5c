#pragma once
// The PC keyboard's make codes (scan code set 1), named once for every part
// that speaks them: the terminal's key decoder, the window's key mapping,
// the console's key codes and the line editor. Grey keys share the code of
// their keypad twin and are told apart by the E0h prefix (mods::Extended).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumavorn {

namespace scan {
// clang-format off
inline constexpr std::uint8_t Esc = 0x01;
inline constexpr std::uint8_t Key1 = 0x02, Key2 = 0x03, Key3 = 0x04, Key4 = 0x05, Key5 = 0x06,
                              Key6 = 0x07, Key7 = 0x08, Key8 = 0x09, Key9 = 0x0A, Key0 = 0x0B;
inline constexpr std::uint8_t Minus = 0x0C, Equals = 0x0D;
inline constexpr std::uint8_t Backspace = 0x0E;
inline constexpr std::uint8_t Tab = 0x0F;
inline constexpr std::uint8_t Q = 0x10, W = 0x11, E = 0x12, R = 0x13, T = 0x14, Y = 0x15,
                              U = 0x16, I = 0x17, O = 0x18, P = 0x19;
inline constexpr std::uint8_t LeftBracket = 0x1A, RightBracket = 0x1B;
inline constexpr std::uint8_t Enter = 0x1C;
inline constexpr std::uint8_t Ctrl = 0x1D;
inline constexpr std::uint8_t A = 0x1E, S = 0x1F, D = 0x20, F = 0x21, G = 0x22, H = 0x23,
                              J = 0x24, K = 0x25, L = 0x26;
inline constexpr std::uint8_t Semicolon = 0x27, Apostrophe = 0x28, Grave = 0x29;
inline constexpr std::uint8_t LeftShift = 0x2A;
inline constexpr std::uint8_t Backslash = 0x2B;
inline constexpr std::uint8_t Z = 0x2C, X = 0x2D, C = 0x2E, V = 0x2F, B = 0x30, N = 0x31,
                              M = 0x32;
inline constexpr std::uint8_t Comma = 0x33, Period = 0x34, Slash = 0x35;
inline constexpr std::uint8_t RightShift = 0x36;
inline constexpr std::uint8_t KeypadStar = 0x37;      // Print Screen when grey
inline constexpr std::uint8_t Alt = 0x38;
inline constexpr std::uint8_t Space = 0x39;
inline constexpr std::uint8_t CapsLock = 0x3A;
inline constexpr std::uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F,
                              F6 = 0x40, F7 = 0x41, F8 = 0x42, F9 = 0x43, F10 = 0x44;
inline constexpr std::uint8_t NumLockPause = 0x45;     // Pause sends Num Lock's code after E1h
inline constexpr std::uint8_t ScrollLockBreak = 0x46;  // Break shares Scroll Lock's code
inline constexpr std::uint8_t Home = 0x47, Up = 0x48, PageUp = 0x49;
inline constexpr std::uint8_t KeypadMinus = 0x4A;
inline constexpr std::uint8_t Left = 0x4B, Keypad5 = 0x4C, Right = 0x4D;
inline constexpr std::uint8_t KeypadPlus = 0x4E;
inline constexpr std::uint8_t End = 0x4F, Down = 0x50, PageDown = 0x51;
inline constexpr std::uint8_t Insert = 0x52, Delete = 0x53;
// The keypad's digits and point are the cursor keys' codes without the prefix.
inline constexpr std::uint8_t Keypad7 = Home, Keypad8 = Up, Keypad9 = PageUp, Keypad4 = Left,
                              Keypad6 = Right, Keypad1 = End, Keypad2 = Down,
                              Keypad3 = PageDown, Keypad0 = Insert, KeypadPoint = Delete;
inline constexpr std::uint8_t KeypadSlash = Slash;     // grey
inline constexpr std::uint8_t NonUsBackslash = 0x56;
inline constexpr std::uint8_t F11 = 0x57, F12 = 0x58;
inline constexpr std::uint8_t LeftWindows = 0x5B, RightWindows = 0x5C, Menu = 0x5D;  // grey
// clang-format on
}  // namespace scan

// The US layout's typing keys: what each types unshifted and with Shift.
struct LayoutKey {
    std::uint8_t scan = 0;
    char plain = 0;
    char shifted = 0;
    constexpr bool isLetter() const { return plain >= 'a' && plain <= 'z'; }
};

// One row of the US keyboard: consecutive make codes and what they type.
struct LayoutRow {
    std::uint8_t firstScan;
    std::string_view plain;
    std::string_view shifted;

    constexpr bool holds(std::uint8_t scanCode) const {
        return scanCode >= firstScan && scanCode < firstScan + plain.size();
    }
    constexpr LayoutKey at(std::size_t i) const {
        return {static_cast<std::uint8_t>(firstScan + i), plain[i], shifted[i]};
    }
};

inline constexpr std::array<LayoutRow, 5> kUsLayout{{
    {scan::Key1, "1234567890-=", "!@#$%^&*()_+"},
    {scan::Q, "qwertyuiop[]", "QWERTYUIOP{}"},
    {scan::A, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {scan::Backslash, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {scan::Space, " ", " "},
}};

// The key that types the printable ASCII character c (Space included), and
// whether it needs Shift for it.
struct LayoutHit {
    LayoutKey key;
    bool shift = false;
};
constexpr std::optional<LayoutHit> usLayoutKeyTyping(char c) {
    for (const LayoutRow& row : kUsLayout) {
        if (auto i = row.plain.find(c); i != std::string_view::npos) return LayoutHit{row.at(i)};
        if (auto i = row.shifted.find(c); i != std::string_view::npos) {
            return LayoutHit{row.at(i), true};
        }
    }
    return std::nullopt;
}

// The typing key with this make code, or nothing for a key that types no
// character of its own.
constexpr std::optional<LayoutKey> usLayoutKey(std::uint8_t scanCode) {
    for (const LayoutRow& row : kUsLayout) {
        if (row.holds(scanCode)) return row.at(scanCode - row.firstScan);
    }
    return std::nullopt;
}

// What Ctrl types with the US typing key whose unshifted character is plain:
// a letter its control code (1..26), [ \ ] 6 - the codes 27..31, Space a
// blank, 2 the NUL (which the PC reports like a key without a character);
// -1 for the keys with which Ctrl types nothing.
constexpr int usCtrlCode(char plain) {
    if (plain >= 'a' && plain <= 'z') return plain - 'a' + 1;
    constexpr std::string_view kKeys = "[\\]6- 2";
    constexpr std::array<int, 7> kCodes{27, 28, 29, 30, 31, 32, 0};
    const auto at = kKeys.find(plain);
    return at == std::string_view::npos ? -1 : kCodes[at];
}

}  // namespace lumavorn
