/*
 * Draws a text screen as pixels, whole or only where it differs from the screen drawn before. Time
 * becomes a frame number, the frame number a blink phase, and the phase decides whether blinking
 * text and the cursor are visible. Drawing a cell overwrites all its pixels, so the cursor must
 * come after the cells in both ways of drawing. The last two functions place the picture in an
 * output area at a whole-number scale and read it back from there.
 */
#include "vga/raster.h"

#include <algorithm>

#include "vga/palette.h"

namespace lumavorn {
namespace {

constexpr std::int64_t kFrameRateMilliHz = 70087;  // 720 x 400 text mode
// Frames per half period: 8 on and 8 off for the cursor, 16 and 16 for text. As 16 is a multiple
// of 8, every change of the text falls on a change of the cursor, which untilBlinkChange relies
// on.
constexpr std::int64_t kCursorFrames = 8;
constexpr std::int64_t kTextFrames = 16;
constexpr std::uint8_t kBlinkBit = 0x80;
// Character codes C0h..DFh draw their 8th column again in the 9th, so that
// horizontal lines of the box-drawing glyphs join up.
constexpr std::uint8_t kLineGraphicsFirst = 0xC0, kLineGraphicsLast = 0xDF;

// Milliseconds times millihertz are millionths of a frame: 100 ms gives 7,008,700, so frame 7.
std::int64_t frameAt(std::chrono::milliseconds time) {
    return time.count() * kFrameRateMilliHz / 1'000'000;
}

// The first millisecond at which frame has begun.
std::chrono::milliseconds startOfFrame(std::int64_t frame) {
    // Rounded up so that frameAt of the result is frame again. Frame 8 begins at 114.1 ms: 115
    // gives frame 8, while 114 would still give 7.
    return std::chrono::milliseconds((frame * 1'000'000 + kFrameRateMilliHz - 1) /
                                     kFrameRateMilliHz);
}

// The 9 pixels of one glyph row: bit 8 the leftmost.
unsigned ninePixels(std::uint8_t ch, std::uint8_t row) {
    const bool repeatLast = ch >= kLineGraphicsFirst && ch <= kLineGraphicsLast;
    // Row 01h becomes 003h for character C4h, joining it to the next cell, but 002h for 'A', whose
    // ninth column stays background.
    return (static_cast<unsigned>(row) << 1) | (repeatLast ? (row & 1u) : 0u);
}

// Does no clipping: the rectangle must lie inside the image.
void fill(FrameImage& image, int x, int y, int width, int height, std::uint32_t colour) {
    for (int line = y; line < y + height; ++line) {
        auto first = image.pixels.begin() + static_cast<std::ptrdiff_t>(line) * image.width + x;
        std::fill(first, first + width, colour);
    }
}

void drawCell(FrameImage& image, const GlyphFont& font, const Cell& cell, int row, int column,
              BlinkPhase phase) {
    // Only three bits, since bit 7 is the blink flag: 1Eh and 9Eh are both yellow on blue, and the
    // second one blinks.
    const std::uint32_t background = kPcPalette[(cell.attr >> 4) & 0x07];
    const bool hidden = (cell.attr & kBlinkBit) && !phase.textShown;
    // Hidden text is painted in the background colour, so the cell is still fully overwritten.
    const std::uint32_t foreground = hidden ? background : kPcPalette[cell.attr & 0x0F];
    const GlyphRows& glyph = font.glyphs[cell.ch];
    const int left = cellLeft(column);
    for (int line = 0; line < kCellHeight; ++line) {
        const unsigned bits = ninePixels(cell.ch, glyph[static_cast<std::size_t>(line)]);
        std::uint32_t* out = &image.pixels[static_cast<std::size_t>(cellTop(row) + line) *
                                               static_cast<std::size_t>(image.width) +
                                           static_cast<std::size_t>(left)];
        for (int x = 0; x < kCellWidth; ++x) {
            out[x] = (bits >> (kCellWidth - 1 - x)) & 1u ? foreground : background;
        }
    }
}

// The hardware cursor: scan lines in the foreground colour of the cell under it.
void drawCursor(FrameImage& image, const Screen& screen) {
    if (screen.cursorShape == CursorShape::Hidden) return;
    const auto [row, column] = shownCursorPlace(screen);
    // Taken from the attribute even while the cell's text is hidden, so the cursor remains visible
    // on a blinking letter. Here last is inclusive, hence the + 1 in the height.
    const std::uint32_t colour = kPcPalette[screen.at(row, column).attr & 0x0F];
    const bool underline = screen.cursorShape == CursorShape::Underline;
    const int first = underline ? kUnderlineFirst : kHalfBlockFirst;
    const int last = underline ? kUnderlineLast : kHalfBlockLast;
    fill(image, cellLeft(column), cellTop(row) + first, kCellWidth, last - first + 1, colour);
}

// What decides a cell's pixels: its glyph and colours, whether its blinking
// text is hidden, and the cursor's shape when the cursor shows on it.
struct CellLook {
    Cell cell;
    bool hidden = false;
    CursorShape cursor = CursorShape::Hidden;
    bool operator==(const CellLook&) const = default;
};

// hidden can be true only for a cell with the blink bit, so a steady cell without the cursor looks
// the same in every phase.
CellLook lookOf(const Screen& screen, BlinkPhase phase, int row, int column) {
    CellLook look{screen.at(row, column)};
    look.hidden = (look.cell.attr & kBlinkBit) && !phase.textShown;
    if (phase.cursorShown && screen.cursorShape != CursorShape::Hidden &&
        shownCursorPlace(screen) == CellPlace{row, column}) {
        look.cursor = screen.cursorShape;
    }
    return look;
}

PixelRect cellRect(int row, int column) {
    return {cellLeft(column), cellTop(row), kCellWidth, kCellHeight};
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    // An empty rectangle must not pull the result towards its own 0, 0. Otherwise {9, 16, 9, 16}
    // and {27, 16, 9, 16} give {9, 16, 27, 16}, including the gap between them.
    if (a.empty()) return b;
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, right - x, bottom - y};
}

}  // namespace

// Even half periods show, odd ones hide. Frame 20 hides text (20 / 16 = 1) and shows the cursor
// (20 / 8 = 2).
BlinkPhase blinkPhaseAt(std::chrono::milliseconds sinceStart) {
    const std::int64_t frame = frameAt(sinceStart);
    return {(frame / kTextFrames) % 2 == 0, (frame / kCursorFrames) % 2 == 0};
}

// The + 1 makes it the next boundary even when the time is already on one, so the wait is never
// zero: at 115 ms, frame 8, the target is frame 16 at 229 ms.
std::chrono::milliseconds untilBlinkChange(std::chrono::milliseconds sinceStart) {
    const std::int64_t next = (frameAt(sinceStart) / kCursorFrames + 1) * kCursorFrames;
    return startOfFrame(next) - sinceStart;
}

// Goes back to the start of the 32-frame cycle, where text and cursor are both shown: 1000 ms is
// frame 70, which gives frame 64 and 914 ms.
std::chrono::milliseconds shownPhaseStart(std::chrono::milliseconds sinceStart) {
    constexpr std::int64_t kCycle = 2 * kTextFrames;
    return startOfFrame(frameAt(sinceStart) / kCycle * kCycle);
}

// Goes by the attribute alone, so a blank cell with the blink bit counts although its pixels never
// change.
bool screenBlinks(const Screen& screen) {
    if (screen.cursorShape != CursorShape::Hidden) return true;
    return std::any_of(screen.cells.begin(), screen.cells.end(),
                       [](const Cell& cell) { return (cell.attr & kBlinkBit) != 0; });
}

void rasterise(const Screen& screen, const GlyphFont& font, BlinkPhase phase, FrameImage& image) {
    image.width = kImageWidth;
    image.height = kImageHeight;
    // Sizes the image as well, so an empty one may be passed in. What the cells do not cover keeps
    // the border colour.
    image.pixels.assign(static_cast<std::size_t>(kImageWidth) * kImageHeight,
                        kPcPalette[screen.border & 0x0F]);
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            drawCell(image, font, screen.at(row, column), row, column, phase);
        }
    }
    if (phase.cursorShown) drawCursor(image, screen);
}

// The image must hold before as drawn at phaseBefore with the same font; otherwise cells that
// compare equal would keep stale pixels. A new border colour lies outside the cells, so it forces
// a full drawing.
PixelRect rasteriseChanges(const Screen& before, BlinkPhase phaseBefore, const Screen& now,
                           BlinkPhase phase, const GlyphFont& font, FrameImage& image) {
    if (image.pixels.empty() || before.border != now.border) {
        rasterise(now, font, phase, image);
        return {0, 0, kImageWidth, kImageHeight};
    }
    PixelRect drawn;
    bool cursorCellDrawn = false;
    const auto redraw = [&](int row, int column) {
        const CellLook look = lookOf(now, phase, row, column);
        if (look == lookOf(before, phaseBefore, row, column)) return;
        drawCell(image, font, look.cell, row, column, phase);
        drawn = unite(drawn, cellRect(row, column));
        // look.cursor is set only in a phase that shows the cursor. When it blinks off, its cell
        // is redrawn, the flag stays false and the cursor is gone.
        cursorCellDrawn = cursorCellDrawn || look.cursor != CursorShape::Hidden;
    };
    // Most calls come with the same cells and only the blink phase moved on:
    // just the blinking cells and the cursor's are looked at closely then.
    const bool textBlinked = phase.textShown != phaseBefore.textShown;
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const Cell& cell = now.at(row, column);
            if (cell != before.at(row, column) || (textBlinked && (cell.attr & kBlinkBit))) {
                redraw(row, column);
            }
        }
    }
    // A cursor that only moves changes no cell, so the loop above misses it: the old place must
    // lose it and the new one gain it. Redrawing a cell the loop already drew does no harm, as the
    // cursor is put back last.
    for (const auto* screen : {&before, &now}) {
        if (screen->cursorShape == CursorShape::Hidden) continue;
        const auto [row, column] = shownCursorPlace(*screen);
        redraw(row, column);
    }
    // The cursor goes back over its cell whenever that cell was drawn again.
    if (cursorCellDrawn) drawCursor(image, now);
    return drawn;
}

Placement placeImage(int outputWidth, int outputHeight) {
    Placement placement;
    // The tighter side decides. An output 2.5 pictures wide and 3 high gets scale 2, with margins
    // of a quarter picture left and right and half a picture above and below.
    placement.scale = std::max(1, std::min(outputWidth / kImageWidth, outputHeight / kImageHeight));
    placement.width = kImageWidth * placement.scale;
    placement.height = kImageHeight * placement.scale;
    // A window smaller than the picture shows its top-left part.
    placement.x = std::max(0, (outputWidth - placement.width) / 2);
    placement.y = std::max(0, (outputHeight - placement.height) / 2);
    return placement;
}

FrameImage unscale(const FrameImage& shown, const Placement& placement) {
    FrameImage image{kImageWidth, kImageHeight, {}};
    image.pixels.resize(static_cast<std::size_t>(kImageWidth) * kImageHeight);
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            // Takes the top-left pixel of each scaled block: at scale 2 and offset 10, picture
            // column 5 is read from column 20. Points beyond the shown image become 0, which no
            // palette colour equals, since those all have FFh as alpha.
            const int sx = placement.x + x * placement.scale;
            const int sy = placement.y + y * placement.scale;
            const bool inside = sx < shown.width && sy < shown.height;
            image.pixels[static_cast<std::size_t>(y) * kImageWidth + x] =
                inside ? shown.at(sx, sy) : 0;
        }
    }
    return image;
}

}  // namespace lumavorn
