#pragma once
#include "state/game_context.h"

namespace lumavorn {

// The whole game, from the console set-up to one of the three end paths.
// Returns when the game has ended normally; failures and the break leave by
// the exceptions of console/program_end.h.
void runGame(GameContext& context);

// The game as a program runs it: runGame, then whichever end it took. A
// failure (running out of memory included) ends with the fatal report, the
// break with its report, redirected input running dry quietly; the console's
// end hooks have run when this returns.
void playGame(GameContext& context);

}  // namespace lumavorn
