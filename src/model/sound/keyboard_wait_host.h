#pragma once
// The music player's waits in the game: sleep on the keyboard's activity
// (so a key press or the break wakes it early), honour the break, and leave
// the hot-key actions pending until the music call has returned.
#include <atomic>

#include "console/keyboard.h"
#include "console/program_end.h"
#include "sound/music_player.h"

namespace lumavorn {

class KeyboardWaitHost final : public MusicWaitHost {
  public:
    explicit KeyboardWaitHost(Keyboard& keyboard) : keyboard_(keyboard) {}
    void waitPass(std::chrono::milliseconds upTo) override;

  private:
    Keyboard& keyboard_;
};

// The same waits, left at once when the front end closes the game.
class ClosingWaitHost final : public MusicWaitHost {
  public:
    ClosingWaitHost(Keyboard& keyboard, const std::atomic<bool>& closing)
        : inner_(keyboard), closing_(closing) {}
    void waitPass(std::chrono::milliseconds upTo) override {
        leaveIfClosing(closing_);
        inner_.waitPass(upTo);
        leaveIfClosing(closing_);
    }

  private:
    KeyboardWaitHost inner_;
    const std::atomic<bool>& closing_;
};

}  // namespace lumavorn
