#pragma once
// How a terminal names the keys of the PC keyboard: the tables that map each
// way of naming one (bytes, escape-sequence finals, key numbers) to the key's
// USB usage. What the key then types is not decided here but by the one PC
// key table (keymap/pc_keyboard.h), as for the window and the web page.
#include <cstdint>
#include <optional>

#include "keymap/pc_keyboard.h"

namespace lumavorn::keys {

// The modifier bits of xterm's and kitty's modifier parameter (the
// parameter less 1), in which the decoder keeps what a sequence says is held.
namespace held {
inline constexpr std::uint32_t Shift = 1, Alt = 2, Ctrl = 4, CapsLock = 64, NumLock = 128;
}

// A key together with modifiers the naming sequence implies (rxvt's Shift
// and Ctrl forms, Shift+Tab, the legacy control bytes), as modifier bits.
struct NamedKey {
    UsbUsage usage = 0;
    std::uint32_t impliedMods = 0;
};

// US layout: the key that types the ASCII character c (32..126), with Shift
// implied when the character needs it.
std::optional<NamedKey> typedKey(char c);

// A legacy control byte (1..31, 127; not ESC).
std::optional<NamedKey> controlByteKey(std::uint8_t byte);

// Finals of `CSI [params] final` and `SS3 [mods] final`.
std::optional<NamedKey> csiFinalKey(char final);
std::optional<NamedKey> ss3FinalKey(char final);

// `CSI number [; mods] ~` (and rxvt's `$` `^` `@` finals, which add modifiers).
std::optional<NamedKey> tildeKey(int number);

// A kitty key number that names a key of the PC keyboard: a control key, a
// US character's key, or a functional key (57344..). Nothing for keys the
// PC keyboard lacks, for modifier and lock keys, and for another layout's
// characters (the decoder types those without a key).
std::optional<UsbUsage> kittyKey(int number);

// A kitty key number that stands for a character rather than a key: 0 (text
// without a key) and the code points from 160 up that are not its functional
// keys (another layout's letters). Such a character is typed without a key.
bool isKittyCharacter(int number);

// The modifier bits of the modifier parameter of xterm and kitty sequences
// (1 + bit field); 0 for a missing or malformed parameter.
std::uint32_t modifierBits(int parameter);

// The keys and locks held that modifier bits say: Shift, Alt, Ctrl, Caps Lock
// and Num Lock; Super, Hyper and Meta have no PC counterpart.
HeldKeys heldKeys(std::uint32_t bits);

}  // namespace lumavorn::keys
