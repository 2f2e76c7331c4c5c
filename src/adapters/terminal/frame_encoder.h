#pragma once
// Turns console screens into the fewest terminal bytes that show them. It
// keeps its own picture of what the terminal shows (cells, colours, cursor)
// and does no I/O: ScreenRenderer writes what it returns.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/screen.h"

namespace lumavorn {

struct RendererOptions {
    bool truecolor = false;    // exact PC palette as 24-bit colour
    bool syncUpdates = false;  // wrap large updates in DEC mode 2026
    // Erasing fills with the current background (xterm, tmux, kitty, VTE, the
    // Linux console); without it erases and scrolls are not used for colour.
    bool backgroundColourErase = true;

    // Code page 437 glyphs as one-character ASCII stand-ins instead of UTF-8
    // (a locale whose character set is not UTF-8).
    bool asciiGlyphs = false;

    // From TERM and COLORTERM: 24-bit colour where COLORTERM asks for it
    // ("truecolor" or "24bit"), except inside GNU screen (TERM=screen*),
    // which passes COLORTERM on but drops 24-bit colours.
    static RendererOptions forTerminal(std::string_view term, std::string_view colorterm);
};

class FrameEncoder {
  public:
    explicit FrameEncoder(RendererOptions options = {});

    void setTerminalSize(int rows, int columns);
    bool tooSmall() const { return termRows_ < kRows || termColumns_ < kColumns; }

    // First frame: default colours, cursor hidden, terminal cleared.
    std::string start();
    // The bytes that change the terminal from what it shows to the screen.
    std::string frame(const Screen& screen);
    // Clears and draws the whole screen (after a resize or a lost write).
    std::string redraw(const Screen& screen);
    // Program end: default colours, the real cursor shown at column 1 of a
    // fresh row below the last text and the cursor's row.
    std::string finish(const Screen& screen);
    // Program end without a screen to place the cursor by.
    static std::string_view resetSequence();
    // The notice for a terminal smaller than 80 x 25.
    std::string notice() const;
    // The terminal's state is no longer known (a write failed).
    void forget();

    struct Head {                         // the terminal's cursor and pen as far as known
        int row = 0;                      // 0: unknown
        int column = 0;                   // 0: unknown; 81: just wrote column 80
        std::optional<std::uint8_t> pen;  // attribute of the current SGR
    };
    // Whether the terminal shows its cursor, as far as known.
    enum class CursorState : std::uint8_t { Unknown, Hidden, Shown };
    struct View {
        std::array<Cell, kRows * kColumns> cells{};
        std::array<bool, kRows * kColumns> known{};
        Head head;
        CursorState cursor = CursorState::Unknown;
        std::optional<CursorShape> shape;
    };

  private:
    // Wraps a large update (or one using a scroll or clear) for synchronized output.
    std::string wrapped(std::string out, bool heavy) const;
    std::string encodeFrom(View& view, const Screen& screen, std::string prefix) const;
    std::string variantScroll(View& view, const Screen& screen, bool wholeScreen) const;
    static void scrollPicture(View& view, int last, int n, std::uint8_t attr, bool known);
    std::string variantClear(View& view, const Screen& screen) const;
    void drawRows(View& view, const Screen& screen, std::string& out) const;
    void drawRow(View& view, const Screen& screen, int row, std::string& out) const;
    void drawRowPlain(View& view, const Screen& screen, int row, std::string& out) const;
    bool shiftRow(View& view, const Screen& screen, int row, int shift, std::string& out) const;
    int eraseRun(View& view, const Screen& screen, int row, int column, std::string& out) const;
    void placeCursor(View& view, const Screen& screen, std::string& out) const;
    void moveTo(View& view, int row, int column, std::string& out) const;
    std::string horizontal(const View& view, int row, int from, int to) const;
    void setPen(View& view, std::uint8_t attr, std::string& out) const;
    std::string_view glyphText(std::uint8_t ch) const {
        return options_.asciiGlyphs ? cp437::ascii(ch) : cp437::utf8(ch);
    }
    bool blanksFill() const { return options_.backgroundColourErase && termColumns_ == kColumns; }

    RendererOptions options_;
    int termRows_ = kRows;
    int termColumns_ = kColumns;
    View view_;
};

}  // namespace lumavorn
