// Bytes and time per frame of the screen renderer against ncurses, both
// drawing the same console screens into an 80 x 25 pseudo-terminal: the
// title animation (one present per console operation) and a full question
// screen. Prints a table; it tests nothing.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_table.h"
#include "console/cp437.h"
#include "console/keyboard.h"
#include "console/text_console.h"
#include "game/title.h"
#include "support/frame_pacers.h"
#include "support/vt_screen.h"
#include "terminal/screen_renderer.h"

namespace lumavorn::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Every screen the console hands over, one per operation.
class Recorder : public ScreenSink {
  public:
    // Stores a full copy, so a recorded frame keeps its state when later operations change the
    // console's screen. The drawing is timed later from these copies, which keeps the console's
    // own work out of the figures.
    void present(const Screen& screen) override { frames.push_back(screen); }
    std::vector<Screen> frames;
};

void startUp(TextConsole& console) {
    console.selectTextMode();
    console.setColours(2, 0, 0);
    console.hideSoftKeys();
    console.clear();
}

// Steps 1 to 8 of the title sequence: 235 frames of locate and writeLine.
int title(TextConsole& console) {
    // The count becomes Phase::shown, the divisor for the per-frame figures; the recorder
    // separately gathers one Screen per present.
    FrameCounter counter;
    drawTitle(console, counter);
    return counter.frames;
}

// A question with its answer, judged and listed, as the quiz writes it.
void questionScreen(TextConsole& console) {
    console.setColours(3, 0, 0);
    console.clear();
    console.write("Question:");
    console.writeNumber(7);
    console.write(std::string(40, ' ') + "Correct:");
    console.writeNumberLine(3);
    console.writeLine("");
    console.writeLine("");
    console.writeLine(
        "Which ship carried the crew of the Luma Vorn expedition across the Dusk Reach in the "
        "second season's finale?   ");
    console.writeLine("");
    console.writeLine("Enter the answer for this question.");
    console.writeLine(">> The Starling");
    console.writeLine("");
    console.writeLine("");
    console.writeLine("Correct!!");
    console.writeLine("");
    console.writeLine("");
    console.writeLine("Acceptable answers:");
    for (const char* answer : {"THE STARLING", "STARLING", "THE SS STARLING", "SS STARLING"}) {
        // Pads each answer with blanks to 64 characters, so "STARLING" is written as 8 letters and
        // 56 blanks.
        std::string field(answer);
        field.resize(64, ' ');
        console.writeLine(field);
    }
    console.writeLine("");
    console.writeLine("");
    console.write("Press enter to continue, or enter 'end' to end? ");
}

// A recorded run of screens to replay. measure() divides by the frame count and compares the last
// frame, so frames must not be empty.
struct Phase {
    const char* name;
    std::vector<Screen> frames;  // the console's state after each operation
    int shown = 1;               // frames the player sees: the animation's, or one screen
};

// Records both phases from one console, so the question screen starts from the state the title
// left. The phases must therefore be replayed in this order on one terminal. Whatever startUp
// presents falls into the title phase, though titleFrames does not count it.
std::vector<Phase> recordPhases() {
    Recorder recorder;
    Keyboard keyboard;
    TextConsole console(recorder, keyboard);
    startUp(console);
    const int titleFrames = title(console);
    Phase titlePhase{"title", std::move(recorder.frames), titleFrames};
    // A moved-from vector has an unspecified content, so it is cleared before the next phase is
    // recorded into it.
    recorder.frames.clear();
    questionScreen(console);
    return {std::move(titlePhase), Phase{"question screen", std::move(recorder.frames)}};
}

// A raw 80 x 25 pseudo-terminal whose output is counted and shown by libvterm.
class Terminal {
  public:
    Terminal() : vt_(25, 80) {
        winsize size{25, 80, 0, 0};
        ::openpty(&master_, &slave_, nullptr, nullptr, &size);
        // Raw mode turns off output processing, so a newline is not expanded to two bytes and the
        // count equals what the drawing code wrote.
        termios raw{};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
        reader_ = std::thread([this] { read(); });
    }
    // The order matters: read() on the master fails only when the last slave descriptor is closed,
    // and that ends the reader's loop so that join() can return. Anything holding a duplicate of
    // the slave must be gone by then. The master is closed last because the reader still uses it.
    ~Terminal() {
        ::close(slave_);
        reader_.join();
        ::close(master_);
    }
    int slave() const { return slave_; }
    // Bytes received so far, once the terminal has taken everything written.
    std::uint64_t settledBytes() {
        ::tcdrain(slave_);
        // The total counts as settled when it stays the same over one 30 ms sleep. With readings
        // of 1000, 1400 and 1400 it returns 1400 after two sleeps; an idle terminal costs one.
        std::uint64_t seen = bytes_;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (bytes_ == seen) return seen;
            seen = bytes_;
        }
    }
    // Compares characters only, not colours or the cursor. Call it after settledBytes(), or the
    // reader may still be feeding the last frame.
    bool shows(const Screen& screen) {
        std::lock_guard lock(mutex_);
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= kColumns; ++c) {
                if (vt_.cell(r, c).ch != cp437::glyph(screen.at(r, c).ch)) return false;
            }
        }
        return true;
    }

  private:
    void read() {
        char buffer[8192];
        // The lock is taken after read() returns, so a reader blocked on a quiet terminal does not
        // hold up shows(). The count grows after the feed, so bytes that settledBytes() reports
        // are already on the emulated screen.
        for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) {
            std::lock_guard lock(mutex_);
            vt_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            bytes_ += static_cast<std::uint64_t>(n);
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::mutex mutex_;
    testing::VtScreen vt_;
    // Atomic because settledBytes() polls it without taking the mutex, which guards vt_.
    std::atomic<std::uint64_t> bytes_{0};
    std::thread reader_;
};

struct Result {
    std::uint64_t bytes = 0;
    double microsPerFrame = 0;
    bool correct = false;
};

using Draw = std::function<void(const Screen&)>;

// Replays a phase and times only the draw calls; the waits for the terminal to settle lie outside
// the clock. Settling first also keeps earlier output, such as the set-up sequences or the
// previous phase, out of this phase's bytes.
Result measure(Terminal& term, const Phase& phase, const Draw& draw) {
    const std::uint64_t before = term.settledBytes();
    const auto start = Clock::now();
    for (const Screen& frame : phase.frames) draw(frame);
    const auto elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start);
    Result result;
    result.bytes = term.settledBytes() - before;
    result.microsPerFrame = elapsed.count() / static_cast<double>(phase.frames.size());
    result.correct = term.shows(phase.frames.back());
    return result;
}

std::vector<Result> runRenderer(const std::vector<Phase>& phases) {
    Terminal term;
    // Declared after the terminal and so destroyed before it, while the slave is still open. One
    // renderer serves all phases, so each phase begins from the screen the last one left.
    ScreenRenderer renderer(term.slave());
    renderer.start();
    std::vector<Result> results;
    for (const Phase& phase : phases) {
        results.push_back(measure(term, phase, [&](const Screen& s) { renderer.present(s); }));
    }
    return results;
}

// ncurses gets the same cell changes, one refresh per console operation.
class Curses {
  public:
    // Each stream gets its own duplicate of the descriptor, so closing the streams in the
    // destructor leaves the Terminal's slave open.
    explicit Curses(int fd) : out_(::fdopen(::dup(fd), "w")), in_(::fdopen(::dup(fd), "r")) {
        screen_ = newterm("xterm-256color", out_, in_);
        set_term(screen_);
        raw();
        noecho();
        nonl();
        // Allows ncurses to use the terminal's insert and delete line functions, which are off by
        // default, so that scrolled rows need not be rewritten.
        idlok(stdscr, TRUE);
        start_color();
        // Indexed by the console's colour number, whose blue and red bits are swapped against
        // ncurses: 1 is blue here but COLOR_BLUE is 4.
        constexpr short kCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
        // One pair per attribute without the blink bit, shifted by one because pair 0 is reserved
        // for the default colours. Attribute 0x1E gives foreground 3 + 8 = 11, background 4 and
        // pair 31.
        for (int attr = 0; attr < 128; ++attr) {
            const short fg = static_cast<short>(kCurses[attr & 7] + (attr & 8));
            init_pair(static_cast<short>(attr + 1), fg, kCurses[(attr >> 4) & 7]);
        }
        curs_set(0);
        leaveok(stdscr, TRUE);
        refresh();
    }
    ~Curses() {
        // endwin() still writes through out_, so the streams are closed last.
        endwin();
        delscreen(screen_);
        std::fclose(out_);
        std::fclose(in_);
    }
    void draw(const Screen& screen) {
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= kColumns; ++c) {
                const Cell& cell = screen.at(r, c);
                if (cell == shown_.at(r, c)) continue;
                wchar_t glyph[2] = {static_cast<wchar_t>(cp437::glyph(cell.ch)), 0};
                cchar_t cc;
                // Bit 7 is blink and the rest selects the pair: 0x9E becomes A_BLINK with pair
                // 0x1E + 1 = 31.
                setcchar(&cc, glyph, (cell.attr & 0x80) ? A_BLINK : A_NORMAL,
                         static_cast<short>((cell.attr & 0x7F) + 1), nullptr);
                mvadd_wch(r - 1, c - 1, &cc);
            }
        }
        const bool hidden = screen.cursorShape == CursorShape::Hidden;
        curs_set(hidden ? 0 : 1);
        leaveok(stdscr, hidden ? TRUE : FALSE);
        // Console positions count from 1 and ncurses from 0. A cursor column past the right edge
        // is held at the last column, since move() refuses positions outside the window.
        if (!hidden) move(screen.cursorRow - 1, std::min(screen.cursorColumn, kColumns) - 1);
        refresh();
        shown_ = screen;
    }

  private:
    std::FILE* out_;
    std::FILE* in_;
    SCREEN* screen_ = nullptr;
    Screen shown_ = [] {
        Screen s;
        s.cells.fill(Cell{' ', 0x07});  // what ncurses takes the cleared screen for
        return s;
    }();
};

std::vector<Result> runCurses(const std::vector<Phase>& phases) {
    Terminal term;
    std::vector<Result> results;
    {
        // The inner scope closes the duplicated slave descriptors before the Terminal is
        // destroyed; its destructor would otherwise wait for the reader without end.
        Curses curses(term.slave());
        for (const Phase& phase : phases) {
            results.push_back(measure(term, phase, [&](const Screen& s) { curses.draw(s); }));
        }
    }
    return results;
}

constexpr int kRuns = 5;

// Keeps the lowest time per phase, but one wrong final screen in any run marks the phase wrong.
// The byte count stays that of the first run. Both vectors must list the same phases in the same
// order.
void keepFastest(std::vector<Result>& best, const std::vector<Result>& next) {
    for (std::size_t i = 0; i < best.size(); ++i) {
        best[i].microsPerFrame = std::min(best[i].microsPerFrame, next[i].microsPerFrame);
        best[i].correct = best[i].correct && next[i].correct;
    }
}

}  // namespace
}  // namespace lumavorn::bench

int main() {
    using namespace lumavorn::bench;
    // Must come before newterm(), as ncurses takes the encoding of its wide characters from the
    // locale.
    std::setlocale(LC_ALL, "C.UTF-8");
    const std::vector<Phase> phases = recordPhases();
    // Bytes do not vary; times do, so the best of a few runs is shown.
    std::vector<Result> ours = runRenderer(phases);
    std::vector<Result> curses = runCurses(phases);
    // Starts at 1 because the first runs above already count towards kRuns.
    for (int run = 1; run < kRuns; ++run) {
        keepFastest(ours, runRenderer(phases));
        keepFastest(curses, runCurses(phases));
    }
    std::printf("%-16s %6s %8s | %-28s | %-28s\n", "", "", "", "ScreenRenderer", "ncurses");
    std::printf("%-16s %6s %8s | %9s %10s %7s | %9s %10s %7s\n", "phase", "frames", "presents",
                "bytes", "us/present", "screen", "bytes", "us/present", "screen");
    for (std::size_t i = 0; i < phases.size(); ++i) {
        std::printf("%-16s %6d %8zu | %9llu %10.1f %7s | %9llu %10.1f %7s\n", phases[i].name,
                    phases[i].shown, phases[i].frames.size(),
                    static_cast<unsigned long long>(ours[i].bytes), ours[i].microsPerFrame,
                    ours[i].correct ? "ok" : "WRONG",
                    static_cast<unsigned long long>(curses[i].bytes), curses[i].microsPerFrame,
                    curses[i].correct ? "ok" : "WRONG");
    }
    std::printf("(a present is one console operation handed to the screen; best of %d runs)\n",
                kRuns);
    // The table: per frame the player sees.
    for (std::size_t i = 0; i < phases.size(); ++i) {
        const double shown = phases[i].shown;
        const double presents = static_cast<double>(phases[i].frames.size());
        const std::string what = phases[i].name + std::string(" (") +
                                 std::to_string(phases[i].shown) +
                                 (phases[i].shown == 1 ? " frame" : " frames") + ")";
        const std::string bytes = "Screen bytes per frame, " + what + " (vs ncurses)";
        const std::string time = "Screen us per frame, " + what + " (vs ncurses)";
        lumavorn::bench::row(bytes.c_str(), static_cast<double>(ours[i].bytes) / shown,
                             static_cast<double>(curses[i].bytes) / shown,
                             "fewer bytes than ncurses");
        // Turns time per present into time per visible frame: 10 us per present with 940 presents
        // for 235 frames would give 40 us.
        lumavorn::bench::row(time.c_str(), ours[i].microsPerFrame * presents / shown,
                             curses[i].microsPerFrame * presents / shown,
                             "no more time than ncurses");
    }
    return 0;
}
