#pragma once
// What the steps of a game work with: the console, the music player, the
// question bank, the random generator and the game state, plus the two
// things that differ between a real run and a test: the frame pacing of the
// title and the time of day.
#include <functional>

#include "bank/question_bank.h"
#include "bank/random_generator.h"
#include "console/text_console.h"
#include "sound/music_player.h"
#include "state/frame_pacer.h"
#include "state/game_state.h"
#include "state/time_of_day.h"

namespace lumavorn {

struct GameContext {
    TextConsole& console;
    MusicPlayer& player;
    QuestionBank& bank;
    RandomGenerator& random;
    GameState& state;
    FramePacer& pacer;
    std::function<TimeOfDay()> timeOfDay;

    bool soundIsOn() const { return state.soundOn == 1; }
};

}  // namespace lumavorn
