#pragma once
// lumavorn-window: the game in a desktop window. SDL's event loop runs on the
// calling thread; the game flow runs on a second one, exactly as on a
// terminal, with the window as its screen and keyboard.
#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "fonts/font_files.h"
#include "platform/local_time.h"

namespace lumavorn {

// The tests' handle on a running window (window/window_test_driver.h).
class WindowControl;

struct WindowGameOptions {
    std::filesystem::path bankFolder = {};  // empty: the current directory
    std::function<TimeOfDay()> timeOfDay = readLocalTimeOfDay;
    bool pacedTitle = true;  // false: the title animation runs at full speed
    std::vector<std::filesystem::path> fontFiles = defaultFontFiles();
    // Runs on its own thread while the game runs (tests).
    std::function<void(WindowControl&)> driver = {};
    // How long a closed window waits for the game flow to wind up, and what
    // happens when it does not: by default the process ends at once.
    std::chrono::milliseconds closeGrace{3000};
    std::function<void()> abandon = {};
};

// Exit status when the window cannot be shown (no font, no display).
inline constexpr int kWindowUnavailable = 1;

// Runs the game until it ends or the window is closed; returns the exit
// status: 0 on every end of the game, closing the window included.
int runWindowGame(const WindowGameOptions& options);

}  // namespace lumavorn
