// The kept picture: drawn whole the first time, then only where the screen or
// the blink phase changed, and the time of its next change by itself.
#include "vga/picture_keeper.h"

#include <gtest/gtest.h>

namespace lumavorn {
namespace {

using std::chrono::milliseconds;

// Only 'A' has any pixels set, so it is the one character that shows its foreground colour.
GlyphFont testFont() {
    GlyphFont font;
    for (int line = 0; line < kGlyphHeight; ++line) font.glyphs['A'][line] = 0x3C;
    return font;
}

// Attribute 1Eh has bit 7 clear, so the letter is steady and a test has to add whatever should
// blink.
Screen withText() {
    Screen screen;
    for (Cell& cell : screen.cells) cell = {' ', 0x07};
    screen.at(3, 4) = {'A', 0x1E};
    return screen;
}

PixelRect cellRect(int row, int column) {
    return {cellLeft(column), cellTop(row), kCellWidth, kCellHeight};
}

class PictureKeeperTest : public ::testing::Test {
  protected:
    // The picture must always be the whole screen drawn at the time's phase.
    void expectWhole(const Screen& screen, milliseconds at, const char* when) {
        FrameImage whole;
        rasterise(screen, font, blinkPhaseAt(at), whole);
        EXPECT_EQ(keeper.image().pixels, whole.pixels) << when;
    }

    // The keeper holds a reference to this font, so it must be declared first: members are built
    // in order and destroyed in reverse.
    GlyphFont font = testFont();
    PictureKeeper keeper{font};
};

TEST_F(PictureKeeperTest, DrawsEverythingFirstThenOnlyWhatLooksDifferent) {
    Screen screen = withText();
    EXPECT_EQ(keeper.show(screen, milliseconds(0)), (PixelRect{0, 0, kImageWidth, kImageHeight}));
    expectWhole(screen, milliseconds(0), "first");
    EXPECT_TRUE(keeper.show(screen, milliseconds(1)).empty()) << "the same screen";
    // 2000 ms is frame 140: text shown (140 / 16 = 8, even), cursor off (140 / 8 = 17, odd). The
    // phase has moved since the first call, yet no cell looks different.
    EXPECT_TRUE(keeper.show(milliseconds(2000)).empty()) << "nothing blinks";

    // Bit 7 of 87h makes it blink; text is shown at this time, so the letter is drawn visibly.
    screen.at(5, 6) = {'A', 0x87};  // blinking
    EXPECT_EQ(keeper.show(screen, milliseconds(2000)), cellRect(5, 6));
    expectWhole(screen, milliseconds(2000), "a blinking letter");
    EXPECT_EQ(keeper.screen().at(5, 6), screen.at(5, 6));
}

TEST_F(PictureKeeperTest, TheBlinkMovesOnByItselfOnlyWhenSomethingBlinks) {
    Screen screen = withText();
    keeper.show(screen, milliseconds(0));
    EXPECT_FALSE(keeper.untilChange(milliseconds(0)).has_value()) << "nothing blinks";

    screen.cursorShape = CursorShape::Underline;
    screen.cursorRow = 3;
    screen.cursorColumn = 4;
    keeper.show(screen, milliseconds(0));
    // 50 ms lies in frame 3. The cursor goes off with frame 8, which begins at 115 ms, so the wait
    // is 65 ms.
    const auto wait = keeper.untilChange(milliseconds(50));
    ASSERT_TRUE(wait.has_value());
    EXPECT_EQ(*wait, untilBlinkChange(milliseconds(50)));
    // One millisecond either side of the change checks that the wait is exact, neither early nor
    // late.
    const milliseconds next = milliseconds(50) + *wait;
    EXPECT_TRUE(keeper.show(next - milliseconds(1)).empty()) << "still the same phase";
    EXPECT_EQ(keeper.show(next), cellRect(3, 4)) << "the cursor blinks off";
    expectWhole(screen, next, "the cursor off");
}

}  // namespace
}  // namespace lumavorn
