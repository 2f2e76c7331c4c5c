#pragma once
// A browser's key-down events as the PC keyboard reports them. The page hands
// over KeyboardEvent.code (the physical key), KeyboardEvent.key (what the
// layout typed) and the held modifiers and locks (shiftKey, ctrlKey, altKey,
// metaKey, getModifierState("AltGraph"/"CapsLock"/"NumLock")); auto-repeat is
// a further press. Pure.
#include <optional>
#include <span>
#include <string_view>

#include "console/key_press.h"
#include "keymap/pc_keyboard.h"

namespace lumavorn {

// A KeyboardEvent.code name and the physical key it stands for.
struct BrowserCode {
    std::string_view code;
    UsbUsage usage;
};

// The code names of every key the PC keyboard has, one name per key.
std::span<const BrowserCode> browserCodes();

// The key of a KeyboardEvent.code name; nullopt for a key the PC lacks.
std::optional<UsbUsage> usageOfCode(std::string_view code);

// The PC key press for a key-down. `key` is KeyboardEvent.key: one typed
// character (UTF-8), or a name ("Enter", "F2", "Dead", "Unidentified"). The
// character comes from `key` when the PC would type one (not with Ctrl or
// Alt, but with AltGr), as its code page 437 byte, or none for a character
// the code page lacks and for a dead key; with Ctrl from the PC key in the
// code's place; otherwise from the US layout. A code the PC lacks ("",
// "Unidentified", "Lang1") with one character in `key` types that character
// with no make code.
// Ctrl+Alt on "KeyC" is Ctrl+Break, for keyboards without a Pause key, on
// every layout. A key held with Meta is the system's or the browser's
// shortcut: nullopt.
std::optional<KeyPress> browserKeyPress(std::string_view code, std::string_view key,
                                        const HeldKeys& held);

// Whether the page leaves the key to the browser (does not call
// preventDefault on it). `key` counts only for a code the PC lacks: a
// character typed there is the game's.
bool browserKeepsKey(std::string_view code, std::string_view key, const HeldKeys& held);

// Whether the key's text is one character the PC cannot type: a letter code
// page 437 lacks (€, Á), or one whose glyph shares its byte with a control
// code (§, ¶). Not with Ctrl, Alt or the Command key held (those are keys,
// not text). The page answers such a character with the bell.
bool browserTextUntypable(std::string_view key, const HeldKeys& held);

}  // namespace lumavorn
