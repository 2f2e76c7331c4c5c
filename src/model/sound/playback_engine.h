#pragma once
// The playback engine: drains the note queue on the audio clock and turns
// each entry into samples (mono, signed 16-bit, 48000 Hz unless the output
// runs at another rate). render() runs in
// the audio callback: it never allocates, locks or does I/O. The game flow
// talks to it only through atomics.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "sound/note_queue.h"
#include "sound/square_wave.h"

namespace lumavorn {

// Told when playback is started, so an output that sleeps while the engine
// is idle can wake up. Called on the game flow's thread.
class StartListener {
  public:
    virtual ~StartListener() = default;
    virtual void playbackStarted() = 0;
};

class PlaybackEngine {
  public:
    static constexpr std::uint32_t kSampleRate = 48000;
    // A unit is 1.5 periods of a 1,193,180 / 2,048 Hz timer: 3072 / 1193180 s.
    static constexpr std::uint64_t kTimerHz = 1193180;
    static constexpr std::uint64_t kTimerTicksPerUnit = 3072;
    static constexpr std::chrono::milliseconds kShortestWait{2};
    static constexpr std::chrono::milliseconds kLongestWait{250};

    explicit PlaybackEngine(NoteQueue& queue, std::uint32_t sampleRate = kSampleRate);
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    NoteQueue& queue() { return queue_; }

    std::uint32_t sampleRate() const { return rate_; }

    // The sample at which a run of `units` units from the start of playback ends.
    static std::uint64_t boundaryFrame(std::uint64_t units, std::uint32_t rate = kSampleRate);

    // ---- game flow side ----
    // Lets playback begin with everything queued so far; changes nothing
    // while the engine is playing.
    void start();
    // Empties the queue and silences the sound; isPlaying() is false at once.
    void stop();
    bool isPlaying() const;
    // How long until the engine next takes an entry (or notices a start).
    std::chrono::milliseconds timeUntilProgress() const;
    void setStartListener(StartListener* listener) { listener_.store(listener); }

    // ---- audio side ----
    void render(std::int16_t* out, std::size_t frames);
    std::uint64_t framesRendered() const { return clock_.load(); }

  private:
    static constexpr std::uint64_t kIdle = ~std::uint64_t{0};

    bool beginPlayback(std::uint64_t frame);
    bool takeEntry();
    void goIdle();
    void setVoice(std::uint16_t hz);
    void synthesize(std::int16_t* out, std::size_t frames);

    NoteQueue& queue_;
    const std::uint32_t rate_;
    const SquareWaveTables tables_{rate_};
    const float rampStep_;  // gain change per sample: 1 ms from silence to full volume

    // Shared with the game flow.
    std::atomic<std::uint64_t> authorizedEnd_{0};  // entries below this may start playback
    std::atomic<std::uint64_t> playingIndex_{kIdle};
    std::atomic<std::uint64_t> clock_{0};     // frames rendered so far
    std::atomic<std::uint64_t> entryEnd_{0};  // frame at which the entry playing ends
    std::atomic<StartListener*> listener_{nullptr};

    // Owned by render().
    std::uint64_t frame_ = 0;
    bool active_ = false;
    std::uint64_t index_ = 0;      // number of the entry playing
    std::uint64_t origin_ = 0;     // frame at which playback started
    std::uint64_t unitsDone_ = 0;  // units from origin_ to the end of the entry playing
    std::uint64_t endFrame_ = 0;
    const float* wave_ = nullptr;  // table of the last sounding frequency
    std::uint32_t phase_ = 0;
    std::uint32_t phaseStep_ = 0;
    bool sounding_ = false;
    float gain_ = 0;  // ramps to avoid clicks at note on and off
};

}  // namespace lumavorn
