#pragma once
// The music player: play(mml) and tone(frequency, ticks) through the note
// queue, with settings that persist for the whole run. It only ever waits
// through its MusicWaitHost, which watches the keyboard meanwhile.
#include <chrono>
#include <string_view>

#include "sound/music_settings.h"
#include "sound/playback_engine.h"

namespace lumavorn {

class MusicWaitHost {
  public:
    virtual ~MusicWaitHost() = default;
    // Sleep until the keyboard has news or upTo has passed; throws BreakRequested when the
    // break key has been noted.
    virtual void waitPass(std::chrono::milliseconds upTo) = 0;
};

class MusicPlayer {
  public:
    MusicPlayer(PlaybackEngine& engine, MusicWaitHost& host) : engine_(engine), host_(host) {}

    // Plays a string of the music language. Ends the program with "Illegal
    // function call" at the first bad command (after the ones before it took effect).
    void play(std::string_view mml);
    // One tone of `frequency` Hz (0: silence) for `ticks` clock ticks of 1/18.2 s;
    // 0 ticks stops all sound at once.
    void tone(int frequency, double ticks);
    bool isPlaying() const { return engine_.isPlaying(); }

    // Program end: queue emptied, sound off.
    void stop() { engine_.stop(); }
    // Returns when nothing plays any more (the console's bell waits for this).
    void waitUntilSilent();

    const MusicSettings& settings() const { return settings_; }

  private:
    void queue(QueueEntry entry, bool& started, bool queuedBefore);
    void waitUntilRoom();

    PlaybackEngine& engine_;
    MusicWaitHost& host_;
    MusicSettings settings_{};
};

}  // namespace lumavorn
