#pragma once
// The PC keyboard as every front end sees it: each physical key by
// its USB usage (the id SDL's scan codes and the browser's KeyboardEvent.code
// names both stand for), with its set-1 make code, the E0h prefix, and what it
// types on the US layout; and the rules by which the held modifiers and locks
// turn a key going down into the PC's key press: the one table the window,
// the web page and the terminal's key decoder all hand their keys to. Pure.
#include <cstdint>
#include <optional>
#include <span>

#include "console/key_press.h"

namespace lumavorn {

// A key of the keyboard page (07h) of the USB HID usage tables.
using UsbUsage = std::uint16_t;

namespace usb {
// clang-format off
inline constexpr UsbUsage A = 0x04, B = 0x05, C = 0x06, D = 0x07, E = 0x08, F = 0x09, G = 0x0A,
                          H = 0x0B, I = 0x0C, J = 0x0D, K = 0x0E, L = 0x0F, M = 0x10, N = 0x11,
                          O = 0x12, P = 0x13, Q = 0x14, R = 0x15, S = 0x16, T = 0x17, U = 0x18,
                          V = 0x19, W = 0x1A, X = 0x1B, Y = 0x1C, Z = 0x1D;
inline constexpr UsbUsage Key1 = 0x1E, Key2 = 0x1F, Key3 = 0x20, Key4 = 0x21, Key5 = 0x22,
                          Key6 = 0x23, Key7 = 0x24, Key8 = 0x25, Key9 = 0x26, Key0 = 0x27;
inline constexpr UsbUsage Enter = 0x28, Esc = 0x29, Backspace = 0x2A, Tab = 0x2B, Space = 0x2C;
inline constexpr UsbUsage Minus = 0x2D, Equals = 0x2E, LeftBracket = 0x2F, RightBracket = 0x30,
                          Backslash = 0x31, NonUsHash = 0x32, Semicolon = 0x33,
                          Apostrophe = 0x34, Grave = 0x35, Comma = 0x36, Period = 0x37,
                          Slash = 0x38;
inline constexpr UsbUsage CapsLock = 0x39;
inline constexpr UsbUsage F1 = 0x3A, F2 = 0x3B, F3 = 0x3C, F4 = 0x3D, F5 = 0x3E, F6 = 0x3F,
                          F7 = 0x40, F8 = 0x41, F9 = 0x42, F10 = 0x43, F11 = 0x44, F12 = 0x45;
inline constexpr UsbUsage PrintScreen = 0x46, ScrollLock = 0x47, Pause = 0x48;
inline constexpr UsbUsage Insert = 0x49, Home = 0x4A, PageUp = 0x4B, Delete = 0x4C, End = 0x4D,
                          PageDown = 0x4E, Right = 0x4F, Left = 0x50, Down = 0x51, Up = 0x52;
inline constexpr UsbUsage NumLock = 0x53, KeypadSlash = 0x54, KeypadStar = 0x55,
                          KeypadMinus = 0x56, KeypadPlus = 0x57, KeypadEnter = 0x58;
inline constexpr UsbUsage Keypad1 = 0x59, Keypad2 = 0x5A, Keypad3 = 0x5B, Keypad4 = 0x5C,
                          Keypad5 = 0x5D, Keypad6 = 0x5E, Keypad7 = 0x5F, Keypad8 = 0x60,
                          Keypad9 = 0x61, Keypad0 = 0x62, KeypadPoint = 0x63;
inline constexpr UsbUsage NonUsBackslash = 0x64, Menu = 0x65;
inline constexpr UsbUsage LeftCtrl = 0xE0, LeftShift = 0xE1, LeftAlt = 0xE2, LeftMeta = 0xE3,
                          RightCtrl = 0xE4, RightShift = 0xE5, RightAlt = 0xE6,
                          RightMeta = 0xE7;
// clang-format on
}  // namespace usb

// The modifiers and locks at the moment a key goes down. AltGr is the right
// Alt key of layouts that type a third character with it; the PC counts it as
// Alt. Meta (the Windows or Command key) has no bit in the PC's status byte.
struct HeldKeys {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool altGr = false;
    bool capsLock = false;
    bool numLock = false;
    bool meta = false;
};

// Where a front end's modifier state keeps each key held and lock on: one
// mask per key (SDL's KMOD_* bits, the page's own flag bits).
struct HeldKeyMasks {
    std::uint32_t shift, ctrl, alt, altGr, capsLock, numLock, meta;
};

// The held keys and locks that a front end's modifier bits say.
constexpr HeldKeys heldKeysFrom(std::uint32_t bits, const HeldKeyMasks& masks) {
    return HeldKeys{.shift = (bits & masks.shift) != 0,
                    .ctrl = (bits & masks.ctrl) != 0,
                    .alt = (bits & masks.alt) != 0,
                    .altGr = (bits & masks.altGr) != 0,
                    .capsLock = (bits & masks.capsLock) != 0,
                    .numLock = (bits & masks.numLock) != 0,
                    .meta = (bits & masks.meta) != 0};
}

// The PC keyboard status byte: Shift 03h, Ctrl 04h, Alt 08h, Num Lock 20h,
// Caps Lock 40h, and 80h for a key sent with the E0h prefix.
std::uint8_t modifierByte(const HeldKeys& held, bool extended);

// What kind of character a key types.
enum class KeyKind : std::uint8_t {
    Letter,      // a..z, upper case with Shift xor Caps Lock
    Symbol,      // digits and punctuation: plain or shifted
    Keypad,      // keypad digit or point: typed with Num Lock xor Shift
    KeypadSign,  // keypad * - + / and Enter: always typed
    Control,     // Enter, Esc, Backspace, Tab
    None,        // function, cursor and editing keys
    Pause,       // Pause, and Break with Ctrl
    ScrollLock,  // nothing, but Break with Ctrl
    Silent,      // Shift, Ctrl, Alt and the locks: no key press at all
};

// One physical key of the PC keyboard.
struct PcKey {
    UsbUsage usage;
    std::uint8_t makeCode;
    bool extended;  // sent with the E0h prefix (the grey keys)
    KeyKind kind;
    char plain = 0;    // what the US layout types with it
    char shifted = 0;  // ... and with Shift
};

// Every key the PC keyboard has, once.
std::span<const PcKey> pcKeys();

// The key with this usage, or nullptr for a key the PC keyboard lacks.
const PcKey* findPcKey(UsbUsage usage);

// Ctrl+Alt+C, the break for keyboards without Pause or Scroll Lock (the
// terminal's too): Ctrl with Alt or AltGr on the key in C's place, whatever
// the layout prints on it.
bool isBreakChord(UsbUsage usage, const HeldKeys& held);

// The break: make code 46h with Ctrl and the locks, never Alt.
KeyPress breakPress(const HeldKeys& held);

// The PC key press for a key going down; nullopt for the keys that put nothing
// into the PC's key buffer (Shift, Ctrl, Alt, the locks, Scroll Lock without
// Ctrl) and keys the PC keyboard does not have. The break chord
// (isBreakChord) gives the break. `layoutChar` is what the user's layout
// puts on the key unshifted (0 when unknown): without Ctrl or Alt one of its
// Latin letters types that letter on the key's own make code; a symbol other
// than the US one types nothing here, since only the layout's text can tell
// what it types. Ctrl goes by the key's place, as the PC's does: the control
// code of the PC key there, on every layout. Without a layout, pass the
// key's US `plain` character.
std::optional<KeyPress> pcKeyPress(UsbUsage usage, char32_t layoutChar, const HeldKeys& held);

// The same on the US layout, where each key types its `plain` and `shifted`
// characters: the terminal names keys by what they type there.
std::optional<KeyPress> pcKeyPress(UsbUsage usage, const HeldKeys& held);

// The US layout's key that types the printable ASCII character c (32..126),
// and whether it takes Shift for it.
struct UsKeyTyping {
    UsbUsage usage = 0;
    bool shift = false;
};
std::optional<UsKeyTyping> usKeyTyping(char c);

// The digit of a keypad digit key (for Alt with keypad digits), or nullopt.
std::optional<int> keypadDigit(UsbUsage usage);

}  // namespace lumavorn
