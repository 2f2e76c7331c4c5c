#pragma once
// The title's frames paced against the steady clock, for a player to watch.
#include <chrono>
#include <thread>

#include "state/frame_pacer.h"

namespace lumavorn {

// 235 frames in about four seconds: slow enough to see the title move.
class SteadyFramePacer final : public FramePacer {
  public:
    void frameDone() override {
        const auto now = std::chrono::steady_clock::now();
        if (next_ < now - kPeriod) next_ = now;  // fell behind: do not rush to catch up
        next_ += kPeriod;
        std::this_thread::sleep_until(next_);
    }

  private:
    static constexpr std::chrono::milliseconds kPeriod{17};
    std::chrono::steady_clock::time_point next_{};
};

}  // namespace lumavorn
