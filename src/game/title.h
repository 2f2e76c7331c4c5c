#pragma once
#include "game/game_context.h"

namespace lumavorn {

// The animated title and the sound question: sets soundKey and soundOn.
void showTitle(GameContext& context);

}  // namespace lumavorn
