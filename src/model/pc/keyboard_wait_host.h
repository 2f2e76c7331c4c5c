#pragma once
// The music player's waits in the game: sleep on the keyboard's activity
// (so a key press or the break wakes it early), honour the break, and leave
// the hot-key actions pending until the music call has returned.
#include "console/keyboard.h"
#include "sound/music_player.h"

namespace lumavorn {

class KeyboardWaitHost final : public MusicWaitHost {
  public:
    explicit KeyboardWaitHost(Keyboard& keyboard) : keyboard_(keyboard) {}
    void waitPass(std::chrono::milliseconds upTo) override;

  private:
    Keyboard& keyboard_;
};

}  // namespace lumavorn
