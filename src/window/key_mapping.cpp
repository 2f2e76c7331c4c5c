#include "window/key_mapping.h"

#include <array>
#include <span>
#include <utility>

#include "console/cp437.h"

namespace lumavorn {
namespace {

// What kind of character a key types.
enum class Kind : std::uint8_t {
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

struct PcKey {
    SDL_Scancode scancode;
    std::uint8_t makeCode;
    bool extended;
    Kind kind;
    char plain = 0;
    char shifted = 0;
};

// A typing key of the US layout: its characters come from the layout.
constexpr PcKey typing(SDL_Scancode s, std::uint8_t make) {
    const LayoutKey key = *usLayoutKey(make);
    return {s, make, false, key.isLetter() ? Kind::Letter : Kind::Symbol, key.plain, key.shifted};
}
constexpr PcKey keypad(SDL_Scancode s, std::uint8_t make, char c) {
    return {s, make, false, Kind::Keypad, c, c};
}
constexpr PcKey plainKey(SDL_Scancode s, std::uint8_t make, Kind kind = Kind::None) {
    return {s, make, false, kind};
}
constexpr PcKey grey(SDL_Scancode s, std::uint8_t make, Kind kind = Kind::None, char c = 0) {
    return {s, make, true, kind, c, c};
}

constexpr auto kPcKeys = std::to_array<PcKey>({
    typing(SDL_SCANCODE_A, scan::A),
    typing(SDL_SCANCODE_B, scan::B),
    typing(SDL_SCANCODE_C, scan::C),
    typing(SDL_SCANCODE_D, scan::D),
    typing(SDL_SCANCODE_E, scan::E),
    typing(SDL_SCANCODE_F, scan::F),
    typing(SDL_SCANCODE_G, scan::G),
    typing(SDL_SCANCODE_H, scan::H),
    typing(SDL_SCANCODE_I, scan::I),
    typing(SDL_SCANCODE_J, scan::J),
    typing(SDL_SCANCODE_K, scan::K),
    typing(SDL_SCANCODE_L, scan::L),
    typing(SDL_SCANCODE_M, scan::M),
    typing(SDL_SCANCODE_N, scan::N),
    typing(SDL_SCANCODE_O, scan::O),
    typing(SDL_SCANCODE_P, scan::P),
    typing(SDL_SCANCODE_Q, scan::Q),
    typing(SDL_SCANCODE_R, scan::R),
    typing(SDL_SCANCODE_S, scan::S),
    typing(SDL_SCANCODE_T, scan::T),
    typing(SDL_SCANCODE_U, scan::U),
    typing(SDL_SCANCODE_V, scan::V),
    typing(SDL_SCANCODE_W, scan::W),
    typing(SDL_SCANCODE_X, scan::X),
    typing(SDL_SCANCODE_Y, scan::Y),
    typing(SDL_SCANCODE_Z, scan::Z),
    typing(SDL_SCANCODE_1, scan::Key1),
    typing(SDL_SCANCODE_2, scan::Key2),
    typing(SDL_SCANCODE_3, scan::Key3),
    typing(SDL_SCANCODE_4, scan::Key4),
    typing(SDL_SCANCODE_5, scan::Key5),
    typing(SDL_SCANCODE_6, scan::Key6),
    typing(SDL_SCANCODE_7, scan::Key7),
    typing(SDL_SCANCODE_8, scan::Key8),
    typing(SDL_SCANCODE_9, scan::Key9),
    typing(SDL_SCANCODE_0, scan::Key0),
    typing(SDL_SCANCODE_MINUS, scan::Minus),
    typing(SDL_SCANCODE_EQUALS, scan::Equals),
    typing(SDL_SCANCODE_LEFTBRACKET, scan::LeftBracket),
    typing(SDL_SCANCODE_RIGHTBRACKET, scan::RightBracket),
    typing(SDL_SCANCODE_SEMICOLON, scan::Semicolon),
    typing(SDL_SCANCODE_APOSTROPHE, scan::Apostrophe),
    typing(SDL_SCANCODE_GRAVE, scan::Grave),
    typing(SDL_SCANCODE_BACKSLASH, scan::Backslash),
    typing(SDL_SCANCODE_NONUSHASH, scan::Backslash),
    typing(SDL_SCANCODE_COMMA, scan::Comma),
    typing(SDL_SCANCODE_PERIOD, scan::Period),
    typing(SDL_SCANCODE_SLASH, scan::Slash),
    typing(SDL_SCANCODE_SPACE, scan::Space),
    // The extra key of 102-key boards types what the backslash key types.
    {SDL_SCANCODE_NONUSBACKSLASH, scan::NonUsBackslash, false, Kind::Symbol,
     usLayoutKey(scan::Backslash)->plain, usLayoutKey(scan::Backslash)->shifted},
    plainKey(SDL_SCANCODE_ESCAPE, scan::Esc, Kind::Control),
    plainKey(SDL_SCANCODE_BACKSPACE, scan::Backspace, Kind::Control),
    plainKey(SDL_SCANCODE_TAB, scan::Tab, Kind::Control),
    plainKey(SDL_SCANCODE_RETURN, scan::Enter, Kind::Control),
    plainKey(SDL_SCANCODE_F1, scan::F1),
    plainKey(SDL_SCANCODE_F2, scan::F2),
    plainKey(SDL_SCANCODE_F3, scan::F3),
    plainKey(SDL_SCANCODE_F4, scan::F4),
    plainKey(SDL_SCANCODE_F5, scan::F5),
    plainKey(SDL_SCANCODE_F6, scan::F6),
    plainKey(SDL_SCANCODE_F7, scan::F7),
    plainKey(SDL_SCANCODE_F8, scan::F8),
    plainKey(SDL_SCANCODE_F9, scan::F9),
    plainKey(SDL_SCANCODE_F10, scan::F10),
    plainKey(SDL_SCANCODE_F11, scan::F11),
    plainKey(SDL_SCANCODE_F12, scan::F12),
    plainKey(SDL_SCANCODE_SCROLLLOCK, scan::ScrollLockBreak, Kind::ScrollLock),
    grey(SDL_SCANCODE_PAUSE, scan::NumLockPause, Kind::Pause),  // E1h prefix; Break is E0h 46h
    grey(SDL_SCANCODE_PRINTSCREEN, scan::KeypadStar),
    grey(SDL_SCANCODE_INSERT, scan::Insert),
    grey(SDL_SCANCODE_DELETE, scan::Delete),
    grey(SDL_SCANCODE_HOME, scan::Home),
    grey(SDL_SCANCODE_END, scan::End),
    grey(SDL_SCANCODE_PAGEUP, scan::PageUp),
    grey(SDL_SCANCODE_PAGEDOWN, scan::PageDown),
    grey(SDL_SCANCODE_UP, scan::Up),
    grey(SDL_SCANCODE_DOWN, scan::Down),
    grey(SDL_SCANCODE_LEFT, scan::Left),
    grey(SDL_SCANCODE_RIGHT, scan::Right),
    keypad(SDL_SCANCODE_KP_7, scan::Keypad7, '7'),
    keypad(SDL_SCANCODE_KP_8, scan::Keypad8, '8'),
    keypad(SDL_SCANCODE_KP_9, scan::Keypad9, '9'),
    keypad(SDL_SCANCODE_KP_4, scan::Keypad4, '4'),
    keypad(SDL_SCANCODE_KP_5, scan::Keypad5, '5'),
    keypad(SDL_SCANCODE_KP_6, scan::Keypad6, '6'),
    keypad(SDL_SCANCODE_KP_1, scan::Keypad1, '1'),
    keypad(SDL_SCANCODE_KP_2, scan::Keypad2, '2'),
    keypad(SDL_SCANCODE_KP_3, scan::Keypad3, '3'),
    keypad(SDL_SCANCODE_KP_0, scan::Keypad0, '0'),
    keypad(SDL_SCANCODE_KP_PERIOD, scan::KeypadPoint, '.'),
    {SDL_SCANCODE_KP_MULTIPLY, scan::KeypadStar, false, Kind::KeypadSign, '*', '*'},
    {SDL_SCANCODE_KP_MINUS, scan::KeypadMinus, false, Kind::KeypadSign, '-', '-'},
    {SDL_SCANCODE_KP_PLUS, scan::KeypadPlus, false, Kind::KeypadSign, '+', '+'},
    grey(SDL_SCANCODE_KP_DIVIDE, scan::KeypadSlash, Kind::KeypadSign, '/'),
    grey(SDL_SCANCODE_KP_ENTER, scan::Enter, Kind::KeypadSign, '\r'),
    plainKey(SDL_SCANCODE_LSHIFT, scan::LeftShift, Kind::Silent),
    plainKey(SDL_SCANCODE_RSHIFT, scan::RightShift, Kind::Silent),
    plainKey(SDL_SCANCODE_LCTRL, scan::Ctrl, Kind::Silent),
    grey(SDL_SCANCODE_RCTRL, scan::Ctrl, Kind::Silent),
    plainKey(SDL_SCANCODE_LALT, scan::Alt, Kind::Silent),
    grey(SDL_SCANCODE_RALT, scan::Alt, Kind::Silent),
    plainKey(SDL_SCANCODE_CAPSLOCK, scan::CapsLock, Kind::Silent),
    plainKey(SDL_SCANCODE_NUMLOCKCLEAR, scan::NumLockPause, Kind::Silent),
    grey(SDL_SCANCODE_LGUI, scan::LeftWindows),
    grey(SDL_SCANCODE_RGUI, scan::RightWindows),
    grey(SDL_SCANCODE_APPLICATION, scan::Menu),
});

constexpr std::uint8_t kBreakMakeCode = scan::ScrollLockBreak;

// Ctrl with these keys types a control code on the PC (besides the letters).
struct CtrlCode {
    SDL_Scancode scancode;
    int code;
};
constexpr auto kCtrlCodes = std::to_array<CtrlCode>({
    {SDL_SCANCODE_LEFTBRACKET, 27},
    {SDL_SCANCODE_BACKSLASH, 28},
    {SDL_SCANCODE_RIGHTBRACKET, 29},
    {SDL_SCANCODE_6, 30},
    {SDL_SCANCODE_MINUS, 31},
    {SDL_SCANCODE_2, 0},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_RETURN, 10},
    {SDL_SCANCODE_KP_ENTER, 10},
    {SDL_SCANCODE_BACKSPACE, 127},
    {SDL_SCANCODE_ESCAPE, 27},
});

// The unmodified codes of the control keys.
constexpr auto kControlKeyCodes = std::to_array<CtrlCode>({
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
});

const PcKey* findKey(SDL_Scancode scancode) {
    for (const PcKey& key : kPcKeys) {
        if (key.scancode == scancode) return &key;
    }
    return nullptr;
}

struct Held {
    bool shift, ctrl, alt, caps, num;
};

Held heldFrom(std::uint16_t mod) {
    return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & (KMOD_ALT | KMOD_MODE)) != 0,
            (mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0};
}

int codeFrom(std::span<const CtrlCode> table, SDL_Scancode scancode) {
    for (const CtrlCode& entry : table) {
        if (entry.scancode == scancode) return entry.code;
    }
    return -1;
}

bool isAsciiLetter(SDL_Keycode sym) {
    return sym >= 'a' && sym <= 'z';
}

// Ctrl with a key: a letter of the layout gives its control code.
int ctrlCharacter(const PcKey& key, SDL_Keycode sym) {
    if (isAsciiLetter(sym)) return static_cast<int>(sym - 'a' + 1);
    if (key.kind == Kind::Letter) return key.plain - 'a' + 1;
    return codeFrom(kCtrlCodes, key.scancode);
}

// A letter or symbol key without Ctrl or Alt: what the layout puts on the key
// when it is a Latin letter or the US character; else the text event tells.
int typedCharacter(const PcKey& key, SDL_Keycode sym, const Held& held) {
    if (isAsciiLetter(sym)) {
        const bool upper = held.shift != held.caps;
        return upper ? static_cast<int>(sym - 'a' + 'A') : static_cast<int>(sym);
    }
    if (sym != key.plain) return -1;
    return static_cast<unsigned char>(held.shift ? key.shifted : key.plain);
}

int characterOf(const PcKey& key, const KeyDown& down, const Held& held) {
    if (held.alt) return -1;  // Alt gives the key's extended code instead
    if (held.ctrl) return ctrlCharacter(key, down.sym);
    switch (key.kind) {
        case Kind::Letter:
        case Kind::Symbol:
            return typedCharacter(key, down.sym, held);
        case Kind::Keypad:
            return held.num != held.shift ? key.plain : -1;
        case Kind::KeypadSign:
            return key.plain;
        case Kind::Control:
            if (key.scancode == SDL_SCANCODE_TAB && held.shift) return -1;
            return codeFrom(kControlKeyCodes, key.scancode);
        default:
            return -1;
    }
}

// The first code point of UTF-8 text; its length in used.
char32_t firstCodePoint(std::string_view utf8, std::size_t& used) {
    const auto lead = static_cast<unsigned char>(utf8[0]);
    used = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (used > utf8.size()) used = utf8.size();
    char32_t value = used == 1 ? lead : lead & (0x3F >> (used - 1));
    for (std::size_t i = 1; i < used; ++i) value = (value << 6) | (utf8[i] & 0x3F);
    return value;
}

// The byte of a typed character; a glyph that shares its byte with a
// control code (the note is 13, Enter) types nothing.
int cp437Code(char32_t codePoint) {
    const auto byte = cp437::fromUnicode(codePoint);
    if (!byte || *byte < 0x20 || *byte == 0x7F) return -1;
    return *byte;
}

// Whether the layout's text for a key stands for the typed character. With
// Ctrl or Alt the PC types a control or extended code instead, except for a
// character that AltGr (reported as right Alt) makes.
bool textIsTyped(const KeyDown& down, int code) {
    if (down.mod & KMOD_MODE) return true;
    if (down.mod & (KMOD_CTRL | KMOD_LALT)) return false;
    if (!(down.mod & KMOD_RALT)) return true;
    const bool ownLetter = isAsciiLetter(down.sym) && (code == down.sym || code == down.sym - 32);
    return !ownLetter && code != down.sym;
}

}  // namespace

std::uint8_t modifierByte(std::uint16_t mod, bool extended) {
    std::uint8_t byte = 0;
    if (mod & KMOD_SHIFT) byte |= mods::Shift;  // either Shift sets both bits
    if (mod & KMOD_CTRL) byte |= mods::Ctrl;
    if (mod & (KMOD_ALT | KMOD_MODE)) byte |= mods::Alt;
    if (mod & KMOD_NUM) byte |= mods::NumLock;
    if (mod & KMOD_CAPS) byte |= mods::CapsLock;
    if (extended) byte |= mods::Extended;
    return byte;
}

std::optional<KeyPress> pcKeyPress(const KeyDown& down) {
    const PcKey* key = findKey(down.scancode);
    if (key == nullptr || key->kind == Kind::Silent) return std::nullopt;
    const Held held = heldFrom(down.mod);
    if (key->kind == Kind::ScrollLock && !held.ctrl) return std::nullopt;
    std::uint8_t makeCode = key->makeCode;
    bool extended = key->extended;
    if (key->kind == Kind::Pause && held.ctrl) makeCode = kBreakMakeCode;  // Ctrl+Break
    if (key->kind == Kind::ScrollLock) extended = false;
    return KeyPress{makeCode, characterOf(*key, down, held), modifierByte(down.mod, extended)};
}

WindowCommand windowCommandFor(const KeyDown& down) {
    const bool enter =
        down.scancode == SDL_SCANCODE_RETURN || down.scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && (down.mod & KMOD_ALT) && !(down.mod & KMOD_CTRL)) {
        return WindowCommand::ToggleFullscreen;
    }
    return WindowCommand::None;
}

// ---- KeyEventJoiner ----

void KeyEventJoiner::keyDown(const KeyDown& down) {
    flush();
    if (windowCommandFor(down) != WindowCommand::None) {
        done_.push_back({windowCommandFor(down), {}});
        return;
    }
    if (altNumberDigit(down)) return;
    if (auto press = pcKeyPress(down)) waiting_ = Waiting{down, *press};
}

bool KeyEventJoiner::altNumberDigit(const KeyDown& down) {
    const Held held = heldFrom(down.mod);
    if (!held.alt || held.ctrl || (down.mod & KMOD_MODE)) return false;
    const PcKey* key = findKey(down.scancode);
    if (key == nullptr || key->kind != Kind::Keypad || key->plain == '.') return false;
    altNumber_ = altNumber_.value_or(0) * 10 + (key->plain - '0');
    return true;
}

void KeyEventJoiner::keyUp(SDL_Scancode scancode, std::uint16_t mod) {
    const bool alt = scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
    if (!alt || !altNumber_) return;
    flush();
    const int code = *altNumber_ % 256;
    altNumber_.reset();
    emit(KeyPress{0, code, modifierByte(mod & ~KMOD_ALT, false)});
}

void KeyEventJoiner::text(std::string_view utf8, std::uint16_t mod) {
    while (!utf8.empty()) {
        std::size_t used = 0;
        const int code = cp437Code(firstCodePoint(utf8, used));
        utf8.remove_prefix(used);
        if (waiting_) {
            // The character the layout typed with the key that just went down.
            if (textIsTyped(waiting_->down, code)) waiting_->press.charCode = code;
            flush();
        } else if (code >= 0) {
            // Composed text (dead keys, input methods): a character without a key.
            emit(KeyPress{0, code, modifierByte(mod, false)});
        }
    }
}

void KeyEventJoiner::flush() {
    if (!waiting_) return;
    emit(waiting_->press);
    waiting_.reset();
}

std::vector<WindowKey> KeyEventJoiner::take() {
    return std::exchange(done_, {});
}

}  // namespace lumavorn
