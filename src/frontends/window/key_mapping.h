#pragma once
// SDL's key events put together for the console's key detector: each key-down
// made a PC key press by keymap/sdl_keys.h, joined with the layout's text
// event that follows it, and the window's own keys. Pure.
#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/key_press.h"
#include "keymap/sdl_keys.h"

namespace lumavorn {

// Keys the window keeps for itself.
enum class WindowCommand : std::uint8_t { None, ToggleFullscreen };
WindowCommand windowCommandFor(const SdlKeyDown& down);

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
    void keyDown(const SdlKeyDown& down);
    void keyUp(SDL_Scancode scancode, std::uint16_t mod);
    void text(std::string_view utf8, std::uint16_t mod);
    // No more events in this batch: the waiting key-down goes on as it is.
    void flush();
    // The keys completed so far, in order.
    std::vector<WindowKey> take();

  private:
    struct Waiting {
        SdlKeyDown down;
        KeyPress press;
    };
    bool altNumberDigit(const SdlKeyDown& down);
    void emit(const KeyPress& press) { done_.push_back({WindowCommand::None, press}); }

    std::optional<Waiting> waiting_;
    std::optional<int> altNumber_;  // digits typed on the keypad while Alt is held
    std::vector<WindowKey> done_;
};

}  // namespace lumavorn
