/*
 * Checks FrameEncoder both by the effect of its bytes and by the bytes themselves. Random screen
 * changes are encoded, fed to a MiniTerminal and compared cell by cell with the Screen, for
 * several option sets and terminal sizes. Fixed cases then pin byte strings, byte budgets, the
 * program end, the size notice, the colour choice and the ASCII glyphs. The encoder sends
 * differences from its own picture of the terminal, so a test has to feed a terminal all bytes in
 * order, or bring a late one up to date with redraw().
 */
#include "terminal/frame_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "console/cp437.h"
#include "support/mini_terminal.h"

namespace lumavorn {
namespace {

using testing::MiniTerminal;
using testing::TermCell;

Screen filled(std::uint8_t attr) {
    Screen screen;
    screen.cells.fill(Cell{' ', attr});
    return screen;
}

// Stores the bytes of the text as code page 437 codes, one per cell. Nothing wraps here: text that
// passes column 80 is not carried to the next row.
void put(Screen& screen, int row, int column, std::string_view text, std::uint8_t attr) {
    for (char ch : text) screen.at(row, column++) = Cell{static_cast<std::uint8_t>(ch), attr};
}

// The SGR colour that shows PC colour n.
int sgrColour(int n) {
    // PC colours hold blue in bit 0 and red in bit 2, SGR the other way round, so 1 and 4 as well
    // as 3 and 6 change places. Bit 3 (bright) is kept: PC colour 14 gives 8 + kOrder[6] = 11,
    // which the encoder sends as 93.
    constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return (n & 8) + kOrder[n & 7];
}

// Every cell of the 80 x 25 screen, the cursor and nothing outside the screen
// as the terminal shows it after the encoder's bytes.
void expectShows(const MiniTerminal& term, const Screen& screen, int termRows, int termColumns) {
    // The ASSERT macros leave only this function when they fail, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE or its EXPECT form to notice. The message is built on failure alone,
    // so front() is not called on an empty list.
    ASSERT_TRUE(term.errors().empty()) << term.errors().front();
    for (int r = 1; r <= termRows; ++r) {
        for (int c = 1; c <= termColumns; ++c) {
            const TermCell& shown = term.at(r, c);
            // A terminal larger than 80 x 25 must stay blank and unpainted around the screen. This
            // catches an erase to the end of the line or a clear that spreads a colour past column
            // 80 or below row 25.
            if (r > kRows || c > kColumns) {
                ASSERT_EQ(shown.ch, U' ') << r << "," << c;
                ASSERT_EQ(shown.bg, -1) << "painted outside the screen at " << r << "," << c;
                continue;
            }
            const Cell& cell = screen.at(r, c);
            ASSERT_EQ(shown.ch, cp437::glyph(cell.ch)) << r << "," << c;
            ASSERT_EQ(shown.fg, sgrColour(cell.attr & 15)) << r << "," << c;
            // The background has three bits, because the top bit of the attribute means blinking:
            // 0x97 is foreground 7 on background 1, blinking, and not a bright background.
            ASSERT_EQ(shown.bg, sgrColour((cell.attr >> 4) & 7)) << r << "," << c;
            ASSERT_EQ(shown.blink, (cell.attr & 0x80) != 0) << r << "," << c;
        }
    }
    ASSERT_FALSE(term.syncOpen());
    ASSERT_TRUE(term.wholeScreenRegion());
    // The position and style are compared only for a visible cursor, so the encoder may leave a
    // hidden one wherever its last output ended.
    ASSERT_EQ(term.cursorVisible(), screen.cursorShape != CursorShape::Hidden);
    if (screen.cursorShape != CursorShape::Hidden) {
        // At the pending wrap: where the next character goes, unless that scrolls.
        const bool wrapBelow = screen.cursorColumn > kColumns && screen.cursorRow < kWindowRows;
        // Column 81 stands for the pending wrap. In row 10 the cursor is expected at row 11,
        // column 1; in the window's last row and below it stays in its row, and min() turns 81
        // into column 80.
        ASSERT_EQ(term.row(), screen.cursorRow + (wrapBelow ? 1 : 0));
        ASSERT_EQ(term.column(), wrapBelow ? 1 : std::min(screen.cursorColumn, kColumns));
        // Styles 4 and 2 are the steady underline and the steady block of the cursor style
        // sequence (ESC [ n SP q); the half block is shown as a full block.
        ASSERT_EQ(term.cursorStyle(), screen.cursorShape == CursorShape::Underline ? 4 : 2);
    }
}

// Changes a console could make between two presents, at random.
class ScreenChanges {
  public:
    explicit ScreenChanges(unsigned seed) : random_(seed) {}

    void apply(Screen& screen) {
        // The scroll count describes one step between two frames, so it is reset before each
        // change; a count left over from the last one would describe a scroll that did not happen
        // again.
        screen.scrolls = 0;
        // Out of ten draws, one clears, two scroll, one slides a name, one gives a false hint, one
        // moves the cursor and the other four (6 to 9) write text.
        switch (pick(0, 9)) {
            case 0:
                return clear(screen);
            case 1:
            case 2:
                return scroll(screen, pick(1, 3));
            case 3:
                return slide(screen);
            case 4:
                // The cells stay as they are while the count claims 1 to 5 scrolled rows. The
                // frame must still come out right, so the encoder may use the count to find a
                // cheaper way but not as a fact.
                screen.scrolls = pick(1, 5);
                return;  // a hint that is wrong
            case 5:
                return cursor(screen);
            default:
                return text(screen);
        }
    }

  private:
    // Both ends are included. The generator's sequence is fixed by the C++ standard but the
    // distribution's is not, so one seed can give different screens with another standard library.
    int pick(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }
    std::uint8_t attr() {
        // Three times out of four the last attribute is used again, so neighbouring changes often
        // share colours and the encoder meets long runs that need no new pen.
        if (pick(0, 3) > 0) return current_;
        current_ = static_cast<std::uint8_t>(pick(0, 255));
        return current_;
    }

    void clear(Screen& screen) {
        // Fills with byte 0 or byte 32, so that blanks of both codes occur. The braces fix the
        // order of the two random draws from left to right.
        screen.cells.fill(Cell{static_cast<std::uint8_t>(pick(0, 1) * 32), attr()});
    }

    void scroll(Screen& screen, int n) {
        const std::uint8_t a = attr();
        for (int k = 0; k < n; ++k) {
            // Rows are copied from the top down, so each row is read before it is overwritten. The
            // rows below the window stay where they are, which a scroll of the whole terminal
            // would get wrong.
            for (int r = 1; r < kWindowRows; ++r) {
                for (int c = 1; c <= kColumns; ++c) screen.at(r, c) = screen.at(r + 1, c);
            }
            for (int c = 1; c <= kColumns; ++c) screen.at(kWindowRows, c) = Cell{' ', a};
        }
        screen.scrolls = n;
        // Half of the time text is written over the scrolled picture, so the count is right but
        // the rows no longer match exactly and have to be repaired after the scroll.
        if (pick(0, 1) == 1) text(screen);
    }

    void slide(Screen& screen) {
        const int row = pick(1, kRows);
        const int column = pick(2, 70);
        const int step = pick(0, 1) == 1 ? 1 : -1;
        const std::uint8_t a = attr();
        for (int k = 0; k < 4; ++k) put(screen, row, column + step * k, " Name ", a);
    }

    void cursor(Screen& screen) {
        screen.cursorShape = static_cast<CursorShape>(pick(0, 2));
        screen.cursorRow = pick(1, kRows);
        // kColumns + 1 is drawn on purpose: it is the pending wrap after column 80.
        screen.cursorColumn = pick(1, kColumns + 1);
    }

    void text(Screen& screen) {
        const std::uint8_t a = attr();
        int row = pick(1, kRows);
        int column = pick(1, kColumns);
        // A run of up to 130 cells can touch three rows: from column 80 it takes 1, 80 and 49
        // cells. A quarter of the bytes come from the whole code page, the others from space to
        // 'z'.
        for (int n = pick(1, 130); n > 0; --n) {
            const int b = pick(0, 3) == 0 ? pick(0, 255) : pick(' ', 'z');
            screen.at(row, column) = Cell{static_cast<std::uint8_t>(b), a};
            if (++column > kColumns) {
                column = 1;
                // After row 25 the text goes on in row 1 (25 % 25 + 1) and after row 24 in row 25,
                // so the row stays within 1 to 25.
                row = row % kRows + 1;
            }
        }
    }

    std::mt19937 random_;
    std::uint8_t current_ = 0x07;
};

struct TerminalSetup {
    const char* name;
    RendererOptions options;
    int rows;
    int columns;
};

// GoogleTest finds this overload by its name and the argument's namespace; without it, a parameter
// would be printed as raw bytes.
void PrintTo(const TerminalSetup& setup, std::ostream* out) {
    *out << setup.name;
}

class EncoderAgainstTerminal : public ::testing::TestWithParam<TerminalSetup> {};

TEST_P(EncoderAgainstTerminal, EveryFrameShowsTheScreenExactly) {
    const TerminalSetup& setup = GetParam();
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FrameEncoder encoder(setup.options);
        encoder.setTerminalSize(setup.rows, setup.columns);
        // The terminal starts full of '#', so a cell that start() and the first frame fail to
        // clear shows up as a wrong glyph.
        MiniTerminal term(setup.rows, setup.columns, U'#');  // old contents before start
        term.feed(encoder.start());
        Screen screen = filled(0x02);
        ScreenChanges changes(seed);
        for (int frame = 0; frame < 300; ++frame) {
            // The frame comes before the change, so the first comparison covers the untouched
            // start screen. An error in the encoder's picture may show only some frames later,
            // which is why 300 changes share one encoder.
            term.feed(encoder.frame(screen));
            ASSERT_NO_FATAL_FAILURE(expectShows(term, screen, setup.rows, setup.columns))
                << "frame " << frame;
            changes.apply(screen);
        }
        // The change made after the last frame has not been sent yet, so redraw() has to show it,
        // whatever the encoder still holds in its picture.
        term.feed(encoder.redraw(screen));
        ASSERT_NO_FATAL_FAILURE(expectShows(term, screen, setup.rows, setup.columns));
    }
}

RendererOptions options(bool truecolor, bool sync, bool bce) {
    RendererOptions o;
    o.truecolor = truecolor;
    o.syncUpdates = sync;
    o.backgroundColourErase = bce;
    return o;
}

// The sizes are chosen for blanksFill(): at 80 columns it follows the erase option, while at 100
// columns it is false even with that option on. The 40-row terminal combines erasing with rows
// below the screen that must stay unpainted.
INSTANTIATE_TEST_SUITE_P(
    Terminals, EncoderAgainstTerminal,
    ::testing::Values(TerminalSetup{"plain80x25", options(false, false, true), 25, 80},
                      TerminalSetup{"truecolorSync", options(true, true, true), 25, 80},
                      TerminalSetup{"noErase", options(false, false, false), 25, 80},
                      TerminalSetup{"larger", options(false, true, true), 30, 100},
                      TerminalSetup{"tallerOnly", options(false, false, true), 40, 80}),
    [](const auto& info) { return std::string(info.param.name); });

// A terminal that has shown `before`, with its cursor left where the last
// frame put it.
struct Shown {
    explicit Shown(RendererOptions o = {}, std::uint8_t attr = 0x07)
        : encoder(o), screen(filled(attr)) {
        // The bytes of start() and of the first frame are dropped: from here on the encoder
        // believes that a terminal has received them.
        encoder.start();
        encoder.frame(screen);
    }
    std::string next(const std::function<void(Screen&)>& change) {
        change(screen);
        return encoder.frame(screen);
    }
    FrameEncoder encoder;
    Screen screen;
};

TEST(FrameEncoder, SendsTheFewestBytesForSmallChanges) {
    Shown shown;  // cursor at row 1, column 1, pen light grey on black
    struct Step {
        const char* what;
        std::function<void(Screen&)> change;
        std::string expected;
    };
    // The steps build on each other, since the screen, pen and cursor carry over. After "A" the
    // cursor is in column 2, so " B" (2 bytes) beats a move of 3 bytes plus "B". "C" leaves it in
    // column 21, so one backspace returns to column 20. From row 25, ESC M and a carriage return
    // reach row 24, column 1 in 3 bytes, where ESC [24H takes 5.
    const Step steps[] = {
        {"nothing changed", [](Screen&) {}, ""},
        {"a cell under the cursor", [](Screen& s) { put(s, 1, 1, "A", 0x07); }, "A"},
        {"one unchanged cell in between is rewritten", [](Screen& s) { put(s, 1, 3, "B", 0x07); },
         " B"},
        {"a longer gap is skipped", [](Screen& s) { put(s, 1, 20, "C", 0x07); }, "\x1b[20GC"},
        {"only the background changes", [](Screen& s) { put(s, 1, 20, "C", 0x17); }, "\b\x1b[44mC"},
        {"only blinking starts", [](Screen& s) { put(s, 1, 20, "C", 0x97); }, "\b\x1b[5mC"},
        {"light foreground and blinking stops", [](Screen& s) { put(s, 1, 20, "C", 0x1E); },
         "\b\x1b[93;25mC"},
        {"a far row", [](Screen& s) { put(s, 25, 1, "Z", 0x1E); }, "\x1b[25HZ"},
        {"the row below, start of line", [](Screen& s) { put(s, 24, 1, "Y", 0x1E); }, "\x1bM\rY"},
        {"the cursor shown as underline",
         [](Screen& s) {
             // Writing "Y" left the terminal's cursor at row 24, column 2, so only the style and
             // the show sequence are sent, with no move.
             s.cursorShape = CursorShape::Underline;
             s.cursorRow = 24;
             s.cursorColumn = 2;
         },
         "\x1b[4 q\x1b[?25h"},
        {"half block at the pending wrap of row 24 shows in column 80: the next key scrolls",
         [](Screen& s) {
             // The row is still 24 from the step before. The next step changes just the row to 10
             // and keeps column 81, which then shows at row 11, column 1.
             s.cursorShape = CursorShape::HalfBlock;
             s.cursorColumn = 81;
         },
         "\x1b[80G\x1b[2 q"},
        {"at the pending wrap of row 10 it shows where the next key goes",
         [](Screen& s) { s.cursorRow = 10; }, "\x1b[11H"},
        {"hidden again", [](Screen& s) { s.cursorShape = CursorShape::Hidden; }, "\x1b[?25l"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(shown.next(step.change), step.expected) << step.what;
    }
}

TEST(FrameEncoder, FirstFrameSetsEveryColourAndClearsOnce) {
    struct Case {
        RendererOptions options;
        std::string expected;
    };
    // start() clears in the terminal's default colours, which need not be the PC's grey on black.
    // The first frame therefore sets both colours in full and clears again, and this one erase
    // paints the whole blank screen.
    const Case cases[] = {
        {options(false, false, true), "\x1b[0;37;40m\x1b[2J"},
        {options(true, false, true), "\x1b[0;38;2;170;170;170;48;2;0;0;0m\x1b[2J"},
    };
    for (const Case& c : cases) {
        FrameEncoder encoder(c.options);
        EXPECT_EQ(encoder.start(), "\x1b[0m\x1b[?25l\x1b[H\x1b[2J");
        EXPECT_EQ(encoder.frame(filled(0x07)), c.expected);
    }
}

TEST(FrameEncoder, SlidingTextShiftsTheRowInsteadOfRedrawingIt) {
    struct Case {
        const char* text;
        int from;
        int to;
        const char* shift;
    };
    const Case cases[] = {{" Dorian", 10, 11, "\x1b[@"}, {"Vlask ", 60, 59, "\x1b[P"}};
    for (const Case& c : cases) {
        Shown shown({}, 0x02);  // the title's colours
        shown.next([&](Screen& s) { put(s, 2, c.from, c.text, 0x02); });
        const std::string bytes = shown.next([&](Screen& s) {
            // The old place is blanked before the text is written at the new one. The two overlap
            // in all but one column, so the other order would wipe out most of the moved text.
            put(s, 2, c.from, std::string(std::string_view(c.text).size(), ' '), 0x02);
            put(s, 2, c.to, c.text, 0x02);
        });
        EXPECT_NE(bytes.find(c.shift), std::string::npos) << c.text;
        // Ten bytes leave room for a move and the shift, such as ESC [11G (5 bytes) with ESC [@ (3
        // bytes), but not for a move and the seven cells of " Dorian" again.
        EXPECT_LE(bytes.size(), 10u) << c.text;
    }
}

TEST(FrameEncoder, ScrollHintScrollsTheTextWindowOnly) {
    Shown shown;
    shown.next([](Screen& s) {
        for (int r = 1; r <= kRows; ++r) put(s, r, 1, "Row " + std::to_string(r), 0x07);
    });
    MiniTerminal term(kRows, kColumns);
    // This terminal was created after the encoder's first frames, so redraw() brings both to the
    // same state before the bytes under test arrive.
    term.feed(shown.encoder.redraw(shown.screen));
    const std::string bytes = shown.next([](Screen& s) {
        for (int r = 1; r < kWindowRows; ++r) {
            for (int c = 1; c <= kColumns; ++c) s.at(r, c) = s.at(r + 1, c);
        }
        for (int c = 1; c <= kColumns; ++c) s.at(kWindowRows, c) = Cell{' ', 0x07};
        put(s, kWindowRows, 1, "new", 0x07);
        s.scrolls = 1;
    });
    term.feed(bytes);
    // Row 25 must still read "Row 25", and a scroll region set for the window has to be back to
    // the whole screen.
    EXPECT_NO_FATAL_FAILURE(expectShows(term, shown.screen, kRows, kColumns));
    EXPECT_LT(bytes.size(), 40u) << "a scroll should not redraw the window";
}

TEST(FrameEncoder, SynchronizedUpdateWrapsOnlyLargeUpdatesWhenEnabled) {
    struct Case {
        bool enabled;
        std::uint8_t attr;  // a clear to this attribute
        bool wrapped;
    };
    const Case cases[] = {{true, 0x1F, true}, {false, 0x1F, false}};
    for (const Case& c : cases) {
        Shown shown(options(false, c.enabled, true));
        const std::string large = shown.next([&](Screen& s) {
            // Assigning a fresh Screen also resets its cursor and scroll count, so the update is a
            // clear with text on 20 rows and nothing else.
            s = filled(c.attr);
            for (int r = 1; r <= 20; ++r) put(s, r, 5, "some words on many rows", c.attr);
        });
        EXPECT_EQ(large.starts_with("\x1b[?2026h") && large.ends_with("\x1b[?2026l"), c.wrapped);
        // One cell stays unwrapped even with the option on, as the two markers would cost far more
        // bytes than the change.
        const std::string small = shown.next([](Screen& s) { put(s, 3, 3, "x", 0x1F); });
        EXPECT_EQ(small.find("2026"), std::string::npos);
    }
}

TEST(FrameEncoder, FinishLeavesTheCursorOnAFreshRowBelowTheText) {
    struct Case {
        const char* what;
        int textRow;  // lowest row with text (0: none)
        int row;
        int column;
        int shownRow;
        int scrolls;
    };
    // The cursor ends one row below the lower of the text and its own row: text in row 20 with the
    // cursor in row 5 gives 21. It stays put where its row is empty, at column 1 and below the
    // text. Below row 25 there is no row, so the terminal scrolls once and the cursor stays in row
    // 25.
    const Case cases[] = {
        {"in the middle of a typed answer", 10, 10, 5, 11, 0},
        {"pending wrap after column 80", 3, 3, 81, 4, 0},
        {"already on an empty row below the text", 24, 25, 1, 25, 0},
        {"at column 1 of a row with text", 12, 12, 1, 13, 0},
        {"text further down than the cursor", 20, 5, 7, 21, 0},
        {"on the last row: the terminal scrolls", 25, 25, 10, 25, 1},
        {"nothing on the screen", 0, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shown shown;
        if (c.textRow > 0) put(shown.screen, c.textRow, 1, "text", 0x07);
        shown.screen.cursorRow = c.row;
        shown.screen.cursorColumn = c.column;
        MiniTerminal term(kRows, kColumns);
        term.feed(shown.encoder.redraw(shown.screen));
        term.feed(shown.encoder.finish(shown.screen));
        EXPECT_TRUE(term.errors().empty());
        EXPECT_EQ(term.row(), c.shownRow);
        EXPECT_EQ(term.column(), 1);
        EXPECT_EQ(term.scrolls(), c.scrolls);
        EXPECT_TRUE(term.rowText(term.row()).empty());
        EXPECT_TRUE(term.cursorVisible());
        // Style 0 gives the cursor back its default look, so the shape used by the screen does not
        // outlast the program.
        EXPECT_EQ(term.cursorStyle(), 0);
    }
}

TEST(FrameEncoder, NoticeNamesTheTerminalSize) {
    FrameEncoder encoder;
    encoder.setTerminalSize(20, 60);
    EXPECT_TRUE(encoder.tooSmall());
    MiniTerminal term(20, 60);
    term.feed(encoder.notice());
    std::string joined;
    // Joining the rows with a space undoes the word wrap, so the sentence can be searched as a
    // whole wherever it was broken.
    for (int r = 1; r <= 20; ++r) joined += term.rowText(r) + ' ';
    EXPECT_NE(joined.find("Luma Vorn Trivia needs a terminal of at least 80 x 25 characters; "
                          "this one is 60 x 20. Please enlarge it."),
              std::string::npos)
        << joined;
}

// Whatever the size: whole words only, nothing scrolled off, and as much of
// the message as the terminal can hold.
TEST(FrameEncoder, NoticeIsWordWrappedToAnySize) {
    struct Case {
        int columns;
        int rows;
        const char* mustShow;  // words that must be visible at this size
    };
    // Columns come first here, as in the notice's own text, while setTerminalSize() takes rows
    // first. Small sizes expect shorter wording: 12 x 3 holds "Please enlarge to 80 x 25." and 1 x
    // 1 just the "8". The last two are too small in rows alone.
    const Case cases[] = {
        {79, 25, "Luma Vorn Trivia"},
        {60, 20, "this one is 60 x 20"},
        {50, 10, "enlarge it."},
        {40, 3, "Please enlarge it."},
        {20, 4, "Please enlarge it."},
        {20, 1, "80 x 25"},
        {12, 2, "80 x 25"},
        {12, 3, "Please enlarge to 80 x 25."},
        {5, 2, "80 x"},
        {1, 1, "8"},
        {80, 24, "80 x 24"},
        {200, 2, "200 x 2"},
    };
    // Lists the words of the long and the short wordings. The blanks at both ends let a search for
    // ' ' + word + ' ' match the first and last word too, and whole words only. New wording in the
    // notice has to be added here.
    const std::string words =
        " Luma Vorn Trivia needs a terminal of at least 80 x 25 characters; "
        "this one is Needs 25; 25. Please enlarge it. to ";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        FrameEncoder encoder;
        encoder.setTerminalSize(c.rows, c.columns);
        MiniTerminal term(c.rows, c.columns);
        term.feed(encoder.notice());
        EXPECT_TRUE(term.errors().empty());
        EXPECT_EQ(term.scrolls(), 0);
        EXPECT_FALSE(term.rowText(1).empty()) << "the first line stays on the first row";
        std::string joined;
        for (int r = 1; r <= c.rows; ++r) {
            const std::string row = term.rowText(r);
            joined += row + ' ';
            // The longest word, "characters;", has 11 characters, so narrower terminals have to
            // break words.
            if (c.columns < 11) continue;  // too narrow for the longest word
            std::istringstream in(row);
            for (std::string word; in >> word;) {
                // The terminal's own size differs from case to case and is not in the list, so
                // digits with an optional full stop are accepted as they are.
                const bool number = word.find_first_not_of("0123456789.") == std::string::npos;
                EXPECT_TRUE(number || words.find(' ' + word + ' ') != std::string::npos)
                    << "broken word '" << word << "' in row " << r << ": " << row;
            }
        }
        EXPECT_NE(joined.find(c.mustShow), std::string::npos) << joined;
    }
}

TEST(RendererOptions, TruecolorWhereAskedForAndNotInsideScreen) {
    struct Case {
        const char* term;
        const char* colorterm;
        bool truecolor;
    };
    // TERM counts by its beginning, so "screen.xterm-256color" is refused too, while an empty TERM
    // is no obstacle. COLORTERM needs one of the two known values; "yes" is not enough.
    const Case cases[] = {
        {"xterm-256color", "truecolor", true},     {"xterm", "24bit", true},
        {"tmux-256color", "truecolor", true},      {"screen", "truecolor", false},
        {"screen.xterm-256color", "24bit", false}, {"xterm-256color", "", false},
        {"xterm-256color", "yes", false},          {"", "truecolor", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RendererOptions::forTerminal(c.term, c.colorterm).truecolor, c.truecolor)
            << c.term << " / " << c.colorterm;
    }
}

// Every byte as one ASCII character in one cell: nothing the locale cannot show.
TEST(FrameEncoder, AsciiGlyphsOneCellEachForEveryByte) {
    RendererOptions options;
    options.asciiGlyphs = true;
    FrameEncoder encoder(options);
    Screen screen;
    // Lays the 256 bytes out in rows of 80: byte 0xC4 (196) goes to row 3, column 37, and byte 255
    // to row 4, column 16. The checks below use the same sum to find them.
    for (int b = 0; b < 256; ++b)
        screen.at(1 + b / 80, 1 + b % 80) = Cell{static_cast<std::uint8_t>(b), 0x07};
    std::string out = encoder.start();
    out += encoder.frame(screen);
    // Looks at the raw output, escape sequences included: a byte with its top bit set would belong
    // to a UTF-8 sequence.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](char c) { return (c & 0x80) != 0; }), 0);
    MiniTerminal term(kRows, kColumns);
    term.feed(out);
    EXPECT_TRUE(term.errors().empty());
    for (int b = 0; b < 256; ++b) {
        const char32_t shown = term.at(1 + b / 80, 1 + b % 80).ch;
        EXPECT_TRUE(shown >= 0x20 && shown < 0x7F) << "byte " << b;
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(shown, static_cast<char32_t>(b));
        }
    }
    const std::pair<std::uint8_t, char32_t> standIns[] = {
        {0xC4, U'-'}, {0xCD, U'-'}, {0xB3, U'|'}, {0xBA, U'|'}, {0xDA, U'+'}, {0xCE, U'+'},
        {0xB0, U'#'}, {0xB2, U'#'}, {0xDB, U'#'}, {0x82, U'e'}, {0x9A, U'U'}, {0x00, U' '},
    };
    // The byte is converted to int for the message, since a std::uint8_t would be printed as a
    // character.
    for (const auto& [byte, expected] : standIns)
        EXPECT_EQ(term.at(1 + byte / 80, 1 + byte % 80).ch, expected) << "byte " << int(byte);
}

}  // namespace
}  // namespace lumavorn
