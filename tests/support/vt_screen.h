#pragma once
// A terminal emulator (libvterm) that end-to-end tests read the game's
// screen from, as a real terminal would show it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/utf8.h"

struct VTerm;
struct VTermScreen;

namespace lumavorn::testing {

struct VtColour {
    bool isDefault = false;  // the terminal's default foreground or background
    bool indexed = false;    // an indexed colour (0..255), else RGB
    int index = -1;
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const VtColour&) const = default;
};

struct VtCell {
    char32_t ch = U' ';  // first code point; an empty or erased cell reads as a blank
    VtColour fg;
    VtColour bg;
    bool blink = false;
};

class VtScreen {
  public:
    VtScreen(int rows, int columns);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void feed(std::string_view bytes);
    void resize(int rows, int columns);
    // Bytes the terminal sends back (answers to queries) go here.
    void onReply(std::function<void(std::string_view)> reply) { reply_ = std::move(reply); }
    // Behave like a terminal that knows the kitty keyboard protocol: answer
    // CSI ? u with the current flags and keep the stack that CSI > n u pushes
    // and CSI < n u pops. Off by default, like tmux, which answers nothing.
    void answerKittyQueries(bool on) { kittyAnswers_ = on; }
    // The kitty flags now in force (0 when nothing is pushed).
    int kittyFlags() const { return kittyStack_.empty() ? 0 : kittyStack_.back(); }

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Rows and columns count from 1.
    VtCell cell(int row, int column) const;
    std::u32string rowText(int row) const;
    std::string rowUtf8(int row) const;          // trailing blanks removed
    std::string text() const;                    // all rows, '\n' after each
    bool contains(std::string_view utf8) const;  // also across wrapped rows

    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
    bool cursorBlinking() const { return cursorBlink_; }
    bool altScreen() const { return altScreen_; }
    const std::string& title() const { return title_; }
    int bells() const { return bells_; }

  private:
    struct Callbacks;
    void feedTerminal(std::string_view bytes);
    static std::size_t kittySequenceEnd(std::string_view data, std::size_t escape);
    void kittySequence(std::string_view body);

    VTerm* vt_;
    VTermScreen* screen_;
    int rows_;
    int columns_;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool cursorVisible_ = true;
    bool cursorBlink_ = true;
    int cursorShape_ = 1;
    bool altScreen_ = false;
    std::string title_;
    int bells_ = 0;
    bool kittyAnswers_ = false;
    std::vector<int> kittyStack_;
    std::string kittyTail_;  // the start of a kitty sequence cut off by a read
    std::function<void(std::string_view)> reply_;
};

}  // namespace lumavorn::testing
