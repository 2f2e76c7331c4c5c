#pragma once
// What the steps of a game work with: the console, the music player, the
// question bank, the random generator, the game state and the result noted
// beside it, plus the things that differ between a real run and a test: the
// frame pacing of the title, the time of day and the date.
#include <functional>

#include "bank/question_bank.h"
#include "bank/random_generator.h"
#include "console/text_console.h"
#include "flow/game_result.h"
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
    GameResult& result;  // noted on the side: nothing the game shows reads it
    FramePacer& pacer;
    std::function<TimeOfDay()> timeOfDay;
    std::function<CalendarDate()> today;  // may be empty: the result goes undated

    bool soundIsOn() const { return state.soundOn == 1; }
};

}  // namespace lumavorn
