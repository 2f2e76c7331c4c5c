#pragma once
// The console's screen as the VGA shows it in its 720 x 400 text mode: 9 x 16
// pixel cells, the 16-colour palette, blinking text and cursor at the
// adapter's rates, and the border colour as a margin around the text. Pure:
// the window only copies the picture out and scales it.
#include <chrono>
#include <cstdint>
#include <vector>

#include "console/screen.h"
#include "vga/glyph_font.h"

namespace lumavorn {

inline constexpr int kCellWidth = 9;  // the VGA's 9-dot character clock
inline constexpr int kCellHeight = kGlyphHeight;
inline constexpr int kMarginX = 16;  // the border shown around the text area
inline constexpr int kMarginY = 16;
inline constexpr int kImageWidth = 2 * kMarginX + kColumns * kCellWidth;  // 752
inline constexpr int kImageHeight = 2 * kMarginY + kRows * kCellHeight;   // 432

// Pixels as 0xAARRGGBB, row by row.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Top-left pixel of a cell (1-based row and column) in the unscaled picture.
inline constexpr int cellLeft(int column) {
    return kMarginX + (column - 1) * kCellWidth;
}
inline constexpr int cellTop(int row) {
    return kMarginY + (row - 1) * kCellHeight;
}

// Which half of their blink cycles text and cursor are in.
struct BlinkPhase {
    bool textShown = true;
    bool cursorShown = true;
    bool operator==(const BlinkPhase&) const = default;
};

// The phase a given time after start-up: at 70 frames a second the cursor
// changes every 8 frames and blinking text every 16.
BlinkPhase blinkPhaseAt(std::chrono::milliseconds sinceStart);
// How long from then until either of them next changes.
std::chrono::milliseconds untilBlinkChange(std::chrono::milliseconds sinceStart);
// The start of the blink cycle under way then: the last time at or before it
// at which blinking text and the cursor are both shown (where a picture
// that stops blinking rests).
std::chrono::milliseconds shownPhaseStart(std::chrono::milliseconds sinceStart);
// Whether anything on the screen changes with the phase.
bool screenBlinks(const Screen& screen);

// Cursor scan lines within the cell, first..last (0 is the top line).
inline constexpr int kUnderlineFirst = 13, kUnderlineLast = 14;
inline constexpr int kHalfBlockFirst = 8, kHalfBlockLast = 15;

// Draws the whole screen into image (sized kImageWidth x kImageHeight).
void rasterise(const Screen& screen, const GlyphFont& font, BlinkPhase phase, FrameImage& image);

// A rectangle of the picture in pixels; nothing when width or height is 0.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// Brings image, which shows `before` at phaseBefore (or nothing yet, when it
// is empty), up to `now` at `phase`: only the cells that look different are
// drawn again. Returns the smallest rectangle holding every pixel drawn.
PixelRect rasteriseChanges(const Screen& before, BlinkPhase phaseBefore, const Screen& now,
                           BlinkPhase phase, const GlyphFont& font, FrameImage& image);

// Where the picture goes in a window of the given size: the largest whole
// scale that fits (at least 1), centred.
struct Placement {
    int scale = 1;
    int x = 0;
    int y = 0;
    int width = kImageWidth;
    int height = kImageHeight;
    bool operator==(const Placement&) const = default;
};
Placement placeImage(int outputWidth, int outputHeight);

// The picture back from a window's pixels at the given placement.
FrameImage unscale(const FrameImage& shown, const Placement& placement);

}  // namespace lumavorn
