#pragma once
// One game, put together the same way for every front end: the console on
// the front end's screen and keyboard, the music player on its playback
// engine and music wait host, the question bank, the generator, the state
// and the context, with the console's end hooks and bell gate wired. The
// front end keeps what is its own (the screen sink, the keyboard, the note
// queue and engine its audio device drains, the wait host, the pacer).
#include <filesystem>
#include <functional>

#include "bank/question_bank.h"
#include "bank/random_generator.h"
#include "console/text_console.h"
#include "flow/game_context.h"
#include "game/run_game.h"
#include "sound/music_player.h"

namespace lumavorn {

struct FrontEnd {
    ScreenSink& screen;
    Keyboard& keyboard;
    PlaybackEngine& engine;
    MusicWaitHost& waits;
    FramePacer& pacer;
    std::function<TimeOfDay()> timeOfDay;
    std::filesystem::path bankFolder = {};  // empty: the current directory
};

class GameAssembly {
  public:
    explicit GameAssembly(const FrontEnd& front);
    GameAssembly(const GameAssembly&) = delete;
    GameAssembly& operator=(const GameAssembly&) = delete;

    // The whole game, ended whichever way it ends (see playGame).
    GameEnd play() { return playGame(context); }

    TextConsole console;
    MusicPlayer player;
    QuestionBank bank;
    RandomGenerator random;
    GameState state;
    GameContext context;
};

}  // namespace lumavorn
