/*
 * Runs one game across two threads: the flow thread plays on the emulated PC, while the calling
 * thread handles SDL events and draws. Screens travel from the game through the sink, which wakes
 * the window's loop, and the picture keeper turns them into pixels for the window. Keys go the
 * other way, from SDL events through the joiner to the emulated keyboard. The loop stops when the
 * flow ends or the window is closed; a closed window gives the flow a limited time to finish
 * before the process exits.
 */
#include "window/window_app.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <thread>

#include "audio/audio_output.h"
#include "launch/appended_file.h"
#include "pc/emulated_pc.h"
#include "platform/frame_timing.h"
#include "vga/picture_keeper.h"
#include "window/key_mapping.h"
#include "window/sdl_window.h"
#include "window/window_sink.h"

namespace lumavorn {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Moment = WindowInside::Moment;

constexpr const char* kWindowTitle = "Luma Vorn Trivia";
constexpr milliseconds kIdleWait{500};

// Member order matters: the sink's callback uses the wake event, the emulated PC takes the sink,
// and the audio output takes the PC's speaker, so each is declared after what it depends on. The
// options and the window are held by reference and must outlive the session.
class WindowSession {
  public:
    WindowSession(const WindowGameOptions& options, SdlWindow& window, const GlyphFont& font);
    int run();

  private:
    void loop();
    void handle(const SDL_Event& event);
    void deliverKeys();
    void refresh();
    milliseconds sinceStart() const;
    milliseconds nextWait() const;
    void windUp();
    void tell(Moment moment);
    void wake();

    const WindowGameOptions& options_;
    SdlWindow& window_;
    // The other threads wake the window's thread with this event (it carries nothing).
    const Uint32 wakeEvent_ = SDL_RegisterEvents(1);
    std::atomic<bool> closing_{false};  // the window was closed
    std::atomic<bool> flowEnded_{false};
    std::promise<void> flowDone_;
    std::future<void> flowDoneSeen_ = flowDone_.get_future();

    WindowSink sink_{[this] { wake(); }};
    EmulatedPc pc_{
        PcPorts{.screen = sink_,
                .timeOfDay = options_.timeOfDay,
                .today = readLocalDate,
                .steadyNow = steadyNow,
                .sleep = sleepFor},
        PcSettings{.bankFolder = options_.bankFolder, .pacedTitle = options_.pacedTitle}};
    std::unique_ptr<AudioOutput> audio_;

    KeyEventJoiner joiner_;
    PictureKeeper picture_;
    Clock::time_point start_ = Clock::now();
};

WindowSession::WindowSession(const WindowGameOptions& options, SdlWindow& window,
                             const GlyphFont& font)
    : options_(options), window_(window), picture_(font) {}

int WindowSession::run() {
    audio_ = std::make_unique<AudioOutput>(pc_.speaker());
    refresh();
    std::thread flow([this] {
        pc_.play();
        // Set before the wake-up, so that the pass it causes finds the flag and leaves the loop.
        // The other way round, the loop could test too early and sleep through another wait.
        flowEnded_ = true;
        flowDone_.set_value();
        wake();
    });
    tell(Moment::Started);
    loop();
    // If the flow has ended as well, its future is already ready and the wind-up returns without
    // waiting.
    if (closing_) windUp();
    flow.join();
    sink_.close();
    tell(Moment::Ended);
    audio_.reset();
    // The flow thread has been joined by now, so nothing else is changing the game while its
    // result is read.
    return launch::addResult("lumavorn-window", options_.resultFile, pc_.resultEntry(), std::cerr);
}

void WindowSession::loop() {
    while (!flowEnded_ && !closing_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(nextWait().count()))) {
            handle(event);
            while (!closing_ && SDL_PollEvent(&event)) handle(event);
        }
        // Flushed only once the queue is drained, so a key press and its text event that were
        // queued together have both reached the joiner.
        joiner_.flush();
        deliverKeys();
        refresh();
        tell(Moment::Refreshed);
    }
}

// Wake-ups (ours or anyone's) need nothing more than the pass of the loop they cause.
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
            // SDL's text events carry no modifiers, so the current state is read instead.
            joiner_.text(event.text.text, static_cast<std::uint16_t>(SDL_GetModState()));
            break;
        default:
            break;
    }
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

// The window shows the whole picture again whenever any of it changed.
void WindowSession::refresh() {
    // Without a new screen the picture is still brought up to the present time, since it can
    // change with time alone.
    const std::optional<Screen> screen = sink_.take();
    const PixelRect drawn =
        screen ? picture_.show(*screen, sinceStart()) : picture_.show(sinceStart());
    if (!drawn.empty()) window_.show(picture_.image());
}

milliseconds WindowSession::sinceStart() const {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start_);
}

milliseconds WindowSession::nextWait() const {
    // A change due in 0 ms still waits 1 ms, so the loop doesn't spin; with no change due it waits
    // 500 ms unless an event comes first.
    return std::max(milliseconds{1}, picture_.untilChange(sinceStart()).value_or(kIdleWait));
}

// The window was closed: let the flow end the way a hang-up ends a terminal
// game (files closed, music stopped) and give it a moment to do so.
void WindowSession::windUp() {
    sink_.close();
    window_.hide();
    pc_.close();
    if (flowDoneSeen_.wait_for(options_.closeGrace) == std::future_status::ready) return;
    tell(Moment::Stuck);
    // Joining a stuck thread would block forever, and returning would destroy objects it still
    // uses. No destructors run here, and no result is added.
    std::_Exit(0);  // the flow is stuck: the process end closes the files and the sound
}

void WindowSession::tell(Moment moment) {
    if (!options_.onWindowThread) return;
    WindowInside inside{moment, window_, sink_, [this] { refresh(); }};
    options_.onWindowThread(inside);
}

void WindowSession::wake() {
    // Called from other threads too; SDL copies the event into its queue, so a local one will do.
    SDL_Event event{};
    event.type = wakeEvent_;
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
    // Declared after the window and the font, so it is destroyed before them.
    WindowSession session(options, *window, *font.font);
    return session.run();
}

}  // namespace lumavorn
