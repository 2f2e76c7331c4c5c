#pragma once
// Fakes and helpers for the console's tests: a screen sink that keeps what it
// was shown, named key presses, and a console wired to them.
#include <string>
#include <string_view>
#include <vector>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text_console.h"

namespace lumavorn::testing {

// The cursor as one present showed it.
struct ShownCursor {
    CursorShape shape;
    int row;
    int column;
    bool operator==(const ShownCursor&) const = default;
};

class MemorySink : public ScreenSink {
  public:
    void present(const Screen& screen) override {
        last = screen;
        ++presents;
        cursors.push_back({screen.cursorShape, screen.cursorRow, screen.cursorColumn});
    }
    void beforeClear(const Screen& screen) override { cleared.push_back(screen); }
    void bell() override { ++bells; }

    Screen last{};
    int presents = 0;
    int bells = 0;
    std::vector<Screen> cleared;
    std::vector<ShownCursor> cursors;
};

// The 80 characters of a row.
inline std::string rowText(const Screen& screen, int row) {
    std::string text;
    for (int column = 1; column <= kColumns; ++column) {
        text += static_cast<char>(screen.at(row, column).ch);
    }
    return text;
}

// A row without its trailing blanks.
inline std::string rowTrimmed(const Screen& screen, int row) {
    std::string text = rowText(screen, row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Fills every row with a marker so moves and scrolls show: row r holds "r<r>".
inline void markRows(TextConsole& console) {
    for (int row = 1; row <= kRows; ++row) {
        console.moveCursor(row, 1);
        for (char c : "r" + std::to_string(row)) console.storeGlyph(static_cast<std::uint8_t>(c));
    }
}

namespace keys {
inline KeyPress typed(char c) {
    return keyForByte(static_cast<std::uint8_t>(c));
}
inline KeyPress extended(std::uint8_t scanCode, std::uint8_t modifiers = 0) {
    return {scanCode, -1, static_cast<std::uint8_t>(modifiers | mods::Extended)};
}
inline KeyPress plain(std::uint8_t scanCode, std::uint8_t modifiers = 0) {
    return {scanCode, -1, modifiers};
}
inline KeyPress function(int n, std::uint8_t modifiers = 0) {
    const auto scanCode =
        static_cast<std::uint8_t>(n <= 10 ? scan::F1 + n - 1 : scan::F11 + n - 11);
    return {scanCode, -1, modifiers};
}
inline KeyPress ctrl(char letter, std::uint8_t extra = 0) {
    const KeyPress key = typed(letter);
    return {key.scanCode, letter - 'a' + 1, static_cast<std::uint8_t>(mods::Ctrl | extra)};
}
inline const KeyPress Enter = typed('\r');
inline const KeyPress Esc = typed('\x1b');
inline const KeyPress Backspace = typed('\b');
inline const KeyPress Tab = typed('\t');
inline const KeyPress Left = extended(scan::Left);
inline const KeyPress Right = extended(scan::Right);
inline const KeyPress Up = extended(scan::Up);
inline const KeyPress Home = extended(scan::Home);
inline const KeyPress End = extended(scan::End);
inline const KeyPress Del = extended(scan::Delete);
inline const KeyPress Ins = extended(scan::Insert);
inline const KeyPress CtrlLeft = extended(scan::Left, mods::Ctrl);
inline const KeyPress CtrlRight = extended(scan::Right, mods::Ctrl);
inline const KeyPress CtrlEnd = extended(scan::End, mods::Ctrl);
inline const KeyPress CtrlHome = extended(scan::Home, mods::Ctrl);
inline const KeyPress ShiftTab = plain(scan::Tab, mods::Shift);
inline const KeyPress CtrlBreak = plain(scan::ScrollLockBreak, mods::Ctrl);
}  // namespace keys

// A console on a memory screen with a keyboard the test types into.
struct ConsoleRig {
    MemorySink sink;
    Keyboard keyboard;
    TextConsole console{sink, keyboard};

    void type(std::string_view text) {
        for (char c : text) keyboard.keyPressed(keys::typed(c));
    }
    void press(const std::vector<KeyPress>& presses) {
        for (const KeyPress& key : presses) keyboard.keyPressed(key);
    }
    const Screen& screen() const { return console.screen(); }
};

}  // namespace lumavorn::testing
