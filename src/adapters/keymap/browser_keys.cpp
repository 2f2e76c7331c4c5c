#include "keymap/browser_keys.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "console/utf8.h"
#include "keymap/typed_text.h"

namespace lumavorn {
namespace {

// The KeyboardEvent.code names (UI Events KeyboardEvent code values). The UK
// key with # on it is reported as "Backslash", like the US key it stands for.
constexpr auto kCodes = std::to_array<BrowserCode>({
    {"KeyA", usb::A},
    {"KeyB", usb::B},
    {"KeyC", usb::C},
    {"KeyD", usb::D},
    {"KeyE", usb::E},
    {"KeyF", usb::F},
    {"KeyG", usb::G},
    {"KeyH", usb::H},
    {"KeyI", usb::I},
    {"KeyJ", usb::J},
    {"KeyK", usb::K},
    {"KeyL", usb::L},
    {"KeyM", usb::M},
    {"KeyN", usb::N},
    {"KeyO", usb::O},
    {"KeyP", usb::P},
    {"KeyQ", usb::Q},
    {"KeyR", usb::R},
    {"KeyS", usb::S},
    {"KeyT", usb::T},
    {"KeyU", usb::U},
    {"KeyV", usb::V},
    {"KeyW", usb::W},
    {"KeyX", usb::X},
    {"KeyY", usb::Y},
    {"KeyZ", usb::Z},
    {"Digit1", usb::Key1},
    {"Digit2", usb::Key2},
    {"Digit3", usb::Key3},
    {"Digit4", usb::Key4},
    {"Digit5", usb::Key5},
    {"Digit6", usb::Key6},
    {"Digit7", usb::Key7},
    {"Digit8", usb::Key8},
    {"Digit9", usb::Key9},
    {"Digit0", usb::Key0},
    {"Enter", usb::Enter},
    {"Escape", usb::Esc},
    {"Backspace", usb::Backspace},
    {"Tab", usb::Tab},
    {"Space", usb::Space},
    {"Minus", usb::Minus},
    {"Equal", usb::Equals},
    {"BracketLeft", usb::LeftBracket},
    {"BracketRight", usb::RightBracket},
    {"Backslash", usb::Backslash},
    {"Semicolon", usb::Semicolon},
    {"Quote", usb::Apostrophe},
    {"Backquote", usb::Grave},
    {"Comma", usb::Comma},
    {"Period", usb::Period},
    {"Slash", usb::Slash},
    {"IntlBackslash", usb::NonUsBackslash},
    {"CapsLock", usb::CapsLock},
    {"F1", usb::F1},
    {"F2", usb::F2},
    {"F3", usb::F3},
    {"F4", usb::F4},
    {"F5", usb::F5},
    {"F6", usb::F6},
    {"F7", usb::F7},
    {"F8", usb::F8},
    {"F9", usb::F9},
    {"F10", usb::F10},
    {"F11", usb::F11},
    {"F12", usb::F12},
    {"PrintScreen", usb::PrintScreen},
    {"ScrollLock", usb::ScrollLock},
    {"Pause", usb::Pause},
    {"Insert", usb::Insert},
    {"Home", usb::Home},
    {"PageUp", usb::PageUp},
    {"Delete", usb::Delete},
    {"End", usb::End},
    {"PageDown", usb::PageDown},
    {"ArrowRight", usb::Right},
    {"ArrowLeft", usb::Left},
    {"ArrowDown", usb::Down},
    {"ArrowUp", usb::Up},
    {"NumLock", usb::NumLock},
    {"NumpadDivide", usb::KeypadSlash},
    {"NumpadMultiply", usb::KeypadStar},
    {"NumpadSubtract", usb::KeypadMinus},
    {"NumpadAdd", usb::KeypadPlus},
    {"NumpadEnter", usb::KeypadEnter},
    {"Numpad1", usb::Keypad1},
    {"Numpad2", usb::Keypad2},
    {"Numpad3", usb::Keypad3},
    {"Numpad4", usb::Keypad4},
    {"Numpad5", usb::Keypad5},
    {"Numpad6", usb::Keypad6},
    {"Numpad7", usb::Keypad7},
    {"Numpad8", usb::Keypad8},
    {"Numpad9", usb::Keypad9},
    {"Numpad0", usb::Keypad0},
    {"NumpadDecimal", usb::KeypadPoint},
    {"ContextMenu", usb::Menu},
    {"ControlLeft", usb::LeftCtrl},
    {"ShiftLeft", usb::LeftShift},
    {"AltLeft", usb::LeftAlt},
    {"MetaLeft", usb::LeftMeta},
    {"ControlRight", usb::RightCtrl},
    {"ShiftRight", usb::RightShift},
    {"AltRight", usb::RightAlt},
    {"MetaRight", usb::RightMeta},
});

// Older Firefox named the Windows keys after the operating system.
constexpr auto kOldCodes = std::to_array<BrowserCode>({
    {"OSLeft", usb::LeftMeta},
    {"OSRight", usb::RightMeta},
});

// Ctrl with these keys is left to the game: the hot keys Ctrl+B, Ctrl+F and
// Ctrl+S, the line editor's Ctrl+C (the break), Ctrl+E, Ctrl+K and Ctrl+U,
// and its word moves and cut on Ctrl+Left, Ctrl+Right, Ctrl+End. The rest of
// its Ctrl keys (Ctrl+N, Ctrl+R, the Ctrl letters it only types or refuses)
// stay the browser's: new window, reload, close tab and the like matter more.
constexpr auto kGameCtrlKeys = std::to_array<UsbUsage>({
    usb::B,
    usb::C,
    usb::E,
    usb::F,
    usb::K,
    usb::S,
    usb::U,
    usb::Left,
    usb::Right,
    usb::End,
    usb::Keypad4,
    usb::Keypad6,
    usb::Keypad1,
});

std::optional<UsbUsage> usageIn(std::span<const BrowserCode> table, std::string_view code) {
    for (const BrowserCode& entry : table) {
        if (entry.code == code) return entry.usage;
    }
    return std::nullopt;
}

// The one code point of a key value that is a single character; nullopt for
// a key name ("Enter", "Dead") or malformed text.
std::optional<char32_t> singleCharacter(std::string_view key) {
    return utf8::single(key);
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

char32_t lowerAscii(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

// Windows reports AltGr as Ctrl+Alt as well: with AltGr, neither counts.
HeldKeys pcHeld(const HeldKeys& held) {
    HeldKeys pc = held;
    if (held.altGr) pc.ctrl = pc.alt = false;
    return pc;
}

// The unshifted character of the layout on the key, for the key table's
// rules: a Latin letter the layout typed, else the US character.
char32_t layoutCharOf(UsbUsage usage, std::optional<char32_t> typed) {
    if (typed) {
        const char32_t lower = lowerAscii(*typed);
        if (lower >= U'a' && lower <= U'z') return lower;
    }
    const PcKey* key = findPcKey(usage);
    return key == nullptr ? U'\0' : static_cast<unsigned char>(key->plain);
}

// Ctrl+Alt on the key in C's place, whatever the layout prints there, unless
// AltGr made the key type a symbol (¢ on some layouts): the layout's own
// letter (с, ψ, j) still breaks.
bool isCtrlAltC(UsbUsage usage, std::optional<char32_t> typed, const HeldKeys& held) {
    const bool latin = typed && lowerAscii(*typed) >= U'a' && lowerAscii(*typed) <= U'z';
    if (typed && !latin && held.altGr) return false;
    return isBreakChord(usage, held);
}

// A character typed without a physical key (a virtual keyboard, an input
// method): its byte, with no make code.
std::optional<KeyPress> keylessCharacter(std::string_view key, const HeldKeys& held) {
    const auto typed = singleCharacter(key);
    if (!typed || isControl(*typed)) return std::nullopt;
    return keylessPress(*typed, held);
}

}  // namespace

std::span<const BrowserCode> browserCodes() {
    return kCodes;
}

std::optional<UsbUsage> usageOfCode(std::string_view code) {
    if (auto usage = usageIn(kCodes, code)) return usage;
    return usageIn(kOldCodes, code);
}

std::optional<KeyPress> browserKeyPress(std::string_view code, std::string_view key,
                                        const HeldKeys& held) {
    const HeldKeys pc = pcHeld(held);
    std::optional<UsbUsage> usage = usageOfCode(code);
    if (!usage && key == "Cancel" && pc.ctrl) usage = usb::Pause;  // Ctrl+Break, code unnamed
    // No key of the PC (none at all, or one it lacks): the text alone counts.
    if (!usage) return held.meta ? std::nullopt : keylessCharacter(key, pc);
    if (held.meta && *usage != usb::LeftMeta && *usage != usb::RightMeta) return std::nullopt;
    const std::optional<char32_t> typed = singleCharacter(key);
    if (isCtrlAltC(*usage, typed, held)) return breakPress(pc);
    std::optional<KeyPress> press = pcKeyPress(*usage, layoutCharOf(*usage, typed), pc);
    if (!press) return std::nullopt;
    if (key == "Dead") {
        press->charCode = -1;  // the character comes with the next key
    } else if (!typed && key != "Unidentified" && findPcKey(*usage)->kind == KeyKind::Keypad) {
        // The browser has applied Num Lock and Shift already: "ArrowLeft" on
        // the keypad's 4 types nothing, even where Windows hides the Shift.
        press->charCode = -1;
    } else if (typed && !isControl(*typed) && !pc.ctrl && !pc.alt) {
        press->charCode = typedByte(*typed);
    }
    return press;
}

bool browserTextUntypable(std::string_view key, const HeldKeys& held) {
    const HeldKeys pc = pcHeld(held);
    if (held.meta || pc.ctrl || pc.alt) return false;
    const std::optional<char32_t> typed = singleCharacter(key);
    return typed && !isControl(*typed) && typedByte(*typed) < 0;
}

bool browserKeepsKey(std::string_view code, std::string_view key, const HeldKeys& held) {
    const std::optional<UsbUsage> usage = usageOfCode(code);
    if (held.meta) return true;
    // Text without a PC key (an on-screen keyboard, an input method) and
    // Ctrl+Break reported without its code are the game's.
    if (!usage) return !browserKeyPress(code, key, held).has_value();
    const auto is = [&](std::initializer_list<UsbUsage> keys) {
        return std::find(keys.begin(), keys.end(), *usage) != keys.end();
    };
    // The game's three hot keys work with any modifier.
    if (is({usb::F1, usb::F2, usb::F3})) return false;
    if (held.ctrl && (held.alt || held.altGr) && *usage == usb::C) return false;  // the break
    const HeldKeys pc = pcHeld(held);
    if (pc.alt) return true;
    if (pc.ctrl) {
        if (is({usb::Pause, usb::ScrollLock})) return false;  // Ctrl+Break
        const bool gameKey =
            std::find(kGameCtrlKeys.begin(), kGameCtrlKeys.end(), *usage) != kGameCtrlKeys.end();
        return pc.shift || !gameKey;
    }
    // Reload, full screen, developer tools and the like stay the browser's.
    if (is({usb::F4, usb::F5, usb::F6, usb::F7, usb::F8, usb::F9, usb::F10, usb::F11, usb::F12})) {
        return true;
    }
    return !pcKeyPress(*usage, pc).has_value();
}

}  // namespace lumavorn
