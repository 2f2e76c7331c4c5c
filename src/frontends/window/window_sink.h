#pragma once
// The console's screen sink for the window. The game flow presents from its
// own thread; the sink keeps a copy of the latest screen under a lock and
// wakes the window's thread, which takes it and draws. Presents after the
// window has closed are dropped.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "console/screen.h"

namespace lumavorn {

class WindowSink final : public ScreenSink {
  public:
    // wake is called (from the flow's thread) when something new is waiting;
    // it is not called again until take() has collected it.
    // The bell is only counted: the emulated PC sounds it on its speaker.
    explicit WindowSink(std::function<void()> wake);

    // ---- game flow side ----
    void present(const Screen& screen) override;
    void bell() override;

    // ---- window side ----
    // The screen presented since the last take, if any.
    std::optional<Screen> take();
    // The window is gone: presents and bells are no longer passed on.
    void close();

    // ---- any thread ----
    Screen latest() const;
    int bellsRung() const;
    // Waits until the latest screen satisfies test, or the timeout has passed.
    std::optional<Screen> waitFor(const std::function<bool(const Screen&)>& test,
                                  std::chrono::milliseconds timeout) const;

  private:
    void wakeOnce(std::unique_lock<std::mutex>& lock);

    std::function<void()> wake_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Screen latest_{};
    bool fresh_ = false;
    bool wakePending_ = false;
    bool closed_ = false;
    int bellsRung_ = 0;
};

}  // namespace lumavorn
