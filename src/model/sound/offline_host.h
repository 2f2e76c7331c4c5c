#pragma once
// A MusicWaitHost that lets time pass by rendering the engine instead of
// sleeping: music plays as fast as the CPU allows, to the exact sample. For
// tests, benchmarks and writing tunes to a file.
#include <cstdint>
#include <functional>
#include <vector>

#include "sound/music_player.h"

namespace lumavorn {

class OfflineHost final : public MusicWaitHost {
  public:
    explicit OfflineHost(PlaybackEngine& engine) : engine_(engine) {}

    // Renders upTo worth of samples (at least one), in chunks of chunkFrames.
    void waitPass(std::chrono::milliseconds upTo) override;
    // Renders until the engine is idle, at most maxFrames more.
    void renderUntilSilent(std::uint64_t maxFrames);
    void render(std::size_t frames);

    void setChunkFrames(std::size_t frames) { chunkFrames_ = frames; }
    // Everything rendered so far is also kept here when recording.
    void setRecording(bool on) { recording_ = on; }
    const std::vector<std::int16_t>& recorded() const { return recorded_; }
    // Called before each pass (a test can throw from it, e.g. a break).
    void setBeforePass(std::function<void(std::chrono::milliseconds)> hook) {
        beforePass_ = std::move(hook);
    }

  private:
    PlaybackEngine& engine_;
    std::size_t chunkFrames_ = 512;
    bool recording_ = false;
    std::vector<std::int16_t> recorded_;
    std::vector<std::int16_t> scratch_;
    std::function<void(std::chrono::milliseconds)> beforePass_;
};

}  // namespace lumavorn
