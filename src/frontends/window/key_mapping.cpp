#include "window/key_mapping.h"

#include <utility>

#include "console/cp437.h"
#include "console/utf8.h"

namespace lumavorn {
namespace {

HeldKeys heldFrom(std::uint16_t mod) {
    constexpr HeldKeyMasks kSdlMasks{KMOD_SHIFT, KMOD_CTRL, KMOD_ALT, KMOD_MODE,
                                     KMOD_CAPS,  KMOD_NUM,  KMOD_GUI};
    return heldKeysFrom(mod, kSdlMasks);
}

// SDL's scan codes are the USB usages of the keys.
UsbUsage usageOf(SDL_Scancode scancode) {
    return static_cast<UsbUsage>(scancode);
}

bool isAsciiLetter(SDL_Keycode sym) {
    return sym >= 'a' && sym <= 'z';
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

char32_t layoutCharOf(const KeyDown& down) {
    return down.sym > 0 ? static_cast<char32_t>(down.sym) : U'\0';
}

// The press of a key whose text turned out to be typed: Ctrl+AltGr+C that
// types a symbol (¢ on some layouts) is that symbol on the C key, not the break.
KeyPress typedPress(const KeyDown& down, const KeyPress& press) {
    if (!isBreakChord(layoutCharOf(down), heldFrom(down.mod))) return press;
    const PcKey* key = findPcKey(usageOf(down.scancode));
    return KeyPress{key->makeCode, -1, modifierByte(heldFrom(down.mod), key->extended)};
}

}  // namespace

std::uint8_t modifierByte(std::uint16_t mod, bool extended) {
    return modifierByte(heldFrom(mod), extended);
}

std::optional<KeyPress> pcKeyPress(const KeyDown& down) {
    return pcKeyPress(usageOf(down.scancode), layoutCharOf(down), heldFrom(down.mod));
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
    const HeldKeys held = heldFrom(down.mod);
    if (!held.alt || held.ctrl || held.altGr) return false;
    const std::optional<int> digit = keypadDigit(usageOf(down.scancode));
    if (!digit) return false;
    altNumber_ = altNumber_.value_or(0) * 10 + *digit;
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
        // Malformed or cut-off text types nothing.
        using Decoded = lumavorn::utf8::Decoded;
        const Decoded d = lumavorn::utf8::decode(utf8);
        const int code = d.kind == Decoded::Kind::Character ? cp437Code(d.codePoint) : -1;
        utf8.remove_prefix(d.length > 0 ? d.length : utf8.size());
        if (waiting_) {
            // The character the layout typed with the key that just went down.
            if (textIsTyped(waiting_->down, code)) {
                waiting_->press = typedPress(waiting_->down, waiting_->press);
                waiting_->press.charCode = code;
            }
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
