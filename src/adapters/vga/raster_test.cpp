// The VGA picture of a screen: glyph pixels and colours at chosen cells, the
// ninth column, blinking, the cursor shapes, the border and the scaling.
#include "vga/raster.h"

#include <gtest/gtest.h>

#include <functional>

#include "vga/palette.h"

namespace lumavorn {
namespace {

using std::chrono::milliseconds;

// A font whose glyphs make every pixel position tell: 'A' has a different
// pattern on each row, the line-drawing 0xC4 has its last column lit.
GlyphFont testFont() {
    GlyphFont font;
    for (int line = 0; line < kGlyphHeight; ++line) {
        font.glyphs['A'][line] = static_cast<std::uint8_t>(0x81 ^ (line * 0x13));
        font.glyphs[0xC4][line] = line == 7 ? 0xFF : 0x00;
        font.glyphs[0x41 + 1][line] = 0x01;  // 'B': only the last column
    }
    return font;
}

Screen blankScreen(std::uint8_t attr = 0x07) {
    Screen screen;
    for (Cell& cell : screen.cells) cell = {' ', attr};
    return screen;
}

// Checks all 9 x 16 pixels of a cell against the glyph in the given colours.
void expectCell(const FrameImage& image, const GlyphFont& font, int row, int column,
                std::uint8_t ch, int foreground, int background) {
    // The ninth column is expected in the background colour, so this suits only glyphs that do not
    // repeat their last column. ASSERT_EQ leaves just this function at the first wrong pixel; the
    // calling test goes on.
    for (int line = 0; line < kCellHeight; ++line) {
        for (int x = 0; x < kCellWidth; ++x) {
            const std::uint8_t bits = font.glyphs[ch][static_cast<std::size_t>(line)];
            // Bit 7 is the leftmost pixel. The ninth column has no bit in the byte, and x = 8
            // would make the shift count negative, so it is kept out of the shift.
            const bool lit = x < 8 ? (bits >> (7 - x)) & 1 : false;
            const std::uint32_t want =
                kPcPalette[static_cast<std::size_t>(lit ? foreground : background)];
            ASSERT_EQ(image.at(cellLeft(column) + x, cellTop(row) + line), want)
                << "row " << row << " column " << column << " pixel " << x << "," << line;
        }
    }
}

// Googletest builds a new fixture for each test, so changes to the screen or picture do not carry
// over. With the default phase, draw() shows both blinking text and the cursor.
class RasterTest : public ::testing::Test {
  protected:
    GlyphFont font = testFont();
    Screen screen = blankScreen();
    FrameImage image;
    void draw(BlinkPhase phase = {}) { rasterise(screen, font, phase, image); }
};

// An attribute at a cell and the palette entries it must give: the low four bits are the
// foreground, bits 4 to 6 the background. 0x4F gives 15 on 4.
struct PlacedGlyph {
    int row;
    int column;
    std::uint8_t attr;
    int foreground;
    int background;
};

TEST_F(RasterTest, EachCellShowsItsGlyphInItsColoursAtItsPlace) {
    const PlacedGlyph cases[] = {
        {1, 1, 0x1E, 14, 1},    // yellow on blue, top left
        {25, 80, 0x4F, 15, 4},  // white on red, bottom right
        {13, 40, 0x02, 2, 0},   // green on black
        {2, 1, 0xF0, 0, 7},     // blink bit: background is the low three bits
        {24, 79, 0x78, 8, 7},   // dark grey on light grey
    };
    // One picture holds all the cases, two of them in opposite corners, so a slip in the cell
    // arithmetic shows up at the far end of the screen too.
    for (const PlacedGlyph& c : cases) screen.at(c.row, c.column) = {'A', c.attr};
    draw();
    EXPECT_EQ(image.width, 752);
    EXPECT_EQ(image.height, 432);
    for (const PlacedGlyph& c : cases) {
        expectCell(image, font, c.row, c.column, 'A', c.foreground, c.background);
    }
    expectCell(image, font, 1, 2, ' ', 7, 0);  // the neighbours stay blank
    expectCell(image, font, 25, 79, ' ', 7, 0);
}

TEST_F(RasterTest, OnlyLineDrawingGlyphsRepeatTheirLastColumnInTheNinth) {
    screen.at(5, 5) = {0xC4, 0x07};
    screen.at(5, 6) = {0xC4, 0x07};
    screen.at(6, 5) = {'B', 0x07};
    draw();
    const std::uint32_t grey = kPcPalette[7], black = kPcPalette[0];
    // x passes both ninth columns, 8 and 17, where the line would break if the last column were
    // not repeated.
    for (int x = 0; x < 2 * kCellWidth; ++x) {  // one unbroken line across two cells
        EXPECT_EQ(image.at(cellLeft(5) + x, cellTop(5) + 7), grey) << x;
    }
    // 'B' also has its last column lit at x = 7, yet x = 8 must stay background: a lit last column
    // alone does not bring about the repeat.
    EXPECT_EQ(image.at(cellLeft(5) + 7, cellTop(6)), grey);
    EXPECT_EQ(image.at(cellLeft(5) + 8, cellTop(6)), black);
}

TEST_F(RasterTest, BlinkingTextVanishesInTheSecondHalfOfItsCycle) {
    screen.at(3, 3) = {'A', 0x9C};  // blinking light red on blue
    screen.at(3, 4) = {'A', 0x1C};  // the same, steady
    draw({true, true});
    expectCell(image, font, 3, 3, 'A', 12, 1);
    draw({false, true});
    // Only the glyph goes, not the background, so the cell must look like a space in the same
    // colours. 0x9C is the blink bit 0x80 plus 0x1C, which is 12 on 1.
    expectCell(image, font, 3, 3, ' ', 12, 1);
    expectCell(image, font, 3, 4, 'A', 12, 1);
}

TEST_F(RasterTest, TheBorderFillsTheMarginAroundTheText) {
    for (int border = 0; border < 16; ++border) {
        screen.border = static_cast<std::uint8_t>(border);
        draw();
        const std::uint32_t colour = kPcPalette[static_cast<std::size_t>(border)];
        const int right = kImageWidth - 1, bottom = kImageHeight - 1;
        // Two outer corners, then pixels that touch the text area: left at x = 15, right at
        // cellLeft(81) = 736, bottom at cellTop(26) = 416 and top at y = 15.
        const std::pair<int, int> margin[] = {{0, 0},
                                              {right, bottom},
                                              {kMarginX - 1, 200},
                                              {cellLeft(81), 5},
                                              {300, cellTop(26)},
                                              {300, kMarginY - 1}};
        for (auto [x, y] : margin) EXPECT_EQ(image.at(x, y), colour) << x << "," << y;
        EXPECT_EQ(image.at(kMarginX, kMarginY), kPcPalette[0]);  // text area: the cell's background
    }
}

// The drawn place differs from the held one only for the pending wrap. firstLine and lastLine are
// both included in the lit range.
struct CursorCase {
    CursorShape shape;
    int row;
    int column;  // as the console holds it (81: the pending wrap)
    int drawnRow;
    int drawnColumn;
    int firstLine;
    int lastLine;
};

TEST_F(RasterTest, CursorShapesAreScanLinesInTheCellsForegroundColour) {
    const CursorCase cases[] = {
        {CursorShape::Underline, 7, 10, 7, 10, 13, 14},
        {CursorShape::HalfBlock, 7, 10, 7, 10, 8, 15},
        // The pending wrap: where the next character goes, unless it scrolls first.
        {CursorShape::Underline, 7, 81, 8, 1, 13, 14},
        {CursorShape::Underline, 24, 81, 24, 80, 13, 14},
    };
    for (const CursorCase& c : cases) {
        // A fresh screen for each case; 0x1A splits into foreground 10 and background 1, the two
        // palette entries compared below.
        screen = blankScreen(0x1A);  // light green on blue
        screen.cursorShape = c.shape;
        screen.cursorRow = c.row;
        screen.cursorColumn = c.column;
        draw({true, true});
        for (int line = 0; line < kCellHeight; ++line) {
            const bool lit = line >= c.firstLine && line <= c.lastLine;
            // The cursor spans the full cell, so its ninth column must be lit as well, unlike that
            // of an ordinary glyph.
            for (int x = 0; x < kCellWidth; ++x) {
                EXPECT_EQ(image.at(cellLeft(c.drawnColumn) + x, cellTop(c.drawnRow) + line),
                          kPcPalette[lit ? 10 : 1])
                    << "line " << line;
            }
        }
        draw({true, false});
        expectCell(image, font, c.drawnRow, c.drawnColumn, ' ', 10, 1);
    }
    screen.cursorShape = CursorShape::Hidden;
    draw({true, true});
    expectCell(image, font, 7, 80, ' ', 10, 1);
}

// Each step changes the screen or the phase a little; drawing only the
// changes must leave exactly the picture a whole redraw gives, and say
// which cells it touched.
TEST_F(RasterTest, RedrawingOnlyTheChangesGivesTheWholePicture) {
    // Steps build on each other: change works on a copy of the screen the step before left. An
    // empty cells list with whole unset means nothing may be drawn; whole expects the full picture
    // as the drawn rectangle.
    struct Step {
        const char* what;
        std::function<void(Screen&)> change;
        BlinkPhase phase;
        std::vector<std::pair<int, int>> cells;  // the cells expected drawn again
        bool whole = false;
    };
    const Step steps[] = {
        {"a letter",
         [](Screen& s) {
             s.at(2, 5) = {'A', 0x1E};
         },
         {true, true},
         {{2, 5}}},
        {"nothing", [](Screen&) {}, {true, true}, {}},
        {"two far apart",
         [](Screen& s) {
             // Only two cells change, but the rectangle around both is the entire text area: x 16,
             // y 16, width 720, height 400. The blink bit in 0x9C sets up the next step.
             s.at(1, 1) = {'B', 0x07};
             s.at(25, 80) = {'A', 0x9C};
         },
         {true, true},
         {{1, 1}, {25, 80}}},
        {"blinking text hides", [](Screen&) {}, {false, true}, {{25, 80}}},
        {"cursor appears",
         [](Screen& s) {
             // The text phase stays hidden as in the step before, so the cursor's new cell is the
             // only difference.
             s.cursorShape = CursorShape::Underline;
             s.cursorRow = 10;
             s.cursorColumn = 20;
         },
         {false, true},
         {{10, 20}}},
        {"cursor blinks off", [](Screen&) {}, {false, false}, {{10, 20}}},
        {"cursor moves while off", [](Screen& s) { s.cursorColumn = 21; }, {false, false}, {}},
        {"cursor back on, text under it",
         [](Screen& s) {
             // The glyph and the returning cursor fall in the same cell, so it is listed once.
             // Column 20, which the cursor left while it was off, needs no drawing.
             s.at(10, 21) = {'A', 0x2F};
         },
         {false, true},
         {{10, 21}}},
        {"insert mode",
         [](Screen& s) { s.cursorShape = CursorShape::HalfBlock; },
         {false, true},
         {{10, 21}}},
        {"border", [](Screen& s) { s.border = 4; }, {false, true}, {}, true},
    };
    Screen before = screen;
    BlinkPhase phaseBefore{true, true};
    // An empty picture makes the first call draw everything although both screens are equal. The
    // steps need that complete base, because later calls touch only what differs.
    image = {};
    rasteriseChanges(before, phaseBefore, before, phaseBefore, font, image);
    for (const Step& step : steps) {
        Screen now = before;
        step.change(now);
        // image is carried from step to step while the one it is compared with is drawn afresh, so
        // a cell wrongly left alone shows as a difference.
        const PixelRect drawn = rasteriseChanges(before, phaseBefore, now, step.phase, font, image);
        FrameImage whole;
        rasterise(now, font, step.phase, whole);
        EXPECT_EQ(image.pixels, whole.pixels) << step.what;
        PixelRect want = step.whole ? PixelRect{0, 0, kImageWidth, kImageHeight} : PixelRect{};
        for (auto [row, column] : step.cells) {
            const PixelRect cell{cellLeft(column), cellTop(row), kCellWidth, kCellHeight};
            // The first cell replaces the empty rectangle. Merging with its 0, 0 origin would
            // stretch the result to the picture's corner.
            if (want.empty()) {
                want = cell;
            } else {
                // The far edges are taken before x and y move, since they depend on the old
                // origin; width and height then follow from the new one.
                const int right = std::max(want.x + want.width, cell.x + cell.width);
                const int bottom = std::max(want.y + want.height, cell.y + cell.height);
                want.x = std::min(want.x, cell.x);
                want.y = std::min(want.y, cell.y);
                want.width = right - want.x;
                want.height = bottom - want.y;
            }
        }
        EXPECT_EQ(drawn, want) << step.what;
        // Both must match what image now shows, as the next call works out its changes from them.
        before = now;
        phaseBefore = step.phase;
    }
}

TEST(BlinkTimingTest, CursorEveryEightFramesTextEverySixteenAtSeventyHertz) {
    struct Case {
        int ms;
        bool text;
        bool cursor;
    };
    // Frame f begins at f / 70.087 s: frame 8 at 114.1 ms, 16 at 228.3, 24 at 342.4.
    const Case cases[] = {{0, true, true},      {114, true, true},   {115, true, false},
                          {228, true, false},   {229, false, true},  {342, false, true},
                          {343, false, false},  {456, false, false}, {457, true, true},
                          {10000, false, false}};
    // At 10000 ms frame 700 is showing (700.87 rounded down). That is frame 28 of a 32-frame
    // cycle: the second 16 for text and the fourth 8 for the cursor, so both are hidden.
    for (const Case& c : cases) {
        EXPECT_EQ(blinkPhaseAt(milliseconds(c.ms)), (BlinkPhase{c.text, c.cursor})) << c.ms;
    }
}

TEST(BlinkTimingTest, TheNextChangeIsExactlyWhenThePhaseChanges) {
    for (int ms : {0, 1, 114, 115, 300, 456, 9999}) {
        const milliseconds now(ms);
        const milliseconds wait = untilBlinkChange(now);
        // From 0 the wait is 115: at 114 ms the phase is still the same, at 115 the cursor is off.
        // Starting right on a change, as at 115, must give the wait for the following one, not 0.
        ASSERT_GT(wait.count(), 0) << ms;
        EXPECT_EQ(blinkPhaseAt(now + wait - milliseconds(1)), blinkPhaseAt(now)) << ms;
        EXPECT_NE(blinkPhaseAt(now + wait), blinkPhaseAt(now)) << ms;
    }
}

TEST(BlinkTimingTest, TheShownPhaseStartsTheCycleUnderWay) {
    // Cycles of 32 frames: 0, 456.6 ms, 913.1 ms ...
    const std::pair<int, int> cases[] = {{0, 0},     {1, 0},     {456, 0},     {457, 457},
                                         {912, 457}, {914, 914}, {10000, 9589}};
    // Starts are rounded up to a whole millisecond, because at 456 the old cycle still runs. For
    // 10000 the cycle begins at frame 672, 9588.1 ms, hence 9589.
    for (const auto& [ms, start] : cases) {
        const milliseconds shown = shownPhaseStart(milliseconds(ms));
        EXPECT_EQ(shown.count(), start) << ms;
        EXPECT_EQ(blinkPhaseAt(shown), (BlinkPhase{true, true})) << ms;
    }
}

TEST(BlinkTimingTest, OnlyBlinkingCellsAndAVisibleCursorNeedRedraws) {
    Screen screen = blankScreen();
    EXPECT_FALSE(screenBlinks(screen));
    // The blink bit counts even on a space, and the last cell is used so that the search has to
    // reach the end of the screen.
    screen.at(25, 80).attr = 0x87;
    EXPECT_TRUE(screenBlinks(screen));
    // The blinking cell is cleared again, so only the cursor can account for the next result.
    screen = blankScreen();
    screen.cursorShape = CursorShape::HalfBlock;
    EXPECT_TRUE(screenBlinks(screen));
}

TEST(PlacementTest, TheLargestWholeScaleThatFitsCentred) {
    struct Case {
        int width, height;
        Placement expected;
    };
    // A window of 1503 x 863 is one pixel short of scale 2 both ways. Odd leftovers round down,
    // (1503 - 752) / 2 = 375, and a window smaller than the picture gets offset 0 instead of a
    // negative one.
    const Case cases[] = {
        {752, 432, {1, 0, 0, 752, 432}},
        {1503, 863, {1, 375, 215, 752, 432}},
        {1504, 864, {2, 0, 0, 1504, 864}},
        {1600, 900, {2, 48, 18, 1504, 864}},
        {3000, 900, {2, 748, 18, 1504, 864}},  // the narrower side decides
        {2256, 5000, {3, 0, 1852, 2256, 1296}},
        {600, 300, {1, 0, 0, 752, 432}},  // too small: the top-left part shows
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeImage(c.width, c.height), c.expected) << c.width << "x" << c.height;
    }
}

TEST_F(RasterTest, AScaledPictureReadsBackAsTheOriginal) {
    screen.at(1, 1) = {'A', 0x4E};
    screen.at(25, 80) = {0xC4, 0x3F};
    screen.border = 5;
    draw();
    // The scaled picture is 2256 x 1296, which leaves offsets of 72 and 52. The filler around it
    // would turn up in the result if the offsets were ignored.
    const Placement at = placeImage(2400, 1400);  // scale 3 with margins
    FrameImage shown{2400, 1400, std::vector<std::uint32_t>(2400u * 1400u, 0xFF123456)};
    for (int y = 0; y < at.height; ++y) {
        for (int x = 0; x < at.width; ++x) {
            // Whole-number division makes a 3 x 3 block of each picture pixel: x = 0, 1 and 2 all
            // read column 0.
            shown.pixels[static_cast<std::size_t>(at.y + y) * 2400 +
                         static_cast<std::size_t>(at.x + x)] = image.at(x / at.scale, y / at.scale);
        }
    }
    const FrameImage back = unscale(shown, at);
    EXPECT_EQ(back.pixels, image.pixels);
}

}  // namespace
}  // namespace lumavorn
