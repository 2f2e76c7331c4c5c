#include "game/game_assembly.h"

namespace lumavorn {

GameAssembly::GameAssembly(const GameDevices& devices)
    : console(devices.screen, devices.keyboard),
      player(devices.engine, devices.waits),
      bank(devices.bankFolder),
      context{console,           player,       bank, random, state, result, devices.pacer,
              devices.timeOfDay, devices.today} {
    // A bell waits for the music before it, as the one tone generator would.
    console.setBellGate([this] { player.waitUntilSilent(); });
    // Every end closes the files and stops the music.
    console.onProgramEnd([this] {
        bank.closeBank();
        player.stop();
    });
}

}  // namespace lumavorn
