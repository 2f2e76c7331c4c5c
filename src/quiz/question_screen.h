#pragma once
#include "state/game_context.h"

namespace lumavorn {

// Writes the verdict of the typed answer, counts it and plays its cue.
void judge(GameContext& context);

// Plays one question; true when the player asked to end.
bool askQuestion(GameContext& context);

}  // namespace lumavorn
