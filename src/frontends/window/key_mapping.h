#pragma once
// SDL's key events as the PC keyboard reports them: SDL's scan code and
// modifier state handed to the PC key table (keymap/pc_keyboard.h), and the
// layout's text events joined to the key that typed them. Pure.
#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/key_press.h"
#include "keymap/pc_keyboard.h"

namespace lumavorn {

// One key going down, as an SDL key-down event reports it.
struct KeyDown {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;  // the physical key
    SDL_Keycode sym = SDLK_UNKNOWN;                // what the layout puts on it
    std::uint16_t mod = KMOD_NONE;                 // modifiers and locks at that moment
};

// The PC keyboard status byte: Shift 03h, Ctrl 04h, Alt 08h,
// Num Lock 20h, Caps Lock 40h, and 80h for a key sent with the E0h prefix.
std::uint8_t modifierByte(std::uint16_t mod, bool extended);

// The PC key press for a key going down, with the character a US layout (or
// the event's layout, for letters) gives it; nullopt for the keys that put
// nothing into the PC's key buffer (Shift, Ctrl, Alt, the locks) and keys
// the PC keyboard does not have.
std::optional<KeyPress> pcKeyPress(const KeyDown& down);

// Keys the window keeps for itself.
enum class WindowCommand : std::uint8_t { None, ToggleFullscreen };
WindowCommand windowCommandFor(const KeyDown& down);

// What the keyboard side of the window hands on: a key press for the
// console's key detector, or a command for the window.
struct WindowKey {
    WindowCommand command = WindowCommand::None;
    KeyPress press;
    bool operator==(const WindowKey&) const = default;
};

// Puts SDL's key-down and text events back together. SDL reports the text a
// key typed in the layout as a separate event right after its key-down, so a
// key-down waits for that text until the next event or the end of the batch.
// Alt with keypad digits types the character of that number when Alt is let go.
class KeyEventJoiner {
  public:
    void keyDown(const KeyDown& down);
    void keyUp(SDL_Scancode scancode, std::uint16_t mod);
    void text(std::string_view utf8, std::uint16_t mod);
    // No more events in this batch: the waiting key-down goes on as it is.
    void flush();
    // The keys completed so far, in order.
    std::vector<WindowKey> take();

  private:
    struct Waiting {
        KeyDown down;
        KeyPress press;
    };
    bool altNumberDigit(const KeyDown& down);
    void emit(const KeyPress& press) { done_.push_back({WindowCommand::None, press}); }

    std::optional<Waiting> waiting_;
    std::optional<int> altNumber_;  // digits typed on the keypad while Alt is held
    std::vector<WindowKey> done_;
};

}  // namespace lumavorn
