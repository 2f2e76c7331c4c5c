/*
 * Turns a key, named by its USB usage, and the held modifiers into the press a PC keyboard would
 * report: make code, character and modifier byte. A constant table describes the keys. pcKeyPress
 * looks the key up, drops keys that report nothing, handles the break, and then has characterOf
 * choose the character by the key's kind while modifierByte packs the modifiers. The remaining
 * functions search the same table in the other direction or for keypad digits. Nothing here
 * changes at run time, so calls may come in any order.
 */
#include "keymap/pc_keyboard.h"

#include <array>
#include <span>

namespace lumavorn {
namespace {

// A typing key of the US layout: its characters come from the layout.
constexpr PcKey typing(UsbUsage usage, std::uint8_t make) {
    // The dereference is unchecked, but the table is constexpr: a make code the US layout lacks
    // stops the build and not the program.
    const LayoutKey key = *usLayoutKey(make);
    const KeyKind kind = key.isLetter() ? KeyKind::Letter : KeyKind::Symbol;
    return {usage, make, false, kind, key.plain, key.shifted};
}
// Both character fields hold the digit, since Shift acts on the keypad by reversing Num Lock and
// not by choosing a second character.
constexpr PcKey keypad(UsbUsage usage, std::uint8_t make, char c) {
    return {usage, make, false, KeyKind::Keypad, c, c};
}
// Separate from `keypad` because these keys type their sign whatever Num Lock says.
constexpr PcKey keypadSign(UsbUsage usage, std::uint8_t make, char c) {
    return {usage, make, false, KeyKind::KeypadSign, c, c};
}
// The characters stay at their defaults; keys of these kinds never have them read as typed text.
constexpr PcKey plainKey(UsbUsage usage, std::uint8_t make, KeyKind kind = KeyKind::None) {
    return {usage, make, false, kind};
}
// An extended key. It may share its make code with another key, as the grey Left arrow does with
// keypad 4 (both 0x4B), and then only the Extended bit tells the two apart.
constexpr PcKey grey(UsbUsage usage, std::uint8_t make, KeyKind kind = KeyKind::None, char c = 0) {
    return {usage, make, true, kind, c, c};
}

// Each usage has one row, as findPcKey stops at the first match. The order matters to usKeyTyping,
// which returns the first key that types a character: Backslash has to stay ahead of NonUsHash and
// NonUsBackslash.
constexpr auto kPcKeys = std::to_array<PcKey>({
    typing(usb::A, scan::A),
    typing(usb::B, scan::B),
    typing(usb::C, scan::C),
    typing(usb::D, scan::D),
    typing(usb::E, scan::E),
    typing(usb::F, scan::F),
    typing(usb::G, scan::G),
    typing(usb::H, scan::H),
    typing(usb::I, scan::I),
    typing(usb::J, scan::J),
    typing(usb::K, scan::K),
    typing(usb::L, scan::L),
    typing(usb::M, scan::M),
    typing(usb::N, scan::N),
    typing(usb::O, scan::O),
    typing(usb::P, scan::P),
    typing(usb::Q, scan::Q),
    typing(usb::R, scan::R),
    typing(usb::S, scan::S),
    typing(usb::T, scan::T),
    typing(usb::U, scan::U),
    typing(usb::V, scan::V),
    typing(usb::W, scan::W),
    typing(usb::X, scan::X),
    typing(usb::Y, scan::Y),
    typing(usb::Z, scan::Z),
    typing(usb::Key1, scan::Key1),
    typing(usb::Key2, scan::Key2),
    typing(usb::Key3, scan::Key3),
    typing(usb::Key4, scan::Key4),
    typing(usb::Key5, scan::Key5),
    typing(usb::Key6, scan::Key6),
    typing(usb::Key7, scan::Key7),
    typing(usb::Key8, scan::Key8),
    typing(usb::Key9, scan::Key9),
    typing(usb::Key0, scan::Key0),
    typing(usb::Minus, scan::Minus),
    typing(usb::Equals, scan::Equals),
    typing(usb::LeftBracket, scan::LeftBracket),
    typing(usb::RightBracket, scan::RightBracket),
    typing(usb::Semicolon, scan::Semicolon),
    typing(usb::Apostrophe, scan::Apostrophe),
    typing(usb::Grave, scan::Grave),
    typing(usb::Backslash, scan::Backslash),
    typing(usb::NonUsHash, scan::Backslash),
    typing(usb::Comma, scan::Comma),
    typing(usb::Period, scan::Period),
    typing(usb::Slash, scan::Slash),
    typing(usb::Space, scan::Space),
    // The extra key of 102-key boards types what the backslash key types.
    {usb::NonUsBackslash, scan::NonUsBackslash, false, KeyKind::Symbol,
     usLayoutKey(scan::Backslash)->plain, usLayoutKey(scan::Backslash)->shifted},
    plainKey(usb::Esc, scan::Esc, KeyKind::Control),
    plainKey(usb::Backspace, scan::Backspace, KeyKind::Control),
    plainKey(usb::Tab, scan::Tab, KeyKind::Control),
    plainKey(usb::Enter, scan::Enter, KeyKind::Control),
    plainKey(usb::F1, scan::F1),
    plainKey(usb::F2, scan::F2),
    plainKey(usb::F3, scan::F3),
    plainKey(usb::F4, scan::F4),
    plainKey(usb::F5, scan::F5),
    plainKey(usb::F6, scan::F6),
    plainKey(usb::F7, scan::F7),
    plainKey(usb::F8, scan::F8),
    plainKey(usb::F9, scan::F9),
    plainKey(usb::F10, scan::F10),
    plainKey(usb::F11, scan::F11),
    plainKey(usb::F12, scan::F12),
    plainKey(usb::ScrollLock, scan::ScrollLockBreak, KeyKind::ScrollLock),
    grey(usb::Pause, scan::NumLockPause, KeyKind::Pause),  // E1h prefix; Break is E0h 46h
    grey(usb::PrintScreen, scan::KeypadStar),
    grey(usb::Insert, scan::Insert),
    grey(usb::Delete, scan::Delete),
    grey(usb::Home, scan::Home),
    grey(usb::End, scan::End),
    grey(usb::PageUp, scan::PageUp),
    grey(usb::PageDown, scan::PageDown),
    grey(usb::Up, scan::Up),
    grey(usb::Down, scan::Down),
    grey(usb::Left, scan::Left),
    grey(usb::Right, scan::Right),
    keypad(usb::Keypad7, scan::Keypad7, '7'),
    keypad(usb::Keypad8, scan::Keypad8, '8'),
    keypad(usb::Keypad9, scan::Keypad9, '9'),
    keypad(usb::Keypad4, scan::Keypad4, '4'),
    keypad(usb::Keypad5, scan::Keypad5, '5'),
    keypad(usb::Keypad6, scan::Keypad6, '6'),
    keypad(usb::Keypad1, scan::Keypad1, '1'),
    keypad(usb::Keypad2, scan::Keypad2, '2'),
    keypad(usb::Keypad3, scan::Keypad3, '3'),
    keypad(usb::Keypad0, scan::Keypad0, '0'),
    keypad(usb::KeypadPoint, scan::KeypadPoint, '.'),
    keypadSign(usb::KeypadStar, scan::KeypadStar, '*'),
    keypadSign(usb::KeypadMinus, scan::KeypadMinus, '-'),
    keypadSign(usb::KeypadPlus, scan::KeypadPlus, '+'),
    grey(usb::KeypadSlash, scan::KeypadSlash, KeyKind::KeypadSign, '/'),
    grey(usb::KeypadEnter, scan::Enter, KeyKind::KeypadSign, '\r'),
    plainKey(usb::LeftShift, scan::LeftShift, KeyKind::Silent),
    plainKey(usb::RightShift, scan::RightShift, KeyKind::Silent),
    plainKey(usb::LeftCtrl, scan::Ctrl, KeyKind::Silent),
    grey(usb::RightCtrl, scan::Ctrl, KeyKind::Silent),
    plainKey(usb::LeftAlt, scan::Alt, KeyKind::Silent),
    grey(usb::RightAlt, scan::Alt, KeyKind::Silent),
    plainKey(usb::CapsLock, scan::CapsLock, KeyKind::Silent),
    plainKey(usb::NumLock, scan::NumLockPause, KeyKind::Silent),
    grey(usb::LeftMeta, scan::LeftWindows),
    grey(usb::RightMeta, scan::RightWindows),
    grey(usb::Menu, scan::Menu),
});

// Ctrl+Pause, Ctrl+Scroll Lock and Ctrl+Alt+C all end in this make code.
constexpr std::uint8_t kBreakMakeCode = scan::ScrollLockBreak;

// Ctrl with these keys types a control code on the PC (the typing keys'
// codes come with the US layout: usCtrlCode).
struct UsageCode {
    UsbUsage usage;
    int code;
};
// Tab is left out, so Ctrl+Tab has no character. Keypad Enter needs a row here but none in the
// table below, because its plain character is already 13.
constexpr auto kCtrlCodes = std::to_array<UsageCode>({
    {usb::Enter, 10},
    {usb::KeypadEnter, 10},
    {usb::Backspace, 127},
    {usb::Esc, 27},
});

// The unmodified codes of the control keys.
constexpr auto kControlKeyCodes = std::to_array<UsageCode>({
    {usb::Enter, 13},
    {usb::Esc, 27},
    {usb::Backspace, 8},
    {usb::Tab, 9},
});

// Returns -1 when the key has no entry; 0 would not do, being the NUL character.
int codeFrom(std::span<const UsageCode> table, UsbUsage usage) {
    for (const UsageCode& entry : table) {
        if (entry.usage == usage) return entry.code;
    }
    return -1;
}

// Lower case only: the layout's character is expected as typed without Shift, and typedCharacter
// applies the case itself.
bool isAsciiLetter(char32_t c) {
    return c >= U'a' && c <= U'z';
}

// Ctrl with a key: the code of the PC key in its place, whatever the layout
// prints on it, as the PC's own keyboard gives it; so Ctrl+C, the break in an
// answer, and the hot keys' control twins sit where they do on the PC.
int ctrlCharacter(const PcKey& key) {
    // Uses the US character of the key's place, so the layout plays no part: 'b' gives 2 on any
    // layout.
    if (key.kind == KeyKind::Letter || key.kind == KeyKind::Symbol) return usCtrlCode(key.plain);
    return codeFrom(kCtrlCodes, key.usage);
}

// A letter or symbol key without Ctrl or Alt: the layout's Latin letter, or
// the US character when the layout has the US one there.
int typedCharacter(const PcKey& key, char32_t layoutChar, const HeldKeys& held) {
    if (isAsciiLetter(layoutChar)) {
        // Shift and Caps Lock cancel each other. With just one of them 'b' becomes 98 - 97 + 65 =
        // 66, 'B'.
        const bool upper = held.shift != held.capsLock;
        return static_cast<int>(upper ? layoutChar - U'a' + U'A' : layoutChar);
    }
    // A layout character that is neither a Latin letter nor the US one in this place gives none.
    // The cast keeps a char above 0x7F from turning into a huge value through sign extension.
    if (layoutChar != static_cast<unsigned char>(key.plain)) return -1;
    // Caps Lock is ignored on purpose here, as it affects letters only.
    return static_cast<unsigned char>(held.shift ? key.shifted : key.plain);
}

int characterOf(const PcKey& key, char32_t layoutChar, const HeldKeys& held) {
    if (held.alt || held.altGr) return -1;  // Alt gives the key's extended code instead
    // Comes after the Alt test, so Ctrl+Alt with a key gives no character and not a control code.
    if (held.ctrl) return ctrlCharacter(key);
    switch (key.kind) {
        case KeyKind::Letter:
        case KeyKind::Symbol:
            return typedCharacter(key, layoutChar, held);
        case KeyKind::Keypad:
            // Shift reverses Num Lock: keypad 4 types '4' with exactly one of them on, and is the
            // cursor key with both or neither.
            return held.numLock != held.shift ? key.plain : -1;
        case KeyKind::KeypadSign:
            return key.plain;
        case KeyKind::Control:
            // Shift+Tab is told apart from Tab by having no character, only its make code.
            if (key.usage == usb::Tab && held.shift) return -1;
            return codeFrom(kControlKeyCodes, key.usage);
        default:
            return -1;
    }
}

}  // namespace

// `extended` belongs to the key and not to the held modifiers, so the caller has to pass it in.
// AltGr sets the same bit as Alt.
std::uint8_t modifierByte(const HeldKeys& held, bool extended) {
    std::uint8_t byte = 0;
    if (held.shift) byte |= mods::Shift;  // either Shift sets both bits
    if (held.ctrl) byte |= mods::Ctrl;
    if (held.alt || held.altGr) byte |= mods::Alt;
    if (held.numLock) byte |= mods::NumLock;
    if (held.capsLock) byte |= mods::CapsLock;
    if (extended) byte |= mods::Extended;
    return byte;
}

std::span<const PcKey> pcKeys() {
    return kPcKeys;
}

// The pointer leads into the constant table and stays valid for the whole run; nullptr means the
// PC has no such key.
const PcKey* findPcKey(UsbUsage usage) {
    for (const PcKey& key : kPcKeys) {
        if (key.usage == usage) return &key;
    }
    return nullptr;
}

// Tests the key's place and not its letter, so the chord stays put on every layout. Without Ctrl,
// AltGr on this key is not the break.
bool isBreakChord(UsbUsage usage, const HeldKeys& held) {
    return held.ctrl && (held.alt || held.altGr) && usage == usb::C;
}

// Works on a copy in which Ctrl is set and Alt cleared, so the result looks like Ctrl+Break. Shift
// and the locks are kept: with both locks on the byte is 0x64.
KeyPress breakPress(const HeldKeys& held) {
    HeldKeys pc = held;
    pc.ctrl = true;
    pc.alt = pc.altGr = false;
    return KeyPress{kBreakMakeCode, -1, modifierByte(pc, false)};
}

std::optional<KeyPress> pcKeyPress(UsbUsage usage, char32_t layoutChar, const HeldKeys& held) {
    const PcKey* key = findPcKey(usage);
    if (key == nullptr || key->kind == KeyKind::Silent) return std::nullopt;
    // Without Ctrl, Scroll Lock only switches a lock; with it, the key is a break.
    if (key->kind == KeyKind::ScrollLock && !held.ctrl) return std::nullopt;
    // Has to precede the ordinary path, which would report the C key's own make code with the Alt
    // bit set.
    if (isBreakChord(usage, held)) return breakPress(held);
    std::uint8_t makeCode = key->makeCode;
    bool extended = key->extended;
    // Only the make code changes. The Extended bit stays, so Ctrl+Pause carries 0x84 where
    // Ctrl+Scroll Lock carries 0x04.
    if (key->kind == KeyKind::Pause && held.ctrl) makeCode = kBreakMakeCode;  // Ctrl+Break
    if (key->kind == KeyKind::ScrollLock) extended = false;
    return KeyPress{makeCode, characterOf(*key, layoutChar, held), modifierByte(held, extended)};
}

// For callers without a layout: the key's own US character stands in for the layout's, so
// typedCharacter always finds a match on a letter or symbol key.
std::optional<KeyPress> pcKeyPress(UsbUsage usage, const HeldKeys& held) {
    const PcKey* key = findPcKey(usage);
    if (key == nullptr) return std::nullopt;
    return pcKeyPress(usage, static_cast<unsigned char>(key->plain), held);
}

std::optional<UsKeyTyping> usKeyTyping(char c) {
    // The first key in the table that types c: the backslash key before the
    // two ISO keys that type the same.
    for (const PcKey& key : kPcKeys) {
        // Leaves out the keypad and the control keys, so '5' is found on the digit row and '\r'
        // gives nullopt.
        if (key.kind != KeyKind::Letter && key.kind != KeyKind::Symbol) continue;
        if (key.plain == c) return UsKeyTyping{key.usage, false};
        if (key.shifted == c) return UsKeyTyping{key.usage, true};
    }
    return std::nullopt;
}

// Gives the digit printed on the key whatever Num Lock says: '7' - '0' = 7. The point shares the
// digits' kind and is therefore excluded by its character.
std::optional<int> keypadDigit(UsbUsage usage) {
    const PcKey* key = findPcKey(usage);
    if (key == nullptr || key->kind != KeyKind::Keypad || key->plain == '.') return std::nullopt;
    return key->plain - '0';
}

}  // namespace lumavorn
