// The terminal renderer, the session and the transcript as a terminal (or a
// pipe) sees them, through the test drivers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/game_run.h"
#include "support/pty_process.h"

namespace lumavorn::testing {
namespace {

using namespace std::chrono_literals;
constexpr auto kPatience = 20s;  // only a failure waits this long

// What a driver said its screen should show (see the renderer driver).
struct Expected {
    int step = -1;
    // Shape 0 means the cursor is hidden; difference() then ignores the row and column.
    int cursorRow = 0, cursorColumn = 0, shape = 0;
    // Row by row, 80 to a row. In the attribute, bits 0-3 are the foreground, bits 4-6 the
    // background and bit 7 the blink.
    std::vector<std::pair<char32_t, int>> cells;  // glyph, attribute
};

// Gives nothing for a file that is absent, cut short or malformed. showsStep() takes that as "not
// there yet" and looks again, so a dump caught half-written does not fail a test.
std::optional<Expected> readDump(const std::string& path) {
    std::ifstream in(path);
    Expected e;
    std::string word;
    // The two reads into `word` step over labels, whose text is not checked: label, step, label,
    // row, column, shape, then the cells as hexadecimal glyph:attribute pairs.
    if (!(in >> word >> e.step >> word >> e.cursorRow >> e.cursorColumn >> e.shape)) return {};
    for (std::string cell; in >> cell;) {
        unsigned glyph = 0, attr = 0;
        if (std::sscanf(cell.c_str(), "%X:%X", &glyph, &attr) != 2) return {};
        e.cells.emplace_back(static_cast<char32_t>(glyph), static_cast<int>(attr));
    }
    // difference() indexes the cells without a bounds check, so it relies on exactly 2000 of them
    // being here.
    if (e.cells.size() != 25 * 80) return {};
    return e;
}

// PC colour numbers as a terminal numbers them (red and blue swap places).
int sgrColour(int pc) {
    // Swaps bit 0 and bit 2 of the low three bits and leaves bit 3, the bright one, alone. PC
    // yellow 14 is 8 + 6, and 6 maps to 3, so the terminal number is 11.
    constexpr std::array<int, 8> kOrder = {0, 4, 2, 6, 1, 5, 3, 7};
    return (pc & 8) + kOrder[pc & 7];
}

// Indexed by the PC number directly, not by the result of sgrColour(). Entry 6 is brown, with half
// the green that the pattern of the other dark colours would give.
constexpr std::array<std::uint32_t, 16> kPcRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The kind of colour must match as well as its value: a palette index when truecolor is off, a
// direct RGB value when it is on. The terminal's own default colour never matches, even if it
// would look the same.
bool colourIs(const VtColour& shown, int pc, bool truecolor) {
    if (shown.isDefault) return false;
    if (!truecolor) return shown.indexed && shown.index == sgrColour(pc);
    const std::uint32_t rgb = kPcRgb[pc];
    // For PC colour 6, 0xAA5500 splits into red 0xAA, green 0x55 and blue 0. Red needs no mask
    // because the table's top byte is zero.
    return !shown.indexed && shown.red == (rgb >> 16) && shown.green == ((rgb >> 8) & 0xFF) &&
           shown.blue == (rgb & 0xFF);
}

// Empty when the terminal shows the expected screen, else the first difference.
std::string difference(const VtScreen& screen, const Expected& e, bool truecolor) {
    // Screen positions count from 1 and the cells from 0, so row 2, column 1 is cell 80.
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const auto [glyph, attr] = e.cells[(r - 1) * 80 + (c - 1)];
            const VtCell shown = screen.cell(r, c);
            const std::string where = " at " + std::to_string(r) + "," + std::to_string(c);
            if (shown.ch != glyph) return "glyph" + where;
            // Attribute 0x9E, for example, asks for foreground 14 and background 1, with blink.
            if (!colourIs(shown.fg, attr & 15, truecolor)) return "foreground" + where;
            if (!colourIs(shown.bg, (attr >> 4) & 7, truecolor)) return "background" + where;
            // An erased blank cannot blink, and shows the same.
            if (glyph != U' ' && shown.blink != ((attr & 0x80) != 0)) return "blink" + where;
        }
    }
    // The dump's shape is used here just as shown or hidden; which shape the terminal has is left
    // to the tests that ask for it.
    if (screen.cursorVisible() != (e.shape != 0)) return "cursor visibility";
    // An expected column past the right edge, as after filling column 80, is compared as 80,
    // because the terminal's cursor cannot stand beyond its last column.
    if (e.shape != 0 && (screen.cursorRow() != e.cursorRow ||
                         screen.cursorColumn() != std::min(e.cursorColumn, 80)))
        return "cursor position";
    return {};
}

// One driver process together with the dump file it is told to write. The driver learns the path
// from LUMAVORN_DUMP, so the path has to be settled before the process starts.
struct DriverRun {
    explicit DriverRun(std::vector<std::string> args, std::vector<std::string> env = {},
                       bool stdoutPipe = false) {
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for runs within one program.
        dump = (std::filesystem::temp_directory_path() /
                ("lv_dump_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
                   .string();
        // A file left under the same name by an earlier process would otherwise be read as this
        // driver's screen.
        std::filesystem::remove(dump);
        env.push_back("LUMAVORN_DUMP=" + dump);
        ProcessOptions options;
        options.argv = std::move(args);
        options.env = std::move(env);
        options.stdoutPipe = stdoutPipe;
        process = std::make_unique<PtyProcess>(std::move(options));
    }
    ~DriverRun() {
        std::filesystem::remove(dump);
        // Either file may be absent; removing a file that does not exist is not an error.
        std::filesystem::remove(dump + ".tmp");
    }
    // Waits until the terminal shows the driver's screen number `step`.
    std::string showsStep(int step, bool truecolor = false) {
        // The result of waitUntil() is not used: this text carries the outcome. It is empty on a
        // match, otherwise it holds the latest reason for not matching when the wait ended.
        std::string why = "no screen yet";
        process->waitUntil(
            [&](const VtScreen& screen) {
                const auto e = readDump(dump);
                if (!e || e->step < step) return false;
                // Steps only matter going forward here, so a later step than the one asked for
                // ends the wait at once instead of using up the whole patience.
                if (e->step > step) {
                    why = "driver ran ahead";
                    return true;
                }
                // The dump and the terminal's bytes arrive by different ways, so a difference may
                // just mean that output is still coming. It counts as a failure only if it lasts
                // until the time is up.
                why = difference(screen, *e, truecolor);
                return why.empty();
            },
            kPatience);
        return why;
    }
    static inline int counter = 0;
    std::string dump;
    std::unique_ptr<PtyProcess> process;
};

std::string driver(const char* name) {
    return PtyProcess::buildPath(name);
}

// The shell's modes are back: a fresh pseudo-terminal has these on.
void expectCookedModes(const termios& modes) {
    // The flags ScreenModes tests find cleared while a driver runs, ECHO, ICANON and ISIG, must be
    // set again, along with the input and output translation below.
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
    EXPECT_NE(modes.c_lflag & ICANON, 0u);
    EXPECT_NE(modes.c_lflag & ISIG, 0u);
    EXPECT_NE(modes.c_iflag & IXON, 0u);
    EXPECT_NE(modes.c_iflag & ICRNL, 0u);
    EXPECT_NE(modes.c_oflag & OPOST, 0u);
}

// The last colour change the program sent was back to the defaults.
std::string lastSgr(const std::string& bytes) {
    const auto start = bytes.rfind("\x1b[");
    // Walks backwards over the escape sequences until one ends in 'm'. With "\x1b[0m\x1b[?25h" the
    // cursor sequence is passed over and "\x1b[0m" is returned.
    for (auto at = start; at != std::string::npos; at = bytes.rfind("\x1b[", at - 1)) {
        // The first of these letters after the bracket ends the sequence; digits, semicolons and
        // '?' are skipped as parameters. A sequence cut off before its letter is passed over.
        const auto end = bytes.find_first_of("@ABCDEFGHJKLMPSTXfhlmnqr", at + 2);
        if (end != std::string::npos && bytes[end] == 'm') return bytes.substr(at, end - at + 1);
        // At position 0, `at - 1` would wrap round to npos and the search would start again from
        // the end, without ever stopping.
        if (at == 0) break;
    }
    return {};
}

// Bytes such as 7 (bell) and 27 (escape) must come out as glyphs. Sent raw they could ring, set a
// title or switch screens, which is why the title, the alternate screen and the bell count are
// checked too.
TEST(RendererScreen, EveryByteShowsAsItsGlyphAndChangesNothingElse) {
    DriverRun run({driver("renderer_driver"), "glyphs"});
    ASSERT_EQ(run.showsStep(0), "");
    const VtScreen& screen = run.process->screen();
    EXPECT_EQ(screen.title(), "");
    EXPECT_FALSE(screen.altScreen());
    EXPECT_FALSE(screen.cursorVisible());
    EXPECT_EQ(screen.rowUtf8(6), "All 256 bytes above");
    EXPECT_EQ(screen.bells(), 0);
    run.process->send("x");
    const auto status = run.process->waitForExit(kPatience);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
}

TEST(RendererScreen, ScenariosShowExactlyTheirScreens) {
    struct Case {
        const char* scenario;
        std::vector<std::string> env;
        bool truecolor;
        int steps;
    };
    // `truecolor` has to agree with the environment beside it, since it decides which kind of
    // colour difference() accepts. `steps` counts the scenario's screens, and the last one is
    // compared, at step `steps - 1`.
    const Case cases[] = {
        {"colours", {}, false, 1},
        {"colours", {"COLORTERM=truecolor"}, true, 1},
        {"wrap128", {}, false, 1},
        {"scroll", {}, false, 2},
        {"scroll", {"LUMAVORN_SYNC=1"}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario + std::string(c.truecolor ? " truecolor" : ""));
        DriverRun run({driver("renderer_driver"), c.scenario}, c.env);
        ASSERT_EQ(run.showsStep(c.steps - 1, c.truecolor), "");
        run.process->send("x");
        ASSERT_TRUE(run.process->waitForExit(kPatience));
    }
}

// Checks against literal terminal numbers, so a mistake in sgrColour() could not hide here. PC
// blue is 1 but must be reported as 4; green is 2 in both numberings.
TEST(RendererScreen, GreenOnBlueAndBlinkingAsTheTerminalReportsThem) {
    DriverRun run({driver("renderer_driver"), "colours"});
    ASSERT_TRUE(run.process->waitForText("green on blue", kPatience));
    const VtCell green = run.process->screen().cell(1, 1);
    EXPECT_TRUE(green.fg.indexed && green.fg.index == 2);  // SGR green
    EXPECT_TRUE(green.bg.indexed && green.bg.index == 4);  // SGR blue
    EXPECT_FALSE(green.blink);
    const VtCell yellow = run.process->screen().cell(2, 1);
    EXPECT_TRUE(yellow.fg.indexed && yellow.fg.index == 11);
    EXPECT_TRUE(yellow.blink);
}

TEST(RendererScreen, RandomScreensMatchFrameByFrame) {
    struct Case {
        const char* seed;
        std::vector<std::string> env;
        bool truecolor;
    };
    const Case cases[] = {
        {"1", {}, false}, {"2", {"COLORTERM=24bit", "LUMAVORN_SYNC=1"}, true}, {"3", {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("seed ") + c.seed);
        DriverRun run({driver("renderer_driver"), "random", c.seed}, c.env);
        // Driver and test move in lockstep: the next screen is requested after the current one has
        // matched, so a drawing error is reported at the frame where it first shows.
        for (int step = 0; step < 60; ++step) {
            ASSERT_EQ(run.showsStep(step, c.truecolor), "") << "step " << step;
            run.process->send("n");
        }
        run.process->send("q");
        ASSERT_TRUE(run.process->waitForExit(kPatience));
    }
}

TEST(RendererScreen, CursorShownOnlyWhereAsked) {
    DriverRun run({driver("renderer_driver"), "wait"});
    ASSERT_EQ(run.showsStep(0), "");
    EXPECT_EQ(run.process->screen().cursorShape(), 2);  // underline
    run.process->send("x");
    const auto status = run.process->waitForExit(kPatience);
    ASSERT_TRUE(status);
    const VtScreen& screen = run.process->screen();
    EXPECT_EQ(screen.rowUtf8(2), "Bye");
    // At the end the cursor stands after the last output, shown, in the default shape.
    EXPECT_TRUE(screen.cursorVisible());
    // Row 4 although "Bye" is on row 2: the shell's prompt must not land on the text that was left
    // behind.
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.cursorShape(), 1);
}

TEST(TerminalRestore, ModesCursorAndColoursComeBackOnEveryEnd) {
    struct Case {
        const char* what;
        const char* scenario;
        int signal;  // 0: a key ends the program
        bool killed;
    };
    // For the two signals the program must still end by exiting, not by being killed, so it has to
    // catch them. The crash must end in a real kill.
    const Case cases[] = {
        {"normal end", "wait", 0, false},
        {"SIGTERM", "wait", SIGTERM, false},
        {"SIGINT from outside", "wait", SIGINT, false},
        {"crash", "crash", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriverRun run({driver("renderer_driver"), c.scenario});
        ASSERT_EQ(run.showsStep(0), "");
        const termios raw = run.process->slaveModes();
        // Shows that the driver really did change the modes; without this, the check after the end
        // would pass for a program that never touched them.
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
        if (c.signal != 0) {
            run.process->signal(c.signal);
        } else {
            run.process->send("x");
        }
        const auto status = run.process->waitForExit(kPatience);
        ASSERT_TRUE(status);
        if (c.killed) {
            // Restoring the terminal must not swallow the crash: the parent still has to see the
            // process die of SIGSEGV.
            EXPECT_EQ(status->signal, SIGSEGV);
        } else {
            EXPECT_TRUE(status->exited);
        }
        expectCookedModes(run.process->slaveModes());
        EXPECT_TRUE(run.process->screen().cursorVisible());
        // Later sequences that are not colour changes, such as showing the cursor, do not disturb
        // this check.
        EXPECT_EQ(lastSgr(run.process->terminalBytes()), "\x1b[0m");
        EXPECT_FALSE(run.process->screen().rowUtf8(1).empty()) << "the last screen stays";
    }
}

// Either an exit or a death by signal will do; what is tested is that the process ends within the
// patience once its terminal is gone.
TEST(TerminalRestore, HangUpEndsTheProgramWithoutHanging) {
    DriverRun run({driver("renderer_driver"), "wait"});
    ASSERT_EQ(run.showsStep(0), "");
    run.process->hangUp();
    EXPECT_TRUE(run.process->waitForExit(kPatience));
}

TEST(TooSmallTerminal, NoticeUntilEnlargedThenTheWholeScreen) {
    DriverRun run({driver("renderer_driver"), "resize"});
    ASSERT_EQ(run.showsStep(0), "");
    // Rows come first here, whereas the notice names columns first: "60 x 20".
    run.process->resize(20, 60);
    // Word-wrapped to the terminal's width: the rows read as one text.
    const std::string notice =
        "Luma Vorn Trivia needs a terminal of at least 80 x 25 characters; this one is 60 x 20. "
        "Please enlarge it.";
    EXPECT_TRUE(run.process->waitUntil(
        [&](const VtScreen& screen) {
            // Joining the rows with a space puts back the ones lost at the line breaks. The match
            // must be at position 0, so the notice has to start on the top row.
            std::string rows;
            for (int r = 1; r <= screen.rows(); ++r) rows += screen.rowUtf8(r) + ' ';
            return rows.find(notice) == 0;
        },
        kPatience))
        << run.process->screen().text();
    run.process->send("p");  // the next screen waits for room
    run.process->resize(25, 80);
    // "Before" must be back as well as the new step's content, so growing the terminal takes a
    // full redraw, not just the changes since the last screen.
    EXPECT_EQ(run.showsStep(1), "");
    EXPECT_EQ(run.process->screen().rowUtf8(1), "Before");
    run.process->send("x");
    EXPECT_TRUE(run.process->waitForExit(kPatience));
}

TEST(Transcript, PipedOutputIsPlainText) {
    // No key is sent, so with its output in a pipe the driver has to finish by itself. A form feed
    // marks the change of page in place of clearing the screen.
    DriverRun run({driver("renderer_driver"), "pages"}, {}, true);
    const auto status = run.process->waitForExit(kPatience);
    ASSERT_TRUE(status);
    const std::string& out = run.process->pipeBytes();
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_NE(out.find("First page\n\n"), std::string::npos);
    EXPECT_NE(out.find("\f\n\n  Second page\n"), std::string::npos);
    EXPECT_NE(out.find("\xE2\x98\xBA\xE2\x98\xBB\xE2\x99\xA5"), std::string::npos);  // bytes 1-3
    EXPECT_EQ(run.process->terminalBytes().find("First page"), std::string::npos);
}

TEST(ConsoleScreen, ConsoleRulesAsTheTerminalShowsThem) {
    {
        DriverRun run({driver("console_driver"), "write128"});
        ASSERT_TRUE(run.process->waitForText("next line", kPatience));
        const VtScreen& screen = run.process->screen();
        // 80 + 48 = 128 characters: the text wraps at the right edge. size() counts bytes, which
        // equal columns as long as the text is ASCII.
        EXPECT_EQ(screen.rowUtf8(1).size(), 80u);
        EXPECT_EQ(screen.rowUtf8(2).size(), 48u);
        EXPECT_EQ(screen.rowUtf8(3), "next line");
        run.process->send("x");
        EXPECT_TRUE(run.process->waitForExit(kPatience));
    }
    {
        DriverRun run({driver("console_driver"), "colours"});
        ASSERT_TRUE(run.process->waitForText("green on blue", kPatience));
        const VtCell cell = run.process->screen().cell(1, 1);
        // These are PC numbers, green 2 on blue 1; colourIs() turns them into terminal numbers.
        EXPECT_TRUE(colourIs(cell.fg, 2, false));
        EXPECT_TRUE(colourIs(cell.bg, 1, false));
        run.process->send("x");
        EXPECT_TRUE(run.process->waitForExit(kPatience));
    }
}

TEST(ConsoleScreen, TitleAnimationEndsAsTheFinishedTitle) {
    DriverRun run({driver("console_driver"), "title"});
    // The prompt is waited for first, because rows read earlier could be caught in the middle of
    // the animation. The rows expected to be empty show that it left nothing behind.
    ASSERT_TRUE(run.process->waitForText("Do you want sound?", kPatience));
    const VtScreen& screen = run.process->screen();
    const std::pair<int, std::string> rows[] = {
        {1, std::string(36, ' ') + "Dorian"},
        {2, std::string(37, ' ') + "Vlask"},
        {3, ""},
        {4, std::string(35, ' ') + "Presents:"},
        {9, std::string(37, ' ') + "LUMA"},
        {10, std::string(37, ' ') + "VORN"},
        {11, ""},
        {12, std::string(36, ' ') + "Trivia"},
        {13, ""},
        {14, std::string(34, ' ') + "Version 2.1"},
        {18, "Do you want sound?"},
        {22, ""},
        {23, ""},
        {24, ""},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(screen.rowUtf8(row), text) << "row " << row;
    run.process->send("n");
    EXPECT_TRUE(run.process->waitForExit(kPatience));
}

TEST(ConsoleScreen, FatalReportWaitsForAKeyThenRestores) {
    DriverRun run({driver("console_driver"), "fatal"});
    ASSERT_TRUE(run.process->waitForText("Hit any key to return to system", kPatience));
    EXPECT_TRUE(run.process->screen().contains(
        "Illegal function call in line No line number in module ZELMARK  at address 0601:0001"));
    // Keys hit right after the failure are thrown away: keep typing until one answers.
    const std::optional<ExitStatus> status = pressUntilExit(*run.process, "k", kPatience);
    ASSERT_TRUE(status);
    // The fatal report still ends the program with status 0.
    EXPECT_EQ(status->code, 0);
    expectCookedModes(run.process->slaveModes());
}

TEST(Transcript, FatalReportWithoutAnyEscape) {
    // Unlike on a terminal, no key is sent here: the report must not wait for one when the output
    // is a pipe. What was written before the failure must also reach the pipe.
    DriverRun run({driver("console_driver"), "fatal"}, {}, true);
    const auto status = run.process->waitForExit(kPatience);
    ASSERT_TRUE(status);
    const std::string& out = run.process->pipeBytes();
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_NE(out.find("Some output before the failure"), std::string::npos);
    EXPECT_NE(out.find("Illegal function call in line"), std::string::npos);
}

}  // namespace
}  // namespace lumavorn::testing
