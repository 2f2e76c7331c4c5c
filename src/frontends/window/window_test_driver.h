#pragma once
// What the tests drive a running window with. Only the tests and the session
// that answers them (window_app.cpp) include it; the program's own callers see
// just the name, in window_app.h.
#include <SDL_keyboard.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "console/screen.h"
#include "vga/raster.h"

namespace lumavorn {

// How a test drives the running window from a thread of its own: keys go in
// as SDL events, the screen comes out as the console presented it and as the
// window shows it.
class WindowControl {
  public:
    virtual ~WindowControl() = default;
    // Key down (with the layout's text, if any) and up, as SDL reports a key.
    virtual void pressKey(SDL_Scancode scancode, std::uint16_t mod, std::string_view text = {}) = 0;
    virtual std::optional<Screen> waitForScreen(const std::function<bool(const Screen&)>& test,
                                                std::chrono::milliseconds timeout) = 0;
    virtual Screen screen() = 0;
    virtual int bellsRung() = 0;
    // The window's pixels and where the picture sits in them.
    struct Capture {
        FrameImage pixels;
        Placement placement;
    };
    virtual std::optional<Capture> capture(std::chrono::milliseconds timeout) = 0;
    virtual void resize(int width, int height) = 0;
    // Whether the game flow has ended (by itself) within the timeout.
    virtual bool waitForGameEnd(std::chrono::milliseconds timeout) = 0;
    // As if the player closed the window.
    virtual void close() = 0;
};

}  // namespace lumavorn
