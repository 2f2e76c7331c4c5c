#pragma once
// The animated title that builds the game's name on the screen.
#include "flow/game_context.h"

namespace lumavorn {

// The 235 frames of the animated title, the version and the sound question,
// drawn on the current screen without waiting for the answer.
void drawTitle(TextConsole& console, FramePacer& pacer);

// The animated title and the sound question: sets soundKey and soundOn.
void showTitle(GameContext& context);

}  // namespace lumavorn
