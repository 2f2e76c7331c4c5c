#pragma once
// The three ways the program leaves the game flow early. They are thrown by
// the model and caught once, in main, which writes the report, restores the
// terminal and exits with status 0.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumavorn {

// Where a failure was raised: the two halves of the report's address.
// The first half names the subsystem, the second the place inside it.
enum class FailureModule : std::uint16_t {
    Console = 0x0601,
    Keyboard = 0x0602,
    Bank = 0x0201,
    Picker = 0x0202,
    Music = 0x0501,
    Game = 0x0101,
};

struct FatalError {
    std::string message;
    FailureModule module;
    std::uint16_t site;
};

// The player pressed the break key.
struct BreakRequested {};

// Redirected input ran out while the flow polled for a key: a quiet, normal end.
struct InputExhausted {};

// Once a front end is closing its game (a window closed, a page starting
// another game) the flow is on its way out: its next music wait or title
// frame ends it quietly, as redirected input running dry does.
inline void leaveIfClosing(const std::atomic<bool>& closing) {
    if (closing.load()) throw InputExhausted{};
}

[[noreturn]] inline void raiseFatal(std::string_view message, FailureModule module,
                                    std::uint16_t site) {
    throw FatalError{std::string(message), module, site};
}

}  // namespace lumavorn
