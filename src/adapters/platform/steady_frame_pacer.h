#pragma once
// The title's frames paced against the steady clock, for a player to watch.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "console/program_end.h"
#include "state/frame_pacer.h"

namespace lumavorn {

// 235 frames in about four seconds: slow enough to see the title move.
class SteadyFramePacer final : public FramePacer {
  public:
    // How to let time pass; the thread sleeps when none is given (a page with
    // one thread gives way to the browser instead).
    using Sleep = std::function<void(std::chrono::milliseconds)>;
    explicit SteadyFramePacer(Sleep sleep = {}) : sleep_(std::move(sleep)) {}

    void frameDone() override {
        const auto now = std::chrono::steady_clock::now();
        if (next_ < now - kPeriod) next_ = now;  // fell behind: do not rush to catch up
        next_ += kPeriod;
        if (!sleep_) {
            std::this_thread::sleep_until(next_);
        } else if (next_ > now) {
            sleep_(std::chrono::ceil<std::chrono::milliseconds>(next_ - now));
        }
    }

  private:
    static constexpr std::chrono::milliseconds kPeriod{17};
    std::chrono::steady_clock::time_point next_{};
    Sleep sleep_;
};

// The title paced for a player (or not, in tests), and left at once when the
// front end closes the game.
class ClosingFramePacer final : public FramePacer {
  public:
    ClosingFramePacer(bool paced, const std::atomic<bool>& closing,
                      SteadyFramePacer::Sleep sleep = {})
        : paced_(paced), closing_(closing), steady_(std::move(sleep)) {}
    void frameDone() override {
        leaveIfClosing(closing_);
        if (paced_) steady_.frameDone();
    }

  private:
    bool paced_;
    const std::atomic<bool>& closing_;
    SteadyFramePacer steady_;
};

}  // namespace lumavorn
