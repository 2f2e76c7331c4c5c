#include "window/window_app.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/audio_output.h"
#include "pc/emulated_pc.h"
#include "platform/frame_timing.h"
#include "window/key_mapping.h"
#include "window/sdl_window.h"
#include "window/window_sink.h"
#include "window/window_test_driver.h"

namespace lumavorn {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kWindowTitle = "Luma Vorn Trivia";
constexpr milliseconds kIdleWait{500};

// What the other threads ask of the window's thread through SDL's event queue.
enum Request : Sint32 { kScreenReady = 1, kFlowEnded, kCaptureWanted, kResizeWanted };

class WindowSession final : public WindowControl {
  public:
    WindowSession(const WindowGameOptions& options, SdlWindow& window, const GlyphFont& font);
    int run();

    // ---- WindowControl (any thread) ----
    void pressKey(SDL_Scancode scancode, std::uint16_t mod, std::string_view text) override;
    std::optional<Screen> waitForScreen(const std::function<bool(const Screen&)>& test,
                                        milliseconds timeout) override {
        return sink_.waitFor(test, timeout);
    }
    Screen screen() override { return sink_.latest(); }
    int bellsRung() override { return sink_.bellsRung(); }
    std::optional<Capture> capture(milliseconds timeout) override;
    void resize(int width, int height) override { request(kResizeWanted, width, height); }
    bool waitForGameEnd(milliseconds timeout) override {
        return flowDoneSeen_.wait_for(timeout) == std::future_status::ready;
    }
    void close() override;

  private:
    using CapturePromise = std::promise<std::optional<Capture>>;

    void loop();
    void handle(const SDL_Event& event);
    void handleRequest(const SDL_UserEvent& event);
    void deliverKeys();
    void refresh(bool force);
    milliseconds nextWait() const;
    void windUp();
    void serveCaptures(bool drop);
    void request(Request what, int first = 0, int second = 0);

    const WindowGameOptions& options_;
    SdlWindow& window_;
    const GlyphFont& font_;
    const Uint32 requestEvent_ = SDL_RegisterEvents(1);
    std::atomic<bool> closing_{false};  // the window was closed
    std::atomic<bool> flowEnded_{false};
    std::atomic<bool> over_{false};  // the session has ended: controls return at once
    std::promise<void> flowDone_;
    std::shared_future<void> flowDoneSeen_ = flowDone_.get_future().share();

    WindowSink sink_{[this] { request(kScreenReady); }};
    EmulatedPc pc_{
        PcPorts{.screen = sink_,
                .timeOfDay = options_.timeOfDay,
                .steadyNow = steadyNow,
                .sleep = sleepFor},
        PcSettings{.bankFolder = options_.bankFolder, .pacedTitle = options_.pacedTitle}};
    std::unique_ptr<AudioOutput> audio_;

    KeyEventJoiner joiner_;
    Screen shown_{};
    FrameImage image_;
    BlinkPhase phase_{};
    Clock::time_point start_ = Clock::now();

    std::mutex captureMutex_;
    std::vector<std::shared_ptr<CapturePromise>> captures_;
};

WindowSession::WindowSession(const WindowGameOptions& options, SdlWindow& window,
                             const GlyphFont& font)
    : options_(options), window_(window), font_(font) {}

int WindowSession::run() {
    audio_ = std::make_unique<AudioOutput>(pc_.speaker());
    refresh(true);
    std::thread flow([this] {
        pc_.play();
        flowEnded_ = true;
        flowDone_.set_value();
        request(kFlowEnded);
    });
    std::thread driver;
    if (options_.driver) driver = std::thread([this] { options_.driver(*this); });
    loop();
    if (closing_) windUp();
    flow.join();
    over_ = true;
    sink_.close();
    serveCaptures(true);
    if (driver.joinable()) driver.join();
    audio_.reset();
    return 0;
}

void WindowSession::loop() {
    while (!flowEnded_ && !closing_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(nextWait().count()))) {
            handle(event);
            while (!closing_ && SDL_PollEvent(&event)) handle(event);
        }
        joiner_.flush();
        deliverKeys();
        refresh(false);
    }
}

void WindowSession::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            closing_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) closing_ = true;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                window_.redraw();
            }
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = event.key.keysym;
            joiner_.keyDown(SdlKeyDown{key.scancode, key.sym, key.mod});
            break;
        }
        case SDL_KEYUP:
            joiner_.keyUp(event.key.keysym.scancode, event.key.keysym.mod);
            break;
        case SDL_TEXTINPUT:
            joiner_.text(event.text.text, static_cast<std::uint16_t>(SDL_GetModState()));
            break;
        default:
            if (event.type == requestEvent_) handleRequest(event.user);
            break;
    }
}

void WindowSession::handleRequest(const SDL_UserEvent& event) {
    if (event.code == kCaptureWanted) serveCaptures(false);
    if (event.code == kResizeWanted) {
        window_.resize(static_cast<int>(reinterpret_cast<std::intptr_t>(event.data1)),
                       static_cast<int>(reinterpret_cast<std::intptr_t>(event.data2)));
    }
    // kScreenReady and kFlowEnded only wake the loop.
}

void WindowSession::deliverKeys() {
    for (const WindowKey& key : joiner_.take()) {
        if (key.command == WindowCommand::ToggleFullscreen) {
            window_.toggleFullscreen();
        } else {
            pc_.keyboard().keyPressed(key.press);
        }
    }
}

void WindowSession::refresh(bool force) {
    bool changed = force;
    if (auto screen = sink_.take()) {
        shown_ = *screen;
        changed = true;
    }
    const BlinkPhase phase =
        blinkPhaseAt(std::chrono::duration_cast<milliseconds>(Clock::now() - start_));
    if (phase != phase_ && screenBlinks(shown_)) changed = true;
    phase_ = phase;
    if (!changed) return;
    rasterise(shown_, font_, phase_, image_);
    window_.show(image_);
}

milliseconds WindowSession::nextWait() const {
    if (!screenBlinks(shown_)) return kIdleWait;
    const auto now = std::chrono::duration_cast<milliseconds>(Clock::now() - start_);
    return std::max(milliseconds{1}, untilBlinkChange(now));
}

// The window was closed: let the flow end the way a hang-up ends a terminal
// game (files closed, music stopped) and give it a moment to do so.
void WindowSession::windUp() {
    sink_.close();
    window_.hide();
    pc_.close();
    if (flowDoneSeen_.wait_for(options_.closeGrace) == std::future_status::ready) return;
    if (options_.abandon) options_.abandon();
    std::_Exit(0);  // the flow is stuck: the process end closes the files and the sound
}

void WindowSession::serveCaptures(bool drop) {
    std::vector<std::shared_ptr<CapturePromise>> waiting;
    {
        std::lock_guard lock(captureMutex_);
        waiting.swap(captures_);
    }
    if (!drop && !waiting.empty()) refresh(false);  // show what was presented up to now
    for (auto& promise : waiting) {
        if (drop) {
            promise->set_value(std::nullopt);
        } else {
            promise->set_value(Capture{window_.readPixels(), window_.placement()});
        }
    }
}

void WindowSession::request(Request what, int first, int second) {
    SDL_Event event{};
    event.type = requestEvent_;
    event.user.code = what;
    event.user.data1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(first));
    event.user.data2 = reinterpret_cast<void*>(static_cast<std::intptr_t>(second));
    SDL_PushEvent(&event);
}

void WindowSession::pressKey(SDL_Scancode scancode, std::uint16_t mod, std::string_view text) {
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

std::optional<WindowControl::Capture> WindowSession::capture(milliseconds timeout) {
    if (over_) return std::nullopt;
    auto promise = std::make_shared<CapturePromise>();
    auto result = promise->get_future();
    {
        std::lock_guard lock(captureMutex_);
        captures_.push_back(promise);
    }
    request(kCaptureWanted);
    if (result.wait_for(timeout) != std::future_status::ready) return std::nullopt;
    return result.get();
}

void WindowSession::close() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

}  // namespace

int runWindowGame(const WindowGameOptions& options) {
    FontLoad font = loadCp437Font(options.fontFiles);
    if (!font.font) {
        std::fprintf(stderr, "lumavorn-window: %s\n(the font comes with the Debian package %s)\n",
                     font.error.c_str(), kFontPackage);
        return kWindowUnavailable;
    }
    std::string why;
    auto window = SdlWindow::open(kWindowTitle, why);
    if (!window) {
        std::fprintf(stderr, "lumavorn-window: %s\n", why.c_str());
        return kWindowUnavailable;
    }
    WindowSession session(options, *window, *font.font);
    return session.run();
}

}  // namespace lumavorn
