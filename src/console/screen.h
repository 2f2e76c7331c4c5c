#pragma once
// What the console shows: 25 x 80 cells of (character byte, attribute byte),
// the cursor and its shape. The console hands a snapshot to a ScreenSink at
// the end of every operation; the sink decides how to show it.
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

    Cell& at(int row, int column) { return cells[(row - 1) * kColumns + (column - 1)]; }
    const Cell& at(int row, int column) const {
        return cells[(row - 1) * kColumns + (column - 1)];
    }
};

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
