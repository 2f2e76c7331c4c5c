/*
 * One mutex guards everything but the wake callback, and there is a single slot for the screen, so
 * a present overwrites one not yet collected. fresh_ marks the slot as uncollected, while
 * wakePending_ holds back further wakes until take() clears it. Presents, bells and closing notify
 * changed_, on which waitFor() sleeps.
 */
#include "window/window_sink.h"

#include <utility>

namespace lumavorn {

WindowSink::WindowSink(std::function<void()> wake) : wake_(std::move(wake)) {}

void WindowSink::present(const Screen& screen) {
    std::unique_lock lock(mutex_);
    if (closed_) return;
    latest_ = screen;
    fresh_ = true;
    changed_.notify_all();
    wakeOnce(lock);
}

void WindowSink::bell() {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    ++bellsRung_;
    changed_.notify_all();
}

// Needs the lock held and may return with it released, so callers touch nothing guarded
// afterwards.
void WindowSink::wakeOnce(std::unique_lock<std::mutex>& lock) {
    if (wakePending_) return;
    wakePending_ = true;
    lock.unlock();  // the wake may take its own locks (SDL's event queue)
    if (wake_) wake_();
}

std::optional<Screen> WindowSink::take() {
    std::lock_guard lock(mutex_);
    wakePending_ = false;
    if (!std::exchange(fresh_, false)) return std::nullopt;
    return latest_;
}

void WindowSink::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

Screen WindowSink::latest() const {
    std::lock_guard lock(mutex_);
    return latest_;
}

int WindowSink::bellsRung() const {
    std::lock_guard lock(mutex_);
    return bellsRung_;
}

std::optional<Screen> WindowSink::waitFor(const std::function<bool(const Screen&)>& test,
                                          std::chrono::milliseconds timeout) const {
    // test runs under the mutex, so it must not call back into this sink. Closing also ends the
    // wait, hence the second test.
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, timeout, [&] { return closed_ || test(latest_); }) &&
        test(latest_)) {
        return latest_;
    }
    return std::nullopt;
}

}  // namespace lumavorn
