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

constexpr PcKey letter(SDL_Scancode s, std::uint8_t make, char c) {
    return {s, make, false, Kind::Letter, c, static_cast<char>(c - 'a' + 'A')};
}
constexpr PcKey symbol(SDL_Scancode s, std::uint8_t make, char plain, char shifted) {
    return {s, make, false, Kind::Symbol, plain, shifted};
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
    letter(SDL_SCANCODE_A, 0x1E, 'a'),
    letter(SDL_SCANCODE_B, 0x30, 'b'),
    letter(SDL_SCANCODE_C, 0x2E, 'c'),
    letter(SDL_SCANCODE_D, 0x20, 'd'),
    letter(SDL_SCANCODE_E, 0x12, 'e'),
    letter(SDL_SCANCODE_F, 0x21, 'f'),
    letter(SDL_SCANCODE_G, 0x22, 'g'),
    letter(SDL_SCANCODE_H, 0x23, 'h'),
    letter(SDL_SCANCODE_I, 0x17, 'i'),
    letter(SDL_SCANCODE_J, 0x24, 'j'),
    letter(SDL_SCANCODE_K, 0x25, 'k'),
    letter(SDL_SCANCODE_L, 0x26, 'l'),
    letter(SDL_SCANCODE_M, 0x32, 'm'),
    letter(SDL_SCANCODE_N, 0x31, 'n'),
    letter(SDL_SCANCODE_O, 0x18, 'o'),
    letter(SDL_SCANCODE_P, 0x19, 'p'),
    letter(SDL_SCANCODE_Q, 0x10, 'q'),
    letter(SDL_SCANCODE_R, 0x13, 'r'),
    letter(SDL_SCANCODE_S, 0x1F, 's'),
    letter(SDL_SCANCODE_T, 0x14, 't'),
    letter(SDL_SCANCODE_U, 0x16, 'u'),
    letter(SDL_SCANCODE_V, 0x2F, 'v'),
    letter(SDL_SCANCODE_W, 0x11, 'w'),
    letter(SDL_SCANCODE_X, 0x2D, 'x'),
    letter(SDL_SCANCODE_Y, 0x15, 'y'),
    letter(SDL_SCANCODE_Z, 0x2C, 'z'),
    symbol(SDL_SCANCODE_1, 0x02, '1', '!'),
    symbol(SDL_SCANCODE_2, 0x03, '2', '@'),
    symbol(SDL_SCANCODE_3, 0x04, '3', '#'),
    symbol(SDL_SCANCODE_4, 0x05, '4', '$'),
    symbol(SDL_SCANCODE_5, 0x06, '5', '%'),
    symbol(SDL_SCANCODE_6, 0x07, '6', '^'),
    symbol(SDL_SCANCODE_7, 0x08, '7', '&'),
    symbol(SDL_SCANCODE_8, 0x09, '8', '*'),
    symbol(SDL_SCANCODE_9, 0x0A, '9', '('),
    symbol(SDL_SCANCODE_0, 0x0B, '0', ')'),
    symbol(SDL_SCANCODE_MINUS, 0x0C, '-', '_'),
    symbol(SDL_SCANCODE_EQUALS, 0x0D, '=', '+'),
    symbol(SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{'),
    symbol(SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}'),
    symbol(SDL_SCANCODE_SEMICOLON, 0x27, ';', ':'),
    symbol(SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"'),
    symbol(SDL_SCANCODE_GRAVE, 0x29, '`', '~'),
    symbol(SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|'),
    symbol(SDL_SCANCODE_NONUSHASH, 0x2B, '\\', '|'),
    symbol(SDL_SCANCODE_COMMA, 0x33, ',', '<'),
    symbol(SDL_SCANCODE_PERIOD, 0x34, '.', '>'),
    symbol(SDL_SCANCODE_SLASH, 0x35, '/', '?'),
    symbol(SDL_SCANCODE_SPACE, 0x39, ' ', ' '),
    symbol(SDL_SCANCODE_NONUSBACKSLASH, 0x56, '\\', '|'),
    plainKey(SDL_SCANCODE_ESCAPE, 0x01, Kind::Control),
    plainKey(SDL_SCANCODE_BACKSPACE, 0x0E, Kind::Control),
    plainKey(SDL_SCANCODE_TAB, 0x0F, Kind::Control),
    plainKey(SDL_SCANCODE_RETURN, 0x1C, Kind::Control),
    plainKey(SDL_SCANCODE_F1, 0x3B),
    plainKey(SDL_SCANCODE_F2, 0x3C),
    plainKey(SDL_SCANCODE_F3, 0x3D),
    plainKey(SDL_SCANCODE_F4, 0x3E),
    plainKey(SDL_SCANCODE_F5, 0x3F),
    plainKey(SDL_SCANCODE_F6, 0x40),
    plainKey(SDL_SCANCODE_F7, 0x41),
    plainKey(SDL_SCANCODE_F8, 0x42),
    plainKey(SDL_SCANCODE_F9, 0x43),
    plainKey(SDL_SCANCODE_F10, 0x44),
    plainKey(SDL_SCANCODE_F11, 0x57),
    plainKey(SDL_SCANCODE_F12, 0x58),
    plainKey(SDL_SCANCODE_SCROLLLOCK, 0x46, Kind::ScrollLock),
    grey(SDL_SCANCODE_PAUSE, 0x45, Kind::Pause),  // E1h prefix; Break is E0h 46h
    grey(SDL_SCANCODE_PRINTSCREEN, 0x37),
    grey(SDL_SCANCODE_INSERT, 0x52),
    grey(SDL_SCANCODE_DELETE, 0x53),
    grey(SDL_SCANCODE_HOME, 0x47),
    grey(SDL_SCANCODE_END, 0x4F),
    grey(SDL_SCANCODE_PAGEUP, 0x49),
    grey(SDL_SCANCODE_PAGEDOWN, 0x51),
    grey(SDL_SCANCODE_UP, 0x48),
    grey(SDL_SCANCODE_DOWN, 0x50),
    grey(SDL_SCANCODE_LEFT, 0x4B),
    grey(SDL_SCANCODE_RIGHT, 0x4D),
    keypad(SDL_SCANCODE_KP_7, 0x47, '7'),
    keypad(SDL_SCANCODE_KP_8, 0x48, '8'),
    keypad(SDL_SCANCODE_KP_9, 0x49, '9'),
    keypad(SDL_SCANCODE_KP_4, 0x4B, '4'),
    keypad(SDL_SCANCODE_KP_5, 0x4C, '5'),
    keypad(SDL_SCANCODE_KP_6, 0x4D, '6'),
    keypad(SDL_SCANCODE_KP_1, 0x4F, '1'),
    keypad(SDL_SCANCODE_KP_2, 0x50, '2'),
    keypad(SDL_SCANCODE_KP_3, 0x51, '3'),
    keypad(SDL_SCANCODE_KP_0, 0x52, '0'),
    keypad(SDL_SCANCODE_KP_PERIOD, 0x53, '.'),
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false, Kind::KeypadSign, '*', '*'},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false, Kind::KeypadSign, '-', '-'},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false, Kind::KeypadSign, '+', '+'},
    grey(SDL_SCANCODE_KP_DIVIDE, 0x35, Kind::KeypadSign, '/'),
    grey(SDL_SCANCODE_KP_ENTER, 0x1C, Kind::KeypadSign, '\r'),
    plainKey(SDL_SCANCODE_LSHIFT, 0x2A, Kind::Silent),
    plainKey(SDL_SCANCODE_RSHIFT, 0x36, Kind::Silent),
    plainKey(SDL_SCANCODE_LCTRL, 0x1D, Kind::Silent),
    grey(SDL_SCANCODE_RCTRL, 0x1D, Kind::Silent),
    plainKey(SDL_SCANCODE_LALT, 0x38, Kind::Silent),
    grey(SDL_SCANCODE_RALT, 0x38, Kind::Silent),
    plainKey(SDL_SCANCODE_CAPSLOCK, 0x3A, Kind::Silent),
    plainKey(SDL_SCANCODE_NUMLOCKCLEAR, 0x45, Kind::Silent),
    grey(SDL_SCANCODE_LGUI, 0x5B),
    grey(SDL_SCANCODE_RGUI, 0x5C),
    grey(SDL_SCANCODE_APPLICATION, 0x5D),
});

constexpr std::uint8_t kBreakMakeCode = 0x46;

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
