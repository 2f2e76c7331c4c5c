#pragma once
// One question on the screen: its text, the answer entry, the judging with
// its cue, the acceptable answers and the reply that goes on or ends.
#include "flow/game_context.h"

namespace lumavorn {

// Writes the verdict of the typed answer, counts it and plays its cue;
// true when it was right.
bool judge(GameContext& context);

// Plays one question; true when the player asked to end.
bool askQuestion(GameContext& context);

}  // namespace lumavorn
