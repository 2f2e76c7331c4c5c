#pragma once
// One game, put together the same way wherever it runs: the console on a
// screen and keyboard, the music player on a playback engine and music wait
// host, the question bank, the generator, the state and the context, with the
// console's end hooks and bell gate wired. The devices are the caller's: the
// emulated PC's for the programs (pc/emulated_pc.h), offline ones in tests.
#include <filesystem>
#include <functional>

#include "bank/question_bank.h"
#include "bank/random_generator.h"
#include "console/text_console.h"
#include "flow/game_context.h"
#include "game/run_game.h"
#include "sound/music_player.h"

namespace lumavorn {

// The devices a game is assembled on.
struct GameDevices {
    ScreenSink& screen;
    Keyboard& keyboard;
    PlaybackEngine& engine;
    MusicWaitHost& waits;
    FramePacer& pacer;
    std::function<TimeOfDay()> timeOfDay;
    std::filesystem::path bankFolder = {};  // empty: the current directory
    std::function<CalendarDate()> today = {};
};

class GameAssembly {
  public:
    explicit GameAssembly(const GameDevices& devices);
    GameAssembly(const GameAssembly&) = delete;
    GameAssembly& operator=(const GameAssembly&) = delete;

    // The whole game, ended whichever way it ends (see playGame).
    GameEnd play() { return playGame(context); }

    TextConsole console;
    MusicPlayer player;
    QuestionBank bank;
    RandomGenerator random;
    GameState state;
    GameResult result;
    GameContext context;
};

}  // namespace lumavorn
