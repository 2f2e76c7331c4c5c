#pragma once
// The input side of the test drivers, as small as the tests need it: a
// thread that reads typed bytes and the session's signal pipe, resizes the
// renderer on SIGWINCH and ends the wait on a terminating signal.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "terminal/screen_renderer.h"
#include "terminal/terminal_session.h"

namespace lumavorn::drivers {

class InputPump {
  public:
    using KeyHandler = std::function<void(unsigned char)>;

    // onKey sees each typed byte, onQuit a terminating signal (both on the thread).
    InputPump(TerminalSession& session, ScreenRenderer* renderer, KeyHandler onKey = {},
              std::function<void()> onQuit = {})
        : session_(session),
          renderer_(renderer),
          onKey_(std::move(onKey)),
          onQuit_(std::move(onQuit)),
          thread_([this] { run(); }) {}
    ~InputPump() {
        stop_ = true;
        thread_.join();
    }

    // The next typed byte, or nothing when a signal ended the program, the
    // input ended, or nobody typed for a minute.
    std::optional<unsigned char> waitKey() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::minutes(1),
                          [this] { return !keys_.empty() || quit_ || ended_; });
        if (keys_.empty()) return std::nullopt;
        const unsigned char key = keys_.front();
        keys_.pop_front();
        return key;
    }
    bool quit() const {
        std::lock_guard lock(mutex_);
        return quit_;
    }

  private:
    void run() {
        while (!stop_) {
            pollfd fds[2] = {{ended_ ? -1 : STDIN_FILENO, POLLIN, 0},
                             {session_.signalPipe(), POLLIN, 0}};
            if (::poll(fds, 2, 50) <= 0) continue;
            if (fds[0].revents != 0) readKeys();
            if (fds[1].revents != 0) readSignals();
        }
    }

    void readKeys() {
        unsigned char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        std::lock_guard lock(mutex_);
        if (n <= 0) ended_ = true;
        for (ssize_t i = 0; i < n; ++i) {
            if (onKey_) onKey_(buffer[i]);
            keys_.push_back(buffer[i]);
        }
        changed_.notify_all();
    }

    void readSignals() {
        unsigned char signal = 0;
        while (::read(session_.signalPipe(), &signal, 1) == 1) {
            if (signal == SIGWINCH && renderer_) {
                winsize size{};
                if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
                    renderer_->resized(size.ws_row, size.ws_col);
            } else if (signal == SIGCONT) {
                session_.reenterRawMode();
                if (renderer_) renderer_->redraw();
            } else {
                if (onQuit_) onQuit_();
                std::lock_guard lock(mutex_);
                quit_ = true;
                if (renderer_) renderer_->release();
                changed_.notify_all();
            }
        }
    }

    TerminalSession& session_;
    ScreenRenderer* renderer_;
    KeyHandler onKey_;
    std::function<void()> onQuit_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<unsigned char> keys_;
    bool quit_ = false;
    bool ended_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace lumavorn::drivers
