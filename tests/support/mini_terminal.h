/*
 * Bytes given to feed() run through a state machine (plain text, after ESC, inside a CSI sequence)
 * whose state outlives the call, so a sequence or a UTF-8 character may be split between two
 * calls. Characters land in a grid of cells with the current colours and blink, and a finished CSI
 * sequence goes to dispatch(), which moves the cursor, edits cells or changes modes. Cursor,
 * margins, colours and the pending wrap are shared by these handlers, so the order of the bytes
 * matters. Processing goes on after an error is noted, so a test has to look at errors() as well
 * as at the grid.
 */
#pragma once
// A small, strict terminal for the renderer's unit tests: it understands the
// sequences a renderer may send (xterm semantics, background-colour erase,
// raw output) and notes everything else as an error, so that a wrong or
// unexpected byte shows up as a failed test, not as a guess.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumavorn::testing {

// One character position. Equality of colours is by number, so a default colour (-1) differs from
// black (0) even where a real terminal would draw both alike.
struct TermCell {
    char32_t ch = U' ';
    int fg = -1;  // -1: the terminal's default colour, else an SGR colour 0..15
    int bg = -1;
    bool blink = false;
};

class MiniTerminal {
  public:
    // A fill other than a blank lets a test tell untouched cells from erased ones, since erasing
    // writes blanks. The scroll region starts as the whole screen.
    MiniTerminal(int rows, int columns, char32_t fill = U' ')
        : rows_(rows), columns_(columns), bottom_(rows), cells_(rows * columns) {
        for (TermCell& cell : cells_) cell.ch = fill;
    }

    void feed(std::string_view bytes) {
        for (char byte : bytes) step(static_cast<unsigned char>(byte));
    }

    // Rows and columns count from 1 and are not checked here. With 80 columns, row 2 column 1 is
    // cell (2 - 1) * 80 + 0 = 80.
    const TermCell& at(int row, int column) const {
        return cells_[(row - 1) * columns_ + (column - 1)];
    }
    int row() const { return row_; }
    int column() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorStyle() const { return cursorStyle_; }
    bool syncOpen() const { return syncOpen_; }
    bool wholeScreenRegion() const { return top_ == 1 && bottom_ == rows_; }
    int bells() const { return bells_; }
    // Counts scroll operations, not lines: one scroll by 3 adds 1.
    int scrolls() const { return scrolls_; }
    // A row's characters (ASCII only; others show as '?'), trailing blanks removed.
    std::string rowText(int row) const {
        std::string text;
        for (int c = 1; c <= columns_; ++c) {
            const char32_t ch = at(row, c).ch;
            text += ch < 0x80 ? static_cast<char>(ch) : '?';
        }
        // In a row of blanks nothing is found, and npos + 1 wraps to 0, which gives an empty
        // string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    const std::vector<std::string>& errors() const { return errors_; }

    // The PC's 24-bit colours in SGR order (red before blue), so that both
    // ways of sending a colour report the same number.
    static constexpr std::array<std::uint32_t, 16> kPalette = {
        0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
        0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
    };

  private:
    enum class Mode { Ground, Escape, Csi };

    // An open escape or CSI sequence takes the byte first, then an unfinished UTF-8 character. An
    // ESC that arrives in the middle of a character is therefore a bad continuation and does not
    // start a sequence. DEL (0x7F) is not printed but goes to control(), which notes it as an
    // error.
    void step(unsigned char byte) {
        if (mode_ == Mode::Escape) return escape(byte);
        if (mode_ == Mode::Csi) return csiByte(byte);
        if (pendingUtf8_ > 0) return continueUtf8(byte);
        if (byte >= 0x80) return startUtf8(byte);
        if (byte >= 0x20 && byte < 0x7F) return print(byte);
        control(byte);
    }

    void control(unsigned char byte) {
        switch (byte) {
            case 0x1B:
                mode_ = Mode::Escape;
                return;
            case '\r':
                column_ = 1;
                wrapPending_ = false;
                return;
            case '\n':
                // The column stays, as in raw output: a renderer has to send '\r' too to reach the
                // start of the next line.
                lineFeed();
                return;
            case '\b':
                if (column_ > 1) --column_;
                wrapPending_ = false;
                return;
            case '\a':
                ++bells_;
                return;
            default:
                errors_.push_back("control byte " + std::to_string(byte));
        }
    }

    // The lead byte gives the top bits of the code point and the number of bytes still to come.
    // For E2 95 90 code_ starts as 2 with two pending; the next bytes make it 0x95 and then
    // 0x2550.
    void startUtf8(unsigned char byte) {
        if ((byte & 0xE0) == 0xC0) {
            code_ = byte & 0x1F;
            pendingUtf8_ = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            code_ = byte & 0x0F;
            pendingUtf8_ = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            code_ = byte & 0x07;
            pendingUtf8_ = 3;
        } else
            errors_.push_back("bad UTF-8 lead byte " + std::to_string(byte));
    }

    void continueUtf8(unsigned char byte) {
        // The offending byte is dropped with the unfinished character; it is not looked at again
        // as the start of something new.
        if ((byte & 0xC0) != 0x80) {
            errors_.push_back("bad UTF-8 continuation");
            pendingUtf8_ = 0;
            return;
        }
        code_ = (code_ << 6) | (byte & 0x3F);
        if (--pendingUtf8_ == 0) {
            // U+0080 to U+009F are control codes even when sent as UTF-8. The error is noted and
            // the character still takes a cell.
            if (code_ >= 0x80 && code_ < 0xA0) errors_.push_back("C1 control");
            print(code_);
        }
    }

    // Every code point takes one column. A character in the last column leaves the cursor there
    // and only marks a wrap; the next character carries it out. This is why the bottom right cell
    // can be filled without scrolling the screen.
    void print(char32_t ch) {
        if (wrapPending_) {
            column_ = 1;
            lineFeed();
        }
        TermCell& cell = cells_[(row_ - 1) * columns_ + (column_ - 1)];
        cell = TermCell{ch, fg_, bg_, blink_};
        if (column_ == columns_) {
            wrapPending_ = true;
        } else {
            ++column_;
        }
    }

    void lineFeed() {
        wrapPending_ = false;
        // Only the region's bottom row scrolls. Below the region the cursor moves down until the
        // last row of the screen and then stays there.
        if (row_ == bottom_) {
            scrollUp(1);
        } else if (row_ < rows_) {
            ++row_;
        }
    }

    void escape(unsigned char byte) {
        // Back to ground before the byte is judged, so an unknown escape costs one error and the
        // bytes after it are read as text again.
        mode_ = Mode::Ground;
        if (byte == '[') {
            mode_ = Mode::Csi;
            sequence_.clear();
        } else if (byte == 'M') {
            if (row_ == top_)
                errors_.push_back("reverse index at the top margin");
            else if (row_ > 1)
                --row_;
            wrapPending_ = false;
        } else {
            errors_.push_back(std::string("ESC ") + static_cast<char>(byte));
        }
    }

    void csiByte(unsigned char byte) {
        // A byte from 0x40 to 0x7E ends the sequence. Anything else is collected unchecked, and
        // dispatch() rejects what does not belong.
        if (byte >= 0x40 && byte <= 0x7E) {
            mode_ = Mode::Ground;
            dispatch(sequence_, static_cast<char>(byte));
        } else {
            sequence_ += static_cast<char>(byte);
        }
    }

    // Splits parameters at the semicolons and keeps omitted ones as -1: "12;" gives 12 and -1,
    // ";5" gives -1 and 5, and an empty string gives an empty list. The caller has already made
    // sure that only digits and semicolons are left.
    static std::vector<int> numbers(std::string_view params) {
        std::vector<int> out;
        if (params.empty()) return out;
        int value = -1;  // -1: left out
        for (char ch : params) {
            if (ch == ';') {
                out.push_back(value);
                value = -1;
            } else {
                value = (value < 0 ? 0 : value * 10) + (ch - '0');
            }
        }
        out.push_back(value);
        return out;
    }

    // A parameter that is missing, omitted or 0 takes the fallback, so CSI C and CSI 0 C both move
    // by one column.
    static int arg(const std::vector<int>& p, std::size_t i, int fallback) {
        return i < p.size() && p[i] > 0 ? p[i] : fallback;
    }

    void dispatch(const std::string& params, char final) {
        if (!params.empty() && params[0] == '?') return privateMode(params.substr(1), final);
        // The space belongs to the cursor style sequence. With a final byte other than 'q' these
        // parameters fall through to the check below, which rejects the space.
        if (params == "0 " || params == "2 " || params == "3 " || params == "4 " || params == " ") {
            if (final == 'q') {
                cursorStyle_ = params == " " ? 0 : params[0] - '0';
                return;
            }
        }
        if (params.find_first_not_of("0123456789;") != std::string::npos) {
            errors_.push_back("CSI " + params + final);
            return;
        }
        const std::vector<int> p = numbers(params);
        const int n = arg(p, 0, 1);
        switch (final) {
            case 'H':
                moveTo(n, arg(p, 1, 1));
                return;
            case 'A':
                moveTo(std::max(1, row_ - n), column_);
                return;
            case 'B':
                moveTo(std::min(rows_, row_ + n), column_);
                return;
            case 'C':
                moveTo(row_, std::min(columns_, column_ + n));
                return;
            case 'D':
                moveTo(row_, std::max(1, column_ - n));
                return;
            case 'G':
                moveTo(row_, n);
                return;
            case 'J':
                return eraseDisplay(p);
            case 'K':
                return eraseLine(p);
            case 'X':
                // Erases n cells from the cursor on, cut at the right edge: at column 78 of 80, n
                // = 5 clears columns 78 to 80. The cursor does not move.
                return erase(row_, column_, std::min(columns_, column_ + n - 1));
            case '@':
                return insertCells(n);
            case 'P':
                return deleteCells(n);
            case 'S':
                return scrollUp(n);
            case 'r':
                return setRegion(p);
            case 'm':
                return sgr(p);
            default:
                errors_.push_back("CSI " + params + final);
        }
    }

    void privateMode(const std::string& params, char final) {
        const bool set = final == 'h';
        if (final != 'h' && final != 'l') {
            errors_.push_back("CSI ?" + params + final);
        } else if (params == "25") {
            cursorVisible_ = set;
        } else if (params == "2026") {
            // Begin and end have to alternate: a second begin, or an end with none open, is an
            // error.
            if (syncOpen_ == set) errors_.push_back("unbalanced synchronized update");
            syncOpen_ = set;
        } else {
            errors_.push_back("CSI ?" + params + final);
        }
    }

    // Clamps to the screen, not to the scroll region, and drops a pending wrap, so the next
    // character is printed exactly at the new place.
    void moveTo(int row, int column) {
        row_ = std::clamp(row, 1, rows_);
        column_ = std::clamp(column, 1, columns_);
        wrapPending_ = false;
    }

    // Erased cells take the current background, so a renderer that erases with the wrong colour
    // set leaves a visible difference. Blink is not carried over.
    TermCell blank() const { return TermCell{U' ', fg_, bg_, false}; }

    void erase(int row, int from, int to) {
        for (int c = from; c <= to; ++c) cells_[(row - 1) * columns_ + (c - 1)] = blank();
    }

    void eraseDisplay(const std::vector<int>& p) {
        if (p.size() != 1 || p[0] != 2) return errors_.push_back("ED other than 2");
        for (int r = 1; r <= rows_; ++r) erase(r, 1, columns_);
    }

    void eraseLine(const std::vector<int>& p) {
        if (!p.empty() && p[0] > 0) return errors_.push_back("EL other than 0");
        erase(row_, column_, columns_);
    }

    void insertCells(int n) {
        TermCell* line = &cells_[(row_ - 1) * columns_];
        // Runs from the right so that each cell is read before it is overwritten. With 5 columns,
        // the cursor at 3 and n = 2, cell 3 moves to 5, cells 3 and 4 become blank, and the old 4
        // and 5 are lost.
        for (int c = columns_; c >= column_; --c) {
            line[c - 1] = c - n >= column_ ? line[c - n - 1] : blank();
        }
        wrapPending_ = false;
    }

    void deleteCells(int n) {
        TermCell* line = &cells_[(row_ - 1) * columns_];
        // Runs from the left for the same reason. With 5 columns, the cursor at 3 and n = 2, cell
        // 5 moves to 3, and cells 4 and 5 become blank.
        for (int c = column_; c <= columns_; ++c) {
            line[c - 1] = c + n <= columns_ ? line[c + n - 1] : blank();
        }
        wrapPending_ = false;
    }

    // Moves only the rows between the margins and leaves the cursor alone. Going from top to
    // bottom reads each source row before it is replaced; an n as large as the region blanks all
    // of it.
    void scrollUp(int n) {
        ++scrolls_;
        for (int r = top_; r <= bottom_; ++r) {
            for (int c = 1; c <= columns_; ++c) {
                TermCell& to = cells_[(r - 1) * columns_ + (c - 1)];
                to = r + n <= bottom_ ? cells_[(r + n - 1) * columns_ + (c - 1)] : blank();
            }
        }
    }

    // Omitted margins mean the whole screen. Setting a region also sends the cursor home, so a
    // renderer has to position it again afterwards.
    void setRegion(const std::vector<int>& p) {
        top_ = arg(p, 0, 1);
        bottom_ = arg(p, 1, rows_);
        moveTo(1, 1);
    }

    // Expects p[i] to be 38 or 48, followed by 2, red, green and blue. 38;2;170;85;0 packs to
    // 0xAA5500, which is colour 3.
    int paletteIndex(const std::vector<int>& p, std::size_t i) {
        if (i + 4 >= p.size() || p[i + 1] != 2) {
            errors_.push_back("bad 24-bit colour");
            return -1;
        }
        const std::uint32_t rgb = (p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4];
        const auto* found = std::find(kPalette.begin(), kPalette.end(), rgb);
        if (found == kPalette.end()) errors_.push_back("colour outside the palette");
        return static_cast<int>(found - kPalette.begin());
    }

    void sgr(std::vector<int> p) {
        // CSI m without parameters is a full reset, the same as CSI 0 m.
        if (p.empty()) p.push_back(0);
        for (std::size_t i = 0; i < p.size(); ++i) {
            const int v = p[i] < 0 ? 0 : p[i];
            if (v == 0) {
                fg_ = bg_ = -1;
                blink_ = false;
            } else if (v == 5)
                blink_ = true;
            else if (v == 25)
                blink_ = false;
            else if (v >= 30 && v <= 37)
                fg_ = v - 30;
            else if (v >= 90 && v <= 97)
                fg_ = v - 90 + 8;
            else if (v >= 40 && v <= 47)
                bg_ = v - 40;
            else if (v == 38) {
                fg_ = paletteIndex(p, i);
                // Passes the four values after the 38, and the loop's own step goes to the next
                // attribute. They are skipped after a bad colour as well, so they are not read as
                // attributes.
                i += 4;
            } else if (v == 48) {
                bg_ = paletteIndex(p, i);
                i += 4;
            } else
                errors_.push_back("SGR " + std::to_string(v));
        }
    }

    int rows_, columns_;
    // The first and last row of the scroll region, both included.
    int top_ = 1, bottom_;
    std::vector<TermCell> cells_;
    int row_ = 1, column_ = 1;
    bool wrapPending_ = false;
    int fg_ = -1, bg_ = -1;
    bool blink_ = false;
    bool cursorVisible_ = true;
    int cursorStyle_ = 0;
    bool syncOpen_ = false;
    int bells_ = 0;
    int scrolls_ = 0;
    Mode mode_ = Mode::Ground;
    std::string sequence_;
    // The bits of the UTF-8 character gathered so far; pendingUtf8_ says how many bytes are still
    // due.
    char32_t code_ = 0;
    int pendingUtf8_ = 0;
    std::vector<std::string> errors_;
};

}  // namespace lumavorn::testing
