#pragma once
// How a window test drives the running game: its script runs on a thread of
// its own while the game plays; keys go in as SDL events, the screen comes out
// as the console presented it and as the window shows it. It rides on the
// window's one seam, WindowGameOptions::onWindowThread: what has to happen on
// the window's thread (reading the pixels, resizing) is queued, the loop is
// woken with an event of the test's own, and the queue is served there.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "vga/raster.h"
#include "window/sdl_window.h"
#include "window/window_app.h"
#include "window/window_sink.h"

namespace lumavorn::testing {

class WindowControl {
  public:
    using Script = std::function<void(WindowControl&)>;

    explicit WindowControl(Script script) : script_(std::move(script)) {}
    ~WindowControl() {
        if (driver_.joinable()) driver_.join();
    }
    WindowControl(const WindowControl&) = delete;
    WindowControl& operator=(const WindowControl&) = delete;

    // What the window runs on its thread (WindowGameOptions::onWindowThread):
    // the script starts with the game and has finished when the game has ended.
    void onWindowThread(WindowInside& inside) {
        switch (inside.moment) {
            case WindowInside::Moment::Started:
                sink_ = &inside.sink;
                wakeEvent_ = SDL_RegisterEvents(1);
                driver_ = std::thread([this] { script_(*this); });
                break;
            case WindowInside::Moment::Refreshed:
                serve(&inside);
                break;
            case WindowInside::Moment::Stuck:
                ADD_FAILURE() << "the game flow did not end after the window closed";
                std::abort();
            case WindowInside::Moment::Ended:
                serve(nullptr);
                ended_.set_value();
                driver_.join();
                break;
        }
    }

    // ---- for the script ----

    // Key down (with the layout's text, if any) and up, as SDL reports a key.
    void pressKey(SDL_Scancode scancode, std::uint16_t mod, std::string_view text = {}) {
        if (over_) return;
        SDL_Event events[3]{};
        int count = 0;
        SDL_Event& down = events[count++];
        down.type = SDL_KEYDOWN;
        down.key.state = SDL_PRESSED;
        down.key.keysym = SDL_Keysym{scancode, SDL_GetKeyFromScancode(scancode), mod, 0};
        if (!text.empty()) {
            SDL_Event& typed = events[count++];
            typed.type = SDL_TEXTINPUT;
            text.copy(typed.text.text, sizeof typed.text.text - 1);
        }
        SDL_Event& up = events[count++];
        up = down;
        up.type = SDL_KEYUP;
        up.key.state = SDL_RELEASED;
        // All at once, as SDL queues a key and its text: the loop never sees half of them.
        SDL_PeepEvents(events, count, SDL_ADDEVENT, 0, 0);
    }

    std::optional<Screen> waitForScreen(const std::function<bool(const Screen&)>& test,
                                        std::chrono::milliseconds timeout) {
        return sink_->waitFor(test, timeout);
    }
    Screen screen() { return sink_->latest(); }
    int bellsRung() { return sink_->bellsRung(); }

    // The window's pixels and where the picture sits in them.
    struct Capture {
        FrameImage pixels;
        Placement placement;
    };
    std::optional<Capture> capture(std::chrono::milliseconds timeout) {
        auto promise = std::make_shared<std::promise<std::optional<Capture>>>();
        auto result = promise->get_future();
        post([promise](WindowInside* inside) {
            if (inside == nullptr) return promise->set_value(std::nullopt);
            inside->showLatest();  // what was presented up to now
            promise->set_value(Capture{inside->window.readPixels(), inside->window.placement()});
        });
        if (result.wait_for(timeout) != std::future_status::ready) return std::nullopt;
        return result.get();
    }

    void resize(int width, int height) {
        post([=](WindowInside* inside) {
            if (inside != nullptr) inside->window.resize(width, height);
        });
    }

    // Whether the game has ended (by itself) within the timeout.
    bool waitForGameEnd(std::chrono::milliseconds timeout) {
        return endedSeen_.wait_for(timeout) == std::future_status::ready;
    }

    // As if the player closed the window.
    void close() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }

  private:
    // Done on the window's thread; with nothing once the game has ended.
    using Task = std::function<void(WindowInside*)>;

    void post(Task task) {
        {
            std::lock_guard lock(mutex_);
            if (!over_) {
                tasks_.push_back(std::move(task));
                task = nullptr;
            }
        }
        if (task) return task(nullptr);
        SDL_Event event{};
        event.type = wakeEvent_;
        SDL_PushEvent(&event);
    }

    // Runs the queued tasks; without the window it also ends the queue for good.
    void serve(WindowInside* inside) {
        std::vector<Task> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(tasks_);
            if (inside == nullptr) over_ = true;
        }
        for (Task& task : tasks) task(inside);
    }

    Script script_;
    WindowSink* sink_ = nullptr;  // set before the script starts
    Uint32 wakeEvent_ = 0;
    std::thread driver_;
    std::atomic<bool> over_{false};
    std::promise<void> ended_;
    std::shared_future<void> endedSeen_ = ended_.get_future().share();
    std::mutex mutex_;
    std::vector<Task> tasks_;
};

}  // namespace lumavorn::testing
