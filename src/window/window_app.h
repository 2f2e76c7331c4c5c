#pragma once
// lumavorn-window: the game in a desktop window. SDL's event loop runs on the
// calling thread; the game flow runs on a second one, exactly as on a
// terminal, with the window as its screen and keyboard.
#include <SDL_keyboard.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "platform/local_time.h"
#include "vga/font_files.h"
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

struct WindowGameOptions {
    std::filesystem::path bankFolder;  // empty: the current directory
    std::function<TimeOfDay()> timeOfDay = readLocalTimeOfDay;
    bool pacedTitle = true;  // false: the title animation runs at full speed
    std::vector<std::filesystem::path> fontFiles = defaultFontFiles();
    // Runs on its own thread while the game runs (tests).
    std::function<void(WindowControl&)> driver;
    // How long a closed window waits for the game flow to wind up, and what
    // happens when it does not: by default the process ends at once.
    std::chrono::milliseconds closeGrace{3000};
    std::function<void()> abandon;
};

// Exit status when the window cannot be shown (no font, no display).
inline constexpr int kWindowUnavailable = 1;

// Runs the game until it ends or the window is closed; returns the exit
// status: 0 on every end of the game, closing the window included.
int runWindowGame(const WindowGameOptions& options);

}  // namespace lumavorn
