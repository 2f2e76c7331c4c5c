#include "game/game_assembly.h"

namespace lumavorn {

GameAssembly::GameAssembly(const FrontEnd& front)
    : console(front.screen, front.keyboard),
      player(front.engine, front.waits),
      bank(front.bankFolder),
      context{console, player, bank, random, state, front.pacer, front.timeOfDay} {
    // A bell waits for the music before it, as the one tone generator would.
    console.setBellGate([this] { player.waitUntilSilent(); });
    // Every end closes the files and stops the music.
    console.onProgramEnd([this] {
        bank.closeBank();
        player.stop();
    });
}

}  // namespace lumavorn
