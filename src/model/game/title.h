#pragma once
// The animated title that builds the game's name on the screen.
#include "flow/game_context.h"

namespace lumavorn {

// The frames of the animated title (235 with the game's own words), the
// version and the sound question, drawn on the current screen without
// waiting for the answer. An author's words slide, assemble and rise the same
// way, each centred as the game's own are (centredColumn).
void drawTitle(TextConsole& console, FramePacer& pacer, const AuthorTexts& texts = {});

// The animated title and the sound question: sets soundKey and soundOn.
void showTitle(GameContext& context);

}  // namespace lumavorn
