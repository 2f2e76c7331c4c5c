#pragma once
// The PC colour text screen: 25 x 80 cells, the cursor with its pending wrap,
// the current colours, and (through the Keyboard) the keyboard side: line
// entry, the key poll and the trapped keys.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/program_end.h"
#include "console/screen.h"

namespace lumavorn {

class TextConsole {
  public:
    TextConsole(ScreenSink& sink, Keyboard& keyboard);

    // ---- screen operations used by the game ----
    // Each one first runs the trap actions that are due (a step boundary) and
    // hands the resulting screen to the sink before it returns.
    void selectTextMode();
    void hideSoftKeys();
    void clear();
    void locate(std::optional<int> row, std::optional<int> column);
    void setColours(std::optional<int> foreground, std::optional<int> background,
                    std::optional<int> border);
    void write(std::string_view text);
    void writeLine(std::string_view text);
    void writeNumber(float value);
    void writeNumberLine(float value);

    // ---- keyboard operations used by the game ----
    std::string inputLine(std::string_view prompt, bool questionMark);
    std::string rawLine(std::string_view prompt);
    // The next key as the PC's key poll gives it: "" when none is waiting, one
    // character, or byte 0 followed by the extended code for a key without one.
    std::string pollKey();
    // Sleeps until the keyboard has news (a key, a trapped key, the break) or
    // a short while has passed. One pass of a key-wait loop.
    void waitForKeyboard();

    // ---- program end ----
    // Writes the fatal-error report and, on an interactive console, waits for a
    // key; runs the end hooks (files closed, music stopped) on the way.
    void fatalReport(const FatalError& error);
    void breakReport();
    // Things to do on every end of the program (close the bank, stop music).
    void onProgramEnd(std::function<void()> hook);
    void runProgramEndHooks();
    // Standard input and output are both the terminal: the reports ask for a key.
    void setInteractive(bool interactive) { interactive_ = interactive; }
    // Called before a beep; returns when the music has stopped playing.
    void setBellGate(std::function<void()> waitForSilence) {
        bellGate_ = std::move(waitForSilence);
    }

    // ---- primitives for the line editor and the reports (no step boundary) ----
    void storeGlyph(std::uint8_t byte);  // a byte shown as its glyph, with the wrap
    void writeByte(std::uint8_t byte);   // a byte by the writing rules (control codes act)
    void lineEnd();
    void moveCursor(int row, int column);  // unchecked; column may be 81
    void setCursorShape(CursorShape shape);
    void beep();
    void writePlain(std::string_view bytes);  // teletype output of the reports
    void present();

    const Screen& screen() const { return screen_; }
    int cursorRow() const { return screen_.cursorRow; }
    int cursorColumn() const { return screen_.cursorColumn; }
    std::uint8_t attribute() const { return attribute_; }
    Keyboard& keyboard() { return keyboard_; }

  private:
    void stepBoundary() { keyboard_.runPendingTraps(); }
    void writeItem(std::string_view item, bool endLine);
    void writeBytes(std::string_view bytes);
    void writePrompt(std::string_view prompt, bool questionMark);
    void scrollWindow();
    void clearScreen();
    // The cursor-moving control codes.
    void tabulate();
    void cursorHome();
    void cursorRight();
    void cursorLeft();
    void cursorUp();
    void cursorDown();
    // Teletype output of the reports.
    void plainByte(std::uint8_t byte);
    void plainNewRow();
    void plainLineFeed();
    void endReport();
    void waitForAnyKey();

    ScreenSink& sink_;
    Keyboard& keyboard_;
    Screen screen_{};
    int foreground_ = 7;
    int background_ = 0;
    int border_ = 0;
    std::uint8_t attribute_ = 0x07;
    bool legendShown_ = false;
    bool interactive_ = false;
    std::function<void()> bellGate_;
    std::vector<std::function<void()>> endHooks_;
};

}  // namespace lumavorn
