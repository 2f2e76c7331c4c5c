#pragma once
// SDL's key events as the PC keyboard reports them: SDL's scan code (the
// key's USB usage), its key code (what the layout puts on the key) and its
// modifier state handed to the PC key table, and the layout's text joined to
// the key that typed it. SDL's numbers come in as plain integers, so this
// stays free of SDL's headers; the window checks the masks below against
// them. Pure.
#include <cstdint>
#include <optional>

#include "console/key_press.h"
#include "keymap/pc_keyboard.h"

namespace lumavorn {

// SDL 2's modifier bits (KMOD_*).
namespace sdlmod {
// clang-format off
inline constexpr std::uint16_t LeftShift = 0x0001, RightShift = 0x0002, LeftCtrl = 0x0040,
                               RightCtrl = 0x0080, LeftAlt = 0x0100, RightAlt = 0x0200,
                               LeftGui = 0x0400, RightGui = 0x0800, NumLock = 0x1000,
                               CapsLock = 0x2000, AltGr = 0x4000;  // KMOD_MODE
inline constexpr std::uint16_t Shift = LeftShift | RightShift, Ctrl = LeftCtrl | RightCtrl,
                               Alt = LeftAlt | RightAlt, Gui = LeftGui | RightGui;
// clang-format on
}  // namespace sdlmod

// One key going down, as an SDL key-down event reports it.
struct SdlKeyDown {
    int scancode = 0;       // SDL_Scancode: the physical key
    std::int32_t sym = 0;   // SDL_Keycode: what the layout puts on it
    std::uint16_t mod = 0;  // modifiers and locks at that moment
};

// The held keys and locks SDL's modifier state says.
HeldKeys sdlHeldKeys(std::uint16_t mod);

// The PC keyboard status byte: Shift 03h, Ctrl 04h, Alt 08h,
// Num Lock 20h, Caps Lock 40h, and 80h for a key sent with the E0h prefix.
std::uint8_t sdlModifierByte(std::uint16_t mod, bool extended);

// The PC key press for a key going down, with the character a US layout (or
// the event's layout, for letters) gives it; nullopt for the keys that put
// nothing into the PC's key buffer (Shift, Ctrl, Alt, the locks) and keys
// the PC keyboard does not have.
std::optional<KeyPress> sdlKeyPress(const SdlKeyDown& down);

// The press once the layout's text for the key has come: the text's byte
// (typedByte: `code`, -1 for none) where it stands for the typed character
// (not with Ctrl or Alt, but with AltGr), else the press unchanged.
KeyPress sdlPressWithText(const SdlKeyDown& down, const KeyPress& press, int code);

// The digit of a keypad digit key held with Alt alone (Alt with keypad
// digits types the character of that number), or nullopt.
std::optional<int> sdlAltKeypadDigit(const SdlKeyDown& down);

}  // namespace lumavorn
