#pragma once
// The game flow's spine: every step of a game in its fixed order, and the
// one place where a game ends, whichever way it leaves.
#include <functional>
#include <string>

#include "flow/game_context.h"

namespace lumavorn {

// The whole game, from the console set-up to one of the three end paths.
// Returns when the game has ended normally; failures and the break leave by
// the exceptions of console/program_end.h.
void runGame(GameContext& context);

// How a game ended, as its front end sees it.
struct GameEnd {
    enum class Kind { Returned, InputExhausted, Fatal, Break };
    Kind kind;
    std::string message;  // the fatal report's message
    bool operator==(const GameEnd&) const = default;
};

// Runs steps of the game as a program runs them, and ends whichever way
// they leave: a failure (running out of memory included) with the fatal
// report, the break with its report, redirected input running dry quietly.
// The console's end hooks have run when this returns.
GameEnd endGame(GameContext& context, const std::function<void()>& steps);

// The game as a program runs it: runGame, then whichever end it took.
inline GameEnd playGame(GameContext& context) {
    return endGame(context, [&context] { runGame(context); });
}

}  // namespace lumavorn
