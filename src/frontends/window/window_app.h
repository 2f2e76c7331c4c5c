#pragma once
// lumavorn-window: the game in a desktop window. SDL's event loop runs on the
// calling thread; the game flow runs on a second one, exactly as on a
// terminal, with the window as its screen and keyboard.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "fonts/font_files.h"
#include "platform/local_time.h"

namespace lumavorn {

class SdlWindow;
class WindowSink;

// What a function run on the window's thread is shown of the running game.
struct WindowInside {
    enum class Moment {
        Started,    // the game flow has just started
        Refreshed,  // the loop has handled its events and brought the picture up to date
        Stuck,      // a closed window's game flow did not end in time: the process ends next
        Ended,      // the game has ended: nothing more is shown
    };
    Moment moment;
    SdlWindow& window;
    WindowSink& sink;  // the screens the game presents, the bells it rings
    // Brings the window up to the screen presented last (one may have come
    // since the moment began).
    std::function<void()> showLatest;
};

struct WindowGameOptions {
    std::filesystem::path bankFolder = {};  // empty: the current directory
    std::function<TimeOfDay()> timeOfDay = readLocalTimeOfDay;
    bool pacedTitle = true;  // false: the title animation runs at full speed
    std::vector<std::filesystem::path> fontFiles = defaultFontFiles();
    // How long a closed window waits for the game flow to wind up before the
    // process ends at once.
    std::chrono::milliseconds closeGrace{3000};
    // Runs on the window's thread at each moment above. Tests drive a window
    // through it: their own SDL events wake the loop, and they read the sink
    // and the window's pixels here.
    std::function<void(WindowInside&)> onWindowThread = {};
    // --result FILE: the game's result is added to it after the game.
    std::optional<std::filesystem::path> resultFile = {};
};

// Exit status when the window cannot be shown (no font, no display).
inline constexpr int kWindowUnavailable = 1;

// Runs the game until it ends or the window is closed; returns the exit
// status: 0 on every end of the game, closing the window included, unless
// the result file could not be written (launch::kExitOutputFailed).
int runWindowGame(const WindowGameOptions& options);

}  // namespace lumavorn
