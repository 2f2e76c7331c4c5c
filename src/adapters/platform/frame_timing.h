#pragma once
// The steady clock and the sleep that a front end with a thread for the game
// flow hands the emulated PC as its ports, and the program's switch for the
// PC's title pacing.
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace lumavorn {

inline std::chrono::steady_clock::time_point steadyNow() {
    return std::chrono::steady_clock::now();
}

// The flow's thread sleeps; nothing wakes it early.
inline void sleepFor(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

// LUMAVORN_NO_PACING=1 in the environment draws the title as fast as the
// screen takes it (the end-to-end tests and benchmarks would otherwise wait
// four seconds).
inline bool titlePacingWanted() {
    const char* value = std::getenv("LUMAVORN_NO_PACING");
    return value == nullptr || std::string_view(value) != "1";
}

}  // namespace lumavorn
