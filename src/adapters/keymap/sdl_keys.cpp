#include "keymap/sdl_keys.h"

namespace lumavorn {
namespace {

// SDL's scan codes are the USB usages of the keys.
UsbUsage usageOf(int scancode) {
    return static_cast<UsbUsage>(scancode);
}

bool isAsciiLetter(std::int32_t sym) {
    return sym >= 'a' && sym <= 'z';
}

char32_t layoutCharOf(const SdlKeyDown& down) {
    return down.sym > 0 ? static_cast<char32_t>(down.sym) : U'\0';
}

// Whether the layout's text for a key stands for the typed character. With
// Ctrl or Alt the PC types a control or extended code instead, except for a
// character that AltGr (reported as right Alt) makes.
bool textIsTyped(const SdlKeyDown& down, int code) {
    if (down.mod & sdlmod::AltGr) return true;
    if (down.mod & (sdlmod::Ctrl | sdlmod::LeftAlt)) return false;
    if (!(down.mod & sdlmod::RightAlt)) return true;
    const bool ownLetter = isAsciiLetter(down.sym) && (code == down.sym || code == down.sym - 32);
    return !ownLetter && code != down.sym;
}

}  // namespace

HeldKeys sdlHeldKeys(std::uint16_t mod) {
    constexpr HeldKeyMasks kSdlMasks{sdlmod::Shift,    sdlmod::Ctrl,    sdlmod::Alt, sdlmod::AltGr,
                                     sdlmod::CapsLock, sdlmod::NumLock, sdlmod::Gui};
    return heldKeysFrom(mod, kSdlMasks);
}

std::uint8_t sdlModifierByte(std::uint16_t mod, bool extended) {
    return modifierByte(sdlHeldKeys(mod), extended);
}

std::optional<KeyPress> sdlKeyPress(const SdlKeyDown& down) {
    return pcKeyPress(usageOf(down.scancode), layoutCharOf(down), sdlHeldKeys(down.mod));
}

// Ctrl+AltGr+C that types a symbol (¢ on some layouts) is that symbol on the
// C key, not the break.
KeyPress sdlPressWithText(const SdlKeyDown& down, const KeyPress& press, int code) {
    if (!textIsTyped(down, code)) return press;
    KeyPress typed = press;
    const UsbUsage usage = usageOf(down.scancode);
    if (isBreakChord(usage, sdlHeldKeys(down.mod))) {
        const PcKey* key = findPcKey(usage);
        typed = KeyPress{key->makeCode, -1, sdlModifierByte(down.mod, key->extended)};
    }
    typed.charCode = code;
    return typed;
}

std::optional<int> sdlAltKeypadDigit(const SdlKeyDown& down) {
    const HeldKeys held = sdlHeldKeys(down.mod);
    if (!held.alt || held.ctrl || held.altGr) return std::nullopt;
    return keypadDigit(usageOf(down.scancode));
}

}  // namespace lumavorn
