#pragma once
// The end screen: the score, its verdict, the coda and the last prompt.
#include "flow/game_context.h"

namespace lumavorn {

enum class EndPath { EndRequested, BankExhausted };

// The end screen of a scored game: score, verdict, coda, last prompt.
void finishGame(GameContext& context, EndPath kind);

}  // namespace lumavorn
