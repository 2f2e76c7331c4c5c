// lumavorn: the game on a real terminal. Sets up the terminal, makes the
// emulated PC with the terminal as its screen and keyboard, plays, and
// restores the terminal on every end of the program, exiting with status 0.
// Only a terminal that cannot place the cursor (TERM=dumb) is turned away
// first, with status 1; a transcript that could not be written ends the game
// with status 2 and the system's reason, as does a result file (--result)
// that could not be added to.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>

#include "audio/audio_output.h"
#include "launch/appended_file.h"
#include "launch/checked_output.h"
#include "launch/front_door.h"
#include "launch/standard_descriptors.h"
#include "pc/emulated_pc.h"
#include "platform/frame_timing.h"
#include "platform/local_time.h"
#include "terminal/screen_renderer.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_input.h"
#include "terminal/terminal_session.h"
#include "terminal/transcript_sink.h"

namespace lumavorn {
namespace {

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

// The PC's screen: a renderer on a terminal (whose BEL is the bell), a plain
// transcript elsewhere. Opened once the terminal has been probed.
class TerminalScreen final : public ScreenSink {
  public:
    // A transcript that cannot be written ends the game through `lost`.
    void open(bool outTty, const TerminalFeatures& features, TranscriptSink::FailureCall lost) {
        const bool asciiGlyphs = !localeCharsetIsUtf8();
        if (!outTty) {
            transcript_ =
                std::make_unique<TranscriptSink>(STDOUT_FILENO, asciiGlyphs, std::move(lost));
            return;
        }
        const char* term = std::getenv("TERM");
        const char* colorterm = std::getenv("COLORTERM");
        RendererOptions options =
            RendererOptions::forTerminal(term ? term : "", colorterm ? colorterm : "");
        options.asciiGlyphs = asciiGlyphs;
        options.syncUpdates = features.syncUpdates;
        renderer_ = std::make_unique<ScreenRenderer>(STDOUT_FILENO, options);
        renderer_->start();
    }

    void present(const Screen& screen) override { sink().present(screen); }
    void beforeClear(const Screen& screen) override { sink().beforeClear(screen); }
    void bell() override { sink().bell(); }

    // The terminal's size changed; it was given back and is taken again; a
    // stop may have disturbed it.
    void resized() {
        const winsize now = size();
        if (renderer_ && now.ws_row > 0 && now.ws_col > 0)
            renderer_->resized(now.ws_row, now.ws_col);
    }
    void suspend() {
        if (renderer_) renderer_->suspend();
    }
    void resume() {
        const winsize now = size();
        if (renderer_) renderer_->resume(now.ws_row, now.ws_col);
    }
    void redraw() {
        if (renderer_) renderer_->redraw();
    }
    void finish() {
        if (renderer_) renderer_->finish();
        if (transcript_) transcript_->finish();
    }
    // Why the transcript could not be written, 0 when it was.
    int outputFailure() const { return transcript_ ? transcript_->failure() : 0; }

  private:
    ScreenSink& sink() { return renderer_ ? static_cast<ScreenSink&>(*renderer_) : *transcript_; }
    static winsize size() {
        winsize size{};
        ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
        return size;
    }

    std::unique_ptr<ScreenRenderer> renderer_;
    std::unique_ptr<TranscriptSink> transcript_;
};

// Opening the sound card loads SDL and its libraries: done beside the title,
// which needs no sound, so the first frame is not held up. Until it is open
// the speaker simply waits with its queue.
class SoundCard {
  public:
    ~SoundCard() { close(); }
    void open(PlaybackEngine& speaker) {
        opener_ = std::thread([this, &speaker] {
            device_ = std::make_unique<AudioOutput>(speaker);
            opened_ = device_.get();
        });
    }
    void waitOpen() {
        if (opener_.joinable()) opener_.join();
    }
    // Any thread (the key detector's, on a signal).
    void silence() {
        if (AudioOutput* device = opened_.load()) device->silence();
    }
    void close() {
        waitOpen();
        opened_ = nullptr;
        device_.reset();
    }

  private:
    std::unique_ptr<AudioOutput> device_;
    std::atomic<AudioOutput*> opened_{nullptr};
    std::thread opener_;
};

// What the key detector's thread does on the signals it sees.
TerminalInputCallbacks terminalEvents(TerminalScreen& screen, TerminalSession& session,
                                      SoundCard& sound) {
    // Job control: the terminal goes back to the shell exactly as at the end,
    // and is taken again and redrawn whole.
    auto resumeGame = [&] {
        session.resume();
        screen.resume();
    };
    return TerminalInputCallbacks{
        .onResize = [&] { screen.resized(); },
        // Sent from outside (or the terminal went away, or the output's
        // reader): stop the sound, leave the last screen and the terminal as
        // they should be, and go.
        .onTerminate =
            [&](int signal) {
                sound.silence();
                screen.finish();
                session.endProgram(signal);
            },
        .onContinue =
            [&, resumeGame] {
                if (session.suspended()) {
                    resumeGame();
                } else {
                    // Stopped by SIGSTOP: the shell may have changed the modes.
                    session.reenterRawMode();
                    screen.redraw();
                }
            },
        .onSuspend =
            [&, resumeGame](int signal) {
                screen.suspend();
                session.suspend();
                // Continued: the SIGCONT that follows resumes. Not stopped
                // (nobody could continue us): carry on at once.
                if (!session.stopProcess(signal)) resumeGame();
            },
    };
}

// Asks the terminal what it can do and takes its keyboard in the kitty
// protocol where it has one; then opens the screen to suit.
void takeTerminal(TerminalInput& input, TerminalSession& session, TerminalScreen& screen, int ttyFd,
                  bool outTty, EmulatedPc& pc) {
    TerminalFeatures features;
    if (ttyFd >= 0 && outTty) features = input.probe(STDOUT_FILENO);
    if (features.kittyKeyboard && input.enableKitty(STDOUT_FILENO)) {
        session.setExitSequence(TerminalInput::kKittyPop);
        session.setResumeSequence(TerminalInput::kKittyPush);
    }
    // Nobody is reading a transcript that cannot be written: the game ends
    // quietly at once, and says why at the end.
    screen.open(outTty, features, [&pc](int) { pc.close(); });
    if (!outTty) input.watchOutput(STDOUT_FILENO);
}

int run(const std::optional<std::filesystem::path>& resultFile) {
    const bool inTty = ::isatty(STDIN_FILENO);
    const bool outTty = ::isatty(STDOUT_FILENO);
    const char* term = std::getenv("TERM");
    if (outTty && term != nullptr && cannotAddressCursor(term)) {
        // Nothing drawn, the terminal untouched: the game needs a screen it can place text on.
        std::fputs(kDumbTerminal, stderr);
        return 1;
    }
    const int ttyFd = inTty ? STDIN_FILENO : openControllingTerminal();
    TerminalSession session(ttyFd, outTty ? STDOUT_FILENO : -1);
    TerminalScreen screen;
    EmulatedPc pc(PcPorts{.screen = screen,
                          .screenRings = true,
                          .timeOfDay = readLocalTimeOfDay,
                          .today = readLocalDate,
                          .steadyNow = steadyNow,
                          .sleep = sleepFor},
                  PcSettings{.pacedTitle = titlePacingWanted(), .interactive = inTty && outTty});
    SoundCard sound;
    TerminalInput input(pc.keyboard(), ttyFd, inTty ? -1 : STDIN_FILENO, session.signalPipe(),
                        terminalEvents(screen, session, sound));
    takeTerminal(input, session, screen, ttyFd, outTty, pc);
    sound.open(pc.speaker());
    input.start();
    pc.play();
    sound.waitOpen();
    screen.finish();
    input.stop();  // the detector uses the sound card on a signal until here
    sound.close();
    session.restore();
    // Said once the terminal is back, where the player can read it.
    const int saved = launch::addResult("lumavorn", resultFile, pc.resultEntry(), std::cerr);
    if (const int lost = screen.outputFailure(); lost != 0) {
        std::fprintf(stderr, "lumavorn: standard output: %s\n", std::strerror(lost));
        return launch::kExitOutputFailed;
    }
    return saved;
}

}  // namespace
}  // namespace lumavorn

int main(int argc, char** argv) {
    lumavorn::openStandardDescriptors();
    // Options and the bank folder are settled before the terminal is touched.
    const lumavorn::launch::ProgramInfo program{
        "lumavorn", "Luma Vorn Trivia, the trivia quiz on a PC colour text screen in a terminal."};
    std::optional<std::filesystem::path> resultFile;
    {
        lumavorn::launch::CheckedOutput out(STDOUT_FILENO);
        const auto status = lumavorn::launch::openFrontDoor(program, argc, argv, out.stream(),
                                                            std::cerr, resultFile);
        if (status) return lumavorn::launch::finishOutput(out, program.name, *status, std::cerr);
    }
    return lumavorn::run(resultFile);
}
