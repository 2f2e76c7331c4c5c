#pragma once
// The PC the game runs on, the same for every front end: its keyboard, its
// speaker (the note queue and the playback engine the audio output drains),
// the music waits, the bell, the title's frame pacing, the close that ends a
// game quietly, and the game assembled on all of them. A front end supplies
// only its ports (PcPorts): where frames are presented, its own bell if it
// has one, how time passes, the clocks; it pulls the sound from speaker() and
// types on keyboard().
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "console/keyboard.h"
#include "console/screen.h"
#include "game/game_assembly.h"
#include "pc/keyboard_wait_host.h"
#include "sound/note_queue.h"
#include "sound/playback_engine.h"
#include "state/frame_pacer.h"
#include "state/time_of_day.h"

namespace lumavorn {

// What a front end plugs into the PC.
struct PcPorts {
    using SteadyTime = std::chrono::steady_clock::time_point;

    // Where the console's frames (and its clears and bells) go.
    ScreenSink& screen;
    // Whether the screen's bell() sounds by itself (a terminal's BEL). When it
    // does not, the screen is only told and the PC beeps on its speaker.
    bool screenRings = false;
    // The clock on the wall (seeds the question draw) and the calendar (dates
    // the result; empty: undated).
    std::function<TimeOfDay()> timeOfDay = {};
    std::function<CalendarDate()> today = {};
    // The steady clock the title is paced by, and how the flow lets time
    // pass: for at most the time given, or less when the front end wakes it.
    std::function<SteadyTime()> steadyNow = {};
    std::function<void(std::chrono::milliseconds)> sleep = {};
    // The flow shares its thread with the front end (a page in a browser):
    // every key wait goes to sleep, where the front end delivers the keys.
    // Otherwise the flow has a thread of its own and blocks until a key comes.
    bool sharesThread = false;
    // Called on the flow's thread when the speaker starts a sound, for an
    // audio output that stops between sounds (may be empty).
    std::function<void()> soundStarted = {};
};

struct PcSettings {
    std::filesystem::path bankFolder = {};  // empty: the current directory
    std::uint32_t sampleRate = PlaybackEngine::kSampleRate;
    // The one switch for pacing: false draws the title as fast as the screen
    // takes it (tests and benchmarks would otherwise wait four seconds).
    bool pacedTitle = true;
    // A player at a keyboard and a screen (not redirected input).
    bool interactive = true;
};

class EmulatedPc {
  public:
    // The PC's own beep: 800 Hz for a quarter of a second (in clock ticks of 1/18.2 s).
    static constexpr int kBeepHz = 800;
    static constexpr double kBeepTicks = 0.25 * 18.2;
    // The title's frame period: 235 frames in about four seconds.
    static constexpr std::chrono::milliseconds kFramePeriod{17};

    EmulatedPc(PcPorts ports, PcSettings settings);
    EmulatedPc(const EmulatedPc&) = delete;
    EmulatedPc& operator=(const EmulatedPc&) = delete;

    // The whole game on the flow's thread, ended whichever way it ends.
    GameEnd play() { return game_.play(); }

    // Ends the game quietly (a window closed, a page starting another game),
    // from any thread: the flow leaves at its next wait or title frame, every
    // key read from now on finds the input at its end, and nothing more
    // reaches the screen.
    void close();
    bool closing() const { return closing_.load(); }

    Keyboard& keyboard() { return keyboard_; }
    // What the audio output renders (on its own thread).
    PlaybackEngine& speaker() { return engine_; }
    TextConsole& console() { return game_.console; }
    // The game's result as noted so far (scored once it reached its final score).
    const GameResult& result() const { return game_.result; }
    // What a result file gets for this game (text and code, no name); nothing
    // when the game reached no final score.
    std::optional<std::string> resultEntry() const;

  private:
    // The console's screen: the front end's, quiet once closing, with the bell.
    class Monitor final : public ScreenSink {
      public:
        explicit Monitor(EmulatedPc& pc) : pc_(pc) {}
        void present(const Screen& screen) override;
        void beforeClear(const Screen& screen) override;
        void bell() override;

      private:
        EmulatedPc& pc_;
    };
    // The music waits on the keyboard, left at once when closing.
    class Waits final : public MusicWaitHost {
      public:
        explicit Waits(EmulatedPc& pc) : pc_(pc), keyboard_(pc.keyboard_) {}
        void waitPass(std::chrono::milliseconds upTo) override;

      private:
        EmulatedPc& pc_;
        KeyboardWaitHost keyboard_;
    };
    // The title's frames against the steady clock, left at once when closing.
    class Pacer final : public FramePacer {
      public:
        explicit Pacer(EmulatedPc& pc) : pc_(pc) {}
        void frameDone() override;

      private:
        EmulatedPc& pc_;
        PcPorts::SteadyTime next_{};
    };
    // Tells the front end that the speaker has started.
    class SoundStart final : public StartListener {
      public:
        explicit SoundStart(EmulatedPc& pc) : pc_(pc) {}
        void playbackStarted() override;

      private:
        EmulatedPc& pc_;
    };

    void leaveIfClosed() const;

    const PcPorts ports_;
    const PcSettings settings_;
    std::atomic<bool> closing_{false};
    Keyboard keyboard_;
    NoteQueue queue_;
    PlaybackEngine engine_;
    Monitor monitor_{*this};
    Waits waits_{*this};
    Pacer pacer_{*this};
    SoundStart soundStart_{*this};
    GameAssembly game_;
};

}  // namespace lumavorn
