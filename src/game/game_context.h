#pragma once
// What the steps of a game work with: the console, the music player, the
// question bank, the random generator and the game state, plus the two
// things that differ between a real run and a test: the frame pacing of the
// title and the time of day.
#include <functional>

#include "bank/question_bank.h"
#include "bank/question_picker.h"
#include "bank/random_generator.h"
#include "console/text_console.h"
#include "game/game_state.h"
#include "sound/music_player.h"

namespace lumavorn {

// Spreads the title animation over a few seconds so the player sees it move.
class FramePacer {
public:
    virtual ~FramePacer() = default;
    virtual void frameDone() = 0;
};

class UnpacedFrames final : public FramePacer {
public:
    void frameDone() override {}
};

// Counts the frames instead of pacing them.
class FrameCounter final : public FramePacer {
public:
    void frameDone() override { ++frames; }
    int frames = 0;
};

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
