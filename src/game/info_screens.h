/*
 * Declares three functions that each work on the caller's GameContext.
 */
#pragma once
#include "state/game_context.h"

namespace lumavorn {

void showCredits(GameContext& context);
void showAppeal(GameContext& context);
void showInstructions(GameContext& context);

}  // namespace lumavorn
