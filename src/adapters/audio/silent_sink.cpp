/*
 * Stands in for a sound card with one thread that renders a chunk, then sleeps until the next is
 * due. The mutex guards both flags but is released while rendering, so a start or shutdown need
 * not wait for it.
 */
#include "audio/silent_sink.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace lumavorn {

namespace {
constexpr std::chrono::milliseconds kChunk{10};
// 480 frames at 48000 Hz, which must stay equal to kChunk in time.
constexpr std::size_t kChunkFrames = PlaybackEngine::kSampleRate / 100;
}  // namespace

SilentSink::SilentSink(PlaybackEngine& engine) : engine_(engine), thread_([this] { run(); }) {
    engine_.setStartListener(this);
}

SilentSink::~SilentSink() {
    engine_.setStartListener(nullptr);
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SilentSink::playbackStarted() {
    {
        std::lock_guard lock(mutex_);
        started_ = true;
    }
    wake_.notify_all();
}

void SilentSink::run() {
    std::vector<std::int16_t> scratch(kChunkFrames);
    std::unique_lock lock(mutex_);
    auto due = std::chrono::steady_clock::now();
    while (!quit_) {
        if (!engine_.isPlaying()) {
            // A start arriving after the isPlaying check has set started_ by the time the
            // predicate runs, so no wake-up is lost.
            wake_.wait(lock, [this] { return quit_ || started_; });
            started_ = false;
            // Restarts the schedule, or the idle time would be made up in a burst of chunks.
            due = std::chrono::steady_clock::now();
            continue;
        }
        started_ = false;
        lock.unlock();
        engine_.render(scratch.data(), scratch.size());
        lock.lock();
        // Paced by the clock, not by the time rendering took: no drift.
        due += kChunk;
        wake_.wait_until(lock, due, [this] { return quit_; });
    }
}

}  // namespace lumavorn
