#pragma once
#include "game/game_context.h"

namespace lumavorn {

// The whole game, from the console set-up to one of the three end paths.
// Returns when the game has ended normally; failures and the break leave by
// the exceptions of console/program_end.h.
void runGame(GameContext& context);

}  // namespace lumavorn
