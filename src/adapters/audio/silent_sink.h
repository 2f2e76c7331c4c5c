#pragma once
// Where no audio device can be opened: a thread that renders the engine in
// real time into a scratch buffer and throws the samples away, so every
// music wait still lasts as long as the music. It sleeps on a condition
// while the engine is idle and wakes when playback is started.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sound/playback_engine.h"

namespace lumavorn {

class SilentSink final : public StartListener {
  public:
    explicit SilentSink(PlaybackEngine& engine);
    ~SilentSink() override;
    SilentSink(const SilentSink&) = delete;
    SilentSink& operator=(const SilentSink&) = delete;

    void playbackStarted() override;

  private:
    void run();

    PlaybackEngine& engine_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool started_ = false;
    bool quit_ = false;
    std::thread thread_;  // last: it starts once the rest is ready
};

}  // namespace lumavorn
