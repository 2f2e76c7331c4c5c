// Shows hand-made screens through the terminal renderer (or, when standard
// output is not a terminal, as a transcript), for the end-to-end tests.
//   renderer_driver SCENARIO [seed]      (LUMAVORN_DUMP=file: see DumpingSink)
// Scenarios: glyphs, colours, wrap128, scroll, wait, crash, resize, pages,
// random. Every scenario but crash ends after a key (or a terminating signal).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "console/cp437.h"
#include "driver_io.h"
#include "terminal/screen_renderer.h"
#include "terminal/terminal_session.h"
#include "terminal/transcript_sink.h"

namespace lumavorn::drivers {
namespace {

// Scenarios build a Screen cell by cell, hand it to a ScreenSink and wait for keys from the
// InputPump. main picks one by name from kScenarios and gives it a Driver, whose sink is a
// DumpingSink around either the ScreenRenderer or the TranscriptSink. A present goes to that inner
// sink first and then, if a path was given, to the dump file. Rows and columns count from 1. The
// input thread runs only while the scenario does and is joined before the output is finished and
// the session restored.
Screen blankScreen(std::uint8_t attr = 0x07) {
    Screen screen;
    screen.cells.fill(Cell{' ', attr});
    return screen;
}

// Writes from the given column rightwards, one cell per byte. It neither wraps nor clips, so the
// caller keeps the row and the text within the grid.
void put(Screen& screen, int row, int column, std::string_view text, std::uint8_t attr) {
    for (char ch : text) screen.at(row, column++) = Cell{static_cast<std::uint8_t>(ch), attr};
}

// Holds references only, so the sink and the input must outlive the scenario call. args points at
// argv's closing null when no argument follows the name.
struct Driver {
    ScreenSink& sink;
    InputPump& input;
    char** args;  // the arguments after the scenario name
};

void glyphs(Driver& d) {
    Screen screen = blankScreen();
    for (int b = 0; b < 256; ++b) {
        // 64 bytes to a row: byte 200 goes to row 1 + 3, column 1 + 8, so the table fills rows 1
        // to 4.
        screen.at(1 + b / 64, 1 + b % 64) = Cell{static_cast<std::uint8_t>(b), 0x07};
    }
    put(screen, 6, 1, "All 256 bytes above", 0x07);
    d.sink.present(screen);
    d.input.waitKey();
}

void colours(Driver& d) {
    Screen screen = blankScreen(0x02);
    put(screen, 1, 1, "green on blue", 0x12);  // background 9 is shown as 1
    put(screen, 2, 1, "blinking yellow", 0x8E);
    for (int attr = 0; attr < 128; ++attr) {
        put(screen, 4 + attr / 8, 1 + (attr % 8) * 3, "Ab", static_cast<std::uint8_t>(attr));
    }
    d.sink.present(screen);
    d.input.waitKey();
}

void wrap128(Driver& d) {
    Screen screen = blankScreen(0x02);
    for (int i = 0; i < 128; ++i) {
        // Cell 80 goes to row 2, column 1, so the run ends at row 2, column 48. The characters go
        // from '!' to 'z' and then start again.
        screen.at(1 + i / 80, 1 + i % 80) = Cell{static_cast<std::uint8_t>('!' + i % 90), 0x02};
    }
    screen.cursorRow = 3;
    d.sink.present(screen);
    d.input.waitKey();
}

void scroll(Driver& d) {
    Screen screen = blankScreen(0x03);
    for (int r = 1; r <= kRows; ++r) put(screen, r, 1, "line " + std::to_string(r), 0x03);
    d.sink.present(screen);
    for (int r = 1; r < kWindowRows; ++r) {
        // Top row first: each row is copied from the one below before that one is overwritten.
        // Rows under kWindowRows stay where they are.
        for (int c = 1; c <= kColumns; ++c) screen.at(r, c) = screen.at(r + 1, c);
    }
    for (int c = 1; c <= kColumns; ++c) screen.at(kWindowRows, c) = Cell{' ', 0x03};
    put(screen, kWindowRows, 1, "scrolled in", 0x03);
    screen.scrolls = 1;
    d.sink.present(screen);
    d.input.waitKey();
}

void wait(Driver& d) {
    Screen screen = blankScreen(0x02);
    put(screen, 1, 1, "Press a key", 0x02);
    screen.cursorShape = CursorShape::Underline;
    screen.cursorRow = 3;
    screen.cursorColumn = 5;
    d.sink.present(screen);
    // No key means a signal, the end of input or a minute's silence, and then the second screen is
    // not shown.
    if (!d.input.waitKey()) return;
    put(screen, 2, 1, "Bye", 0x02);
    screen.cursorShape = CursorShape::Hidden;
    screen.cursorRow = 4;
    screen.cursorColumn = 1;
    d.sink.present(screen);
}

void crash(Driver& d) {
    Screen screen = blankScreen(0x1E);
    put(screen, 1, 1, "About to crash", 0x1E);
    screen.cursorShape = CursorShape::HalfBlock;
    d.sink.present(screen);
    if (!d.input.waitKey()) return;
    // Reached only after a typed byte; on any other end of the wait the scenario returns and the
    // program exits in the normal way.
    std::raise(SIGSEGV);
}

void resize(Driver& d) {
    Screen screen = blankScreen(0x02);
    put(screen, 1, 1, "Before", 0x02);
    d.sink.present(screen);
    if (!d.input.waitKey()) return;
    put(screen, 2, 1, "After the resize", 0x02);
    d.sink.present(screen);  // waits while the terminal is too small
    d.input.waitKey();
}

void pages(Driver& d) {
    Screen screen = blankScreen(0x1F);
    put(screen, 1, 1, "First page", 0x1F);
    for (int b = 0; b < 256; ++b) {
        screen.at(3 + b / 64, 1 + b % 64) = Cell{static_cast<std::uint8_t>(b), 0x9F};
    }
    d.sink.present(screen);
    // The full first page has to be handed over before the assignment below replaces it, since
    // beforeClear takes the screen that is about to go.
    d.sink.beforeClear(screen);
    screen = blankScreen(0x1F);
    put(screen, 2, 3, "Second page", 0x1F);
    d.sink.present(screen);
}

// After each screen, what it should show goes to the file named by
// LUMAVORN_DUMP: a line "step N cursor ROW COLUMN SHAPE", then 25 rows of 80
// cells "GLYPH:ATTR" (code point and attribute in hex).
class DumpingSink : public ScreenSink {
  public:
    // A missing variable comes in as null, which a std::string may not be built from; it becomes
    // an empty path, and that turns dumping off.
    DumpingSink(ScreenSink& inner, const char* path) : inner_(inner), path_(path ? path : "") {}
    void present(const Screen& screen) override {
        inner_.present(screen);
        if (!path_.empty()) dump(screen);
    }
    void beforeClear(const Screen& screen) override { inner_.beforeClear(screen); }
    void bell() override { inner_.bell(); }

  private:
    void dump(const Screen& screen) {
        const std::string temporary = path_ + ".tmp";
        std::FILE* file = std::fopen(temporary.c_str(), "w");
        if (!file) return;
        std::fprintf(file, "step %d cursor %d %d %d\n", step_++, screen.cursorRow,
                     screen.cursorColumn, static_cast<int>(screen.cursorShape));
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= kColumns; ++c) {
                const Cell& cell = screen.at(r, c);
                std::fprintf(file, "%X:%02X%c", static_cast<unsigned>(cp437::glyph(cell.ch)),
                             cell.attr, c == kColumns ? '\n' : ' ');
            }
        }
        std::fclose(file);
        // The dump is written beside its target and renamed over it, so a reader polling the path
        // meets a whole dump, old or new, and not a half-written one.
        std::rename(temporary.c_str(), path_.c_str());
    }

    ScreenSink& inner_;
    std::string path_;
    int step_ = 0;
};

// Changes the screen in place, one kind of change per call. Every draw comes from the same
// generator, so adding, dropping or reordering a pick changes the later screens for a given seed.
void randomChange(Screen& screen, std::mt19937& random) {
    auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    const auto attr = static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : 0x1E);
    screen.scrolls = 0;
    switch (pick(0, 5)) {
        case 0:
            screen.cells.fill(Cell{' ', attr});
            return;
        case 1:
            for (int r = 1; r < kWindowRows; ++r) {
                for (int c = 1; c <= kColumns; ++c) screen.at(r, c) = screen.at(r + 1, c);
            }
            for (int c = 1; c <= kColumns; ++c) screen.at(kWindowRows, c) = Cell{' ', attr};
            screen.scrolls = 1;
            return;
        case 2:
            screen.cursorShape = static_cast<CursorShape>(pick(0, 2));
            screen.cursorRow = pick(1, kRows);
            screen.cursorColumn = pick(1, kColumns + 1);
            return;
        default:
            for (int n = pick(1, 120), i = pick(0, kRows * kColumns - 1); n > 0; --n, ++i) {
                // The run goes on from the last cell to the first: on a grid of 2000 cells, 20
                // cells from index 1990 end at index 9.
                screen.cells[i % (kRows * kColumns)] =
                    Cell{static_cast<std::uint8_t>(pick(0, 255)), attr};
            }
    }
}

// Random screens, one per key ('q' ends).
void randomScreens(Driver& d) {
    // main lets this scenario run only with a seed, so args[0] is there; a text that is no number
    // gives seed 0.
    std::mt19937 random(static_cast<unsigned>(std::atoi(d.args[0])));
    Screen screen = blankScreen(0x1E);
    for (;;) {
        d.sink.present(screen);
        const auto key = d.input.waitKey();
        if (!key || *key == 'q') return;
        randomChange(screen, random);
    }
}

const std::map<std::string, void (*)(Driver&)> kScenarios = {
    {"glyphs", glyphs}, {"colours", colours}, {"wrap128", wrap128},
    {"scroll", scroll}, {"wait", wait},       {"crash", crash},
    {"resize", resize}, {"pages", pages},     {"random", randomScreens},
};

}  // namespace
}  // namespace lumavorn::drivers

int main(int argc, char** argv) {
    using namespace lumavorn;
    const auto scenario = argc > 1 ? drivers::kScenarios.find(argv[1]) : drivers::kScenarios.end();
    if (scenario == drivers::kScenarios.end() || (scenario->first == "random" && argc < 3)) {
        std::fprintf(stderr, "usage: renderer_driver SCENARIO [seed]\n");
        return 2;
    }
    TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
    const bool terminal = ::isatty(STDOUT_FILENO);
    const char* term = std::getenv("TERM");
    const char* colorterm = std::getenv("COLORTERM");
    RendererOptions options =
        RendererOptions::forTerminal(term ? term : "", colorterm ? colorterm : "");
    options.syncUpdates = std::getenv("LUMAVORN_SYNC") != nullptr;
    ScreenRenderer renderer(STDOUT_FILENO, options);
    TranscriptSink transcript(STDOUT_FILENO);
    if (terminal) renderer.start();
    drivers::DumpingSink sink(terminal ? static_cast<ScreenSink&>(renderer) : transcript,
                              std::getenv("LUMAVORN_DUMP"));
    {
        // The block ends the pump's life before the output is finished: its destructor joins the
        // thread, so no resize or redraw can reach the renderer once finish runs.
        drivers::InputPump input(session, terminal ? &renderer : nullptr);
        drivers::Driver driver{sink, input, argv + 2};
        scenario->second(driver);
    }
    if (terminal) {
        renderer.finish();
    } else {
        transcript.finish();
    }
    session.restore();
    return 0;
}
