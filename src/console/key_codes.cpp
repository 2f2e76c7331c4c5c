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
    {Held::None, scan::F1, scan::F10, 0x3B},
    {Held::None, scan::F11, scan::F12, 0x85},
    {Held::Shift, scan::F1, scan::F10, 0x54},
    {Held::Shift, scan::F11, scan::F12, 0x87},
    {Held::Shift, scan::Tab, scan::Tab, 0x0F},
    {Held::Ctrl, scan::F1, scan::F10, 0x5E},
    {Held::Ctrl, scan::F11, scan::F12, 0x89},
    {Held::Ctrl, scan::Left, scan::Left, 0x73},
    {Held::Ctrl, scan::Right, scan::Right, 0x74},
    {Held::Ctrl, scan::End, scan::End, 0x75},
    {Held::Ctrl, scan::PageDown, scan::PageDown, 0x76},
    {Held::Ctrl, scan::Home, scan::Home, 0x77},
    {Held::Ctrl, scan::PageUp, scan::PageUp, 0x84},
    {Held::Ctrl, 0x03, 0x03, 0x03},  // Ctrl+2: NUL
    {Held::Alt, scan::F1, scan::F10, 0x68},
    {Held::Alt, scan::F11, scan::F12, 0x8B},
    {Held::Alt, 0x10, 0x19, 0x10},
    {Held::Alt, 0x1E, 0x26, 0x1E},  // letter rows
    {Held::Alt, 0x2C, 0x32, 0x2C},
    {Held::Alt, scan::Key1, 0x0D, 0x78},  // digit row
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

// One row of the US keyboard: make codes from firstScan on, unshifted and shifted.
struct KeyRow {
    std::uint8_t firstScan;
    std::string_view plain;
    std::string_view shifted;
};

constexpr KeyRow kKeyRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

// Control codes that do not come from Ctrl with their letter.
struct ControlKey {
    std::uint8_t byte;
    KeyPress key;
};

constexpr ControlKey kControlKeys[] = {
    {0, {0x03, 0, mods::Ctrl}},   {8, {scan::Backspace, 8, 0}},
    {9, {scan::Tab, 9, 0}},       {10, {0x24, 10, mods::Ctrl}},
    {13, {scan::Enter, 13, 0}},   {27, {scan::Esc, 27, 0}},
    {28, {0x2B, 28, mods::Ctrl}}, {29, {0x1B, 29, mods::Ctrl}},
    {30, {0x07, 30, mods::Ctrl}}, {31, {0x0C, 31, mods::Ctrl}},
    {32, {scan::Space, 32, 0}},   {127, {scan::Backspace, 127, mods::Ctrl}},
};

std::optional<KeyPress> printableKey(std::uint8_t byte) {
    for (const KeyRow& row : kKeyRows) {
        for (std::size_t i = 0; i < row.plain.size(); ++i) {
            const auto scanCode = static_cast<std::uint8_t>(row.firstScan + i);
            if (static_cast<std::uint8_t>(row.plain[i]) == byte) return KeyPress{scanCode, byte, 0};
            if (static_cast<std::uint8_t>(row.shifted[i]) == byte) {
                return KeyPress{scanCode, byte, mods::Shift};
            }
        }
    }
    return std::nullopt;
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
