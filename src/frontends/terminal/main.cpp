// lumavorn: the game on a real terminal. Wires the terminal, keyboard and
// sound adapters to the console model and runs the game; every end of the
// program comes back here, restores the terminal and exits with status 0.
// Only a terminal that cannot place the cursor (TERM=dumb) is turned away
// first, with status 1.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string_view>
#include <thread>

#include "audio/audio_output.h"
#include "game/game_assembly.h"
#include "launch/checked_output.h"
#include "launch/front_door.h"
#include "launch/standard_descriptors.h"
#include "platform/local_time.h"
#include "platform/steady_frame_pacer.h"
#include "sound/keyboard_wait_host.h"
#include "terminal/screen_renderer.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_input.h"
#include "terminal/terminal_session.h"
#include "terminal/transcript_sink.h"

namespace lumavorn {
namespace {

// LUMAVORN_NO_PACING=1 draws the title as fast as the terminal takes it
// (the end-to-end tests and benchmarks would otherwise wait four seconds).
bool pacingWanted() {
    const char* value = std::getenv("LUMAVORN_NO_PACING");
    return value == nullptr || std::string_view(value) != "1";
}

constexpr const char* kDumbTerminal =
    "lumavorn: this terminal (TERM=dumb) cannot place the cursor. Play in a terminal such as "
    "xterm, or redirect the output for a plain transcript.\n";

int openControllingTerminal() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && !::isatty(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void reportSize(ScreenRenderer& renderer, int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        renderer.resized(size.ws_row, size.ws_col);
}

// The screen side: a renderer on a terminal, a plain transcript elsewhere.
struct ScreenOutput {
    std::unique_ptr<ScreenRenderer> renderer;
    std::unique_ptr<TranscriptSink> transcript;

    ScreenSink& sink() { return renderer ? static_cast<ScreenSink&>(*renderer) : *transcript; }
    void finish() {
        if (renderer) renderer->finish();
        if (transcript) transcript->finish();
    }
};

int run() {
    const bool inTty = ::isatty(STDIN_FILENO);
    const bool outTty = ::isatty(STDOUT_FILENO);
    const char* term = std::getenv("TERM");
    if (outTty && term != nullptr && cannotAddressCursor(term)) {
        // Nothing drawn, the terminal untouched: the game needs a screen it can place text on.
        std::fputs(kDumbTerminal, stderr);
        return 1;
    }
    const bool asciiGlyphs = !localeCharsetIsUtf8();
    const int ttyFd = inTty ? STDIN_FILENO : openControllingTerminal();
    TerminalSession session(ttyFd, outTty ? STDOUT_FILENO : -1);

    Keyboard keyboard;
    ScreenOutput screen;
    NoteQueue noteQueue;
    PlaybackEngine engine(noteQueue);
    // The detector calls these only once it has started, when everything below exists.
    TerminalInputCallbacks late;
    TerminalInput input(keyboard, ttyFd, inTty ? -1 : STDIN_FILENO, session.signalPipe(),
                        TerminalInputCallbacks{
                            .onResize = [&] { late.onResize(); },
                            .onTerminate = [&](int signal) { late.onTerminate(signal); },
                            .onContinue = [&] { late.onContinue(); },
                            .onSuspend = [&](int signal) { late.onSuspend(signal); },
                        });
    TerminalFeatures features;
    if (ttyFd >= 0 && outTty) features = input.probe(STDOUT_FILENO);
    if (features.kittyKeyboard && input.enableKitty(STDOUT_FILENO)) {
        session.setExitSequence(TerminalInput::kKittyPop);
        session.setResumeSequence(TerminalInput::kKittyPush);
    }

    if (outTty) {
        const char* colorterm = std::getenv("COLORTERM");
        RendererOptions options =
            RendererOptions::forTerminal(term ? term : "", colorterm ? colorterm : "");
        options.asciiGlyphs = asciiGlyphs;
        options.syncUpdates = features.syncUpdates;
        screen.renderer = std::make_unique<ScreenRenderer>(STDOUT_FILENO, options);
        screen.renderer->start();
    } else {
        screen.transcript = std::make_unique<TranscriptSink>(STDOUT_FILENO, asciiGlyphs);
    }

    // Opening the sound card loads SDL and its libraries: done beside the
    // title, which needs no sound, so the first frame is not held up. Until it
    // is open the engine simply waits with its queue.
    std::unique_ptr<AudioOutput> audio;
    std::atomic<AudioOutput*> openedAudio{nullptr};  // for the detector thread
    std::thread audioOpener([&] {
        audio = std::make_unique<AudioOutput>(engine);
        openedAudio = audio.get();
    });
    KeyboardWaitHost waits(keyboard);
    SteadyFramePacer steadyFrames;
    UnpacedFrames unpacedFrames;
    FramePacer& pacer = pacingWanted() ? static_cast<FramePacer&>(steadyFrames) : unpacedFrames;
    GameAssembly game(FrontEnd{screen.sink(), keyboard, engine, waits, pacer, readLocalTimeOfDay});
    game.console.setInteractive(inTty && outTty);

    late.onResize = [&] {
        if (screen.renderer) reportSize(*screen.renderer, STDOUT_FILENO);
    };
    // Sent from outside (or the terminal went away, or the output's reader):
    // stop the sound, leave the last screen and the terminal as they should
    // be, and go.
    late.onTerminate = [&](int signal) {
        if (AudioOutput* device = openedAudio.load()) device->silence();
        screen.finish();
        session.endProgram(signal);
    };
    // Job control (the key detector's thread): the terminal goes back to the
    // shell exactly as at the end, and is taken again and redrawn whole.
    auto resumeGame = [&] {
        session.resume();
        if (!screen.renderer) return;
        winsize size{};
        ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
        screen.renderer->resume(size.ws_row, size.ws_col);
    };
    late.onSuspend = [&](int signal) {
        if (screen.renderer) screen.renderer->suspend();
        session.suspend();
        // Continued: the SIGCONT that follows resumes. Not stopped (nobody
        // could continue us): carry on at once.
        if (!session.stopProcess(signal)) resumeGame();
    };
    late.onContinue = [&] {
        if (session.suspended()) {
            resumeGame();
            return;
        }
        session.reenterRawMode();  // stopped by SIGSTOP: the shell may have changed the modes
        if (screen.renderer) screen.renderer->redraw();
    };
    if (!outTty) input.watchOutput(STDOUT_FILENO);
    input.start();
    game.play();
    audioOpener.join();
    screen.finish();
    input.stop();  // the detector uses the sound card on a signal until here
    audio.reset();
    session.restore();
    return 0;
}

}  // namespace
}  // namespace lumavorn

int main(int argc, char** argv) {
    lumavorn::openStandardDescriptors();
    // Options and the bank folder are settled before the terminal is touched.
    const lumavorn::launch::ProgramInfo program{
        "lumavorn", "Luma Vorn Trivia, the trivia quiz on a PC colour text screen in a terminal."};
    {
        lumavorn::launch::CheckedOutput out(STDOUT_FILENO);
        const auto status =
            lumavorn::launch::openFrontDoor(program, argc, argv, out.stream(), std::cerr);
        if (status) return lumavorn::launch::finishOutput(out, program.name, *status, std::cerr);
    }
    return lumavorn::run();
}
