/*
 * Turns SDL's key events into finished window keys, in order. A key-down is held in waiting_ until
 * its text, another key-down or a flush settles its character, and then moves to done_, which take
 * empties. Digits typed with Alt on the keypad take another path and gather in altNumber_ until
 * Alt goes up. Call flush before take at the end of a batch, or the last key-down stays behind.
 */
#include "window/key_mapping.h"

#include <utility>

#include "keymap/typed_text.h"

namespace lumavorn {
namespace {

// keymap/ reads SDL's modifier state by these bits.
static_assert(sdlmod::LeftShift == KMOD_LSHIFT && sdlmod::RightShift == KMOD_RSHIFT);
static_assert(sdlmod::LeftCtrl == KMOD_LCTRL && sdlmod::RightCtrl == KMOD_RCTRL);
static_assert(sdlmod::LeftAlt == KMOD_LALT && sdlmod::RightAlt == KMOD_RALT);
static_assert(sdlmod::LeftGui == KMOD_LGUI && sdlmod::RightGui == KMOD_RGUI);
static_assert(sdlmod::NumLock == KMOD_NUM && sdlmod::CapsLock == KMOD_CAPS);
static_assert(sdlmod::AltGr == KMOD_MODE);

}  // namespace

WindowCommand windowCommandFor(const SdlKeyDown& down) {
    const bool enter =
        down.scancode == SDL_SCANCODE_RETURN || down.scancode == SDL_SCANCODE_KP_ENTER;
    // With Ctrl held as well, Alt+Enter is left to the game.
    if (enter && (down.mod & KMOD_ALT) && !(down.mod & KMOD_CTRL)) {
        return WindowCommand::ToggleFullscreen;
    }
    return WindowCommand::None;
}

// ---- KeyEventJoiner ----

void KeyEventJoiner::keyDown(const SdlKeyDown& down) {
    // The key-down before this one got no text; it goes out first to keep the order.
    flush();
    if (windowCommandFor(down) != WindowCommand::None) {
        done_.push_back({windowCommandFor(down), {}});
        return;
    }
    if (altNumberDigit(down)) return;
    if (auto press = sdlKeyPress(down)) waiting_ = Waiting{down, *press};
}

bool KeyEventJoiner::altNumberDigit(const SdlKeyDown& down) {
    const std::optional<int> digit = sdlAltKeypadDigit(down);
    if (!digit) return false;
    altNumber_ = altNumber_.value_or(0) * 10 + *digit;
    return true;
}

void KeyEventJoiner::keyUp(SDL_Scancode scancode, std::uint16_t mod) {
    const bool alt = scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
    if (!alt || !altNumber_) return;
    flush();
    // Only the low byte counts: 251 stays 251, while 300 gives 44.
    const int code = *altNumber_ % 256;
    altNumber_.reset();
    // Both Alt bits are cleared, and make code 0 says that no single key typed this.
    emit(KeyPress{0, code, sdlModifierByte(static_cast<std::uint16_t>(mod & ~KMOD_ALT), false)});
}

void KeyEventJoiner::text(std::string_view utf8, std::uint16_t mod) {
    for (const std::optional<char32_t> c : textCharacters(utf8)) {
        // Only the first character can belong to the waiting key; the flush makes any further ones
        // keyless.
        if (waiting_) {
            // The character the layout typed with the key that just went down.
            const int code = c ? typedByte(*c) : -1;
            waiting_->press = sdlPressWithText(waiting_->down, waiting_->press, code);
            flush();
        } else if (const auto press = c ? keylessPress(*c, sdlHeldKeys(mod)) : std::nullopt) {
            emit(*press);  // composed text (dead keys, input methods): no key of its own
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
