#include "console/key_codes.h"

#include <string_view>

namespace lumavorn {
namespace {

// Which modifier decides the extended code; Alt wins over Ctrl over Shift.
enum class Held : std::uint8_t { None, Shift, Ctrl, Alt };

// A run of make codes first..last giving the extended codes base, base+1, ...
struct ExtendedRun {
    Held held;
    std::uint8_t first;
    std::uint8_t last;
    std::uint8_t base;
};

constexpr std::uint8_t kCursorKeys[] = {scan::Home,   scan::Up,    scan::PageUp, scan::Left,
                                        scan::Right,  scan::End,   scan::Down,   scan::PageDown,
                                        scan::Insert, scan::Delete};

constexpr ExtendedRun kExtendedRuns[] = {
    {Held::None, scan::F1, scan::F10, extended::F1},
    {Held::None, scan::F11, scan::F12, extended::F11},
    {Held::Shift, scan::F1, scan::F10, extended::ShiftF1},
    {Held::Shift, scan::F11, scan::F12, extended::ShiftF11},
    {Held::Shift, scan::Tab, scan::Tab, extended::ShiftTab},
    {Held::Ctrl, scan::F1, scan::F10, extended::CtrlF1},
    {Held::Ctrl, scan::F11, scan::F12, extended::CtrlF11},
    {Held::Ctrl, scan::Left, scan::Left, extended::CtrlLeft},
    {Held::Ctrl, scan::Right, scan::Right, extended::CtrlRight},
    {Held::Ctrl, scan::End, scan::End, extended::CtrlEnd},
    {Held::Ctrl, scan::PageDown, scan::PageDown, extended::CtrlPageDown},
    {Held::Ctrl, scan::Home, scan::Home, extended::CtrlHome},
    {Held::Ctrl, scan::PageUp, scan::PageUp, extended::CtrlPageUp},
    {Held::Ctrl, scan::Key2, scan::Key2, extended::CtrlKey2},  // NUL
    {Held::Alt, scan::F1, scan::F10, extended::AltF1},
    {Held::Alt, scan::F11, scan::F12, extended::AltF11},
    {Held::Alt, scan::Q, scan::P, extended::AltQ},  // letter rows
    {Held::Alt, scan::A, scan::L, extended::AltA},
    {Held::Alt, scan::Z, scan::M, extended::AltZ},
    {Held::Alt, scan::Key1, scan::Equals, extended::AltKey1},  // digit row
};

Held heldModifier(std::uint8_t modifiers) {
    if (modifiers & mods::Alt) return Held::Alt;
    if (modifiers & mods::Ctrl) return Held::Ctrl;
    if (modifiers & mods::Shift) return Held::Shift;
    return Held::None;
}

std::optional<KeyCode> extendedCode(std::uint8_t scanCode, Held held) {
    for (const ExtendedRun& run : kExtendedRuns) {
        if (run.held == held && scanCode >= run.first && scanCode <= run.last) {
            return KeyCode{true, static_cast<std::uint8_t>(run.base + (scanCode - run.first))};
        }
    }
    // The cursor and editing keys read the same alone and with Shift.
    if (held == Held::None || held == Held::Shift) {
        for (std::uint8_t key : kCursorKeys) {
            if (key == scanCode) return KeyCode{true, scanCode};
        }
    }
    return std::nullopt;
}

// Control codes that do not come from Ctrl with their letter.
struct ControlKey {
    std::uint8_t byte;
    KeyPress key;
};

constexpr ControlKey kControlKeys[] = {
    {0, {scan::Key2, 0, mods::Ctrl}},
    {8, {scan::Backspace, 8, 0}},
    {9, {scan::Tab, 9, 0}},
    {10, {scan::J, 10, mods::Ctrl}},
    {13, {scan::Enter, 13, 0}},
    {27, {scan::Esc, 27, 0}},
    {28, {scan::Backslash, 28, mods::Ctrl}},
    {29, {scan::RightBracket, 29, mods::Ctrl}},
    {30, {scan::Key6, 30, mods::Ctrl}},
    {31, {scan::Minus, 31, mods::Ctrl}},
    {32, {scan::Space, 32, 0}},
    {127, {scan::Backspace, 127, mods::Ctrl}},
};

std::optional<KeyPress> printableKey(std::uint8_t byte) {
    if (byte < 32 || byte > 126) return std::nullopt;
    const auto hit = usLayoutKeyTyping(static_cast<char>(byte));
    if (!hit) return std::nullopt;
    return KeyPress{hit->key.scan, byte, hit->shift ? mods::Shift : std::uint8_t{0}};
}

}  // namespace

std::optional<KeyCode> keyCode(const KeyPress& key) {
    // A character code of 0 (Ctrl+2) is reported like a key without one.
    if (key.hasChar() && key.charCode != 0) {
        return KeyCode{false, static_cast<std::uint8_t>(key.charCode)};
    }
    return extendedCode(key.scanCode, heldModifier(key.modifiers));
}

KeyPress keyForByte(std::uint8_t byte) {
    for (const ControlKey& control : kControlKeys) {
        if (control.byte == byte) return control.key;
    }
    if (byte >= 1 && byte <= 26) {
        // Ctrl with the letter: the letter's make code.
        const KeyPress letter = *printableKey(static_cast<std::uint8_t>('a' + byte - 1));
        return KeyPress{letter.scanCode, byte, mods::Ctrl};
    }
    if (auto key = printableKey(byte)) return *key;
    return KeyPress{0, byte, 0};  // beyond ASCII: no key of its own
}

}  // namespace lumavorn
