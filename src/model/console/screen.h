#pragma once
// What the console shows: 25 x 80 cells of (character byte, attribute byte),
// the cursor and its shape. The console hands a snapshot to a ScreenSink at
// the end of every operation; the sink decides how to show it.
#include <algorithm>
#include <array>
#include <cstdint>

namespace lumavorn {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kWindowRows = 24;  // rows 1..24 scroll, row 25 never does

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

enum class CursorShape : std::uint8_t { Hidden, Underline, HalfBlock };

struct Screen {
    std::array<Cell, kRows * kColumns> cells{};
    int cursorRow = 1;     // 1..25
    int cursorColumn = 1;  // 1..81 (81: the pending wrap)
    CursorShape cursorShape = CursorShape::Hidden;
    std::uint8_t border = 0;
    // Text-window scrolls (rows 1..24 up by one) since the previous present,
    // as a hint for renderers that can scroll the terminal instead of redrawing.
    // Reset to 0 by a clear.
    int scrolls = 0;
    // Rows whose text runs on into the row below without a line end: a
    // report written as plain output that went past column 80. A transcript
    // joins them, since on a stream the report is one line.
    std::array<bool, kRows> runsOn{};

    Cell& at(int row, int column) { return cells[(row - 1) * kColumns + (column - 1)]; }
    const Cell& at(int row, int column) const { return cells[(row - 1) * kColumns + (column - 1)]; }
};

struct CellPlace {
    int row = 1;
    int column = 1;
    bool operator==(const CellPlace&) const = default;
};

// Where the cursor is drawn: where the next character will appear. At the
// pending wrap that is column 1 of the row below, as long as reaching it
// does not scroll the window; on rows 24 and 25 the next character scrolls
// first, so until it comes the cursor stays on column 80.
inline CellPlace shownCursorPlace(const Screen& screen) {
    const int row = std::clamp(screen.cursorRow, 1, kRows);
    if (screen.cursorColumn <= kColumns) return {row, std::max(screen.cursorColumn, 1)};
    if (row < kWindowRows) return {row + 1, 1};
    return {row, kColumns};
}

class ScreenSink {
  public:
    virtual ~ScreenSink() = default;
    // The console's state after an operation; called once per operation.
    virtual void present(const Screen& screen) = 0;
    // The whole screen is about to be cleared (a transcript keeps it).
    virtual void beforeClear(const Screen& screen) { (void)screen; }
    // A short beep.
    virtual void bell() {}
};

}  // namespace lumavorn
