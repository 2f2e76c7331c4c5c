#pragma once
// The information screens between the title and the quiz: the notes on the
// music and the sound key, the credits with the theme, the appeal and the
// instructions.
#include "flow/game_context.h"

namespace lumavorn {

void showCredits(GameContext& context);
void showAppeal(GameContext& context);
void showInstructions(GameContext& context);

}  // namespace lumavorn
