#include "terminal/frame_encoder.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "terminal/escape_sequences.h"

namespace lumavorn {
namespace {

// The PC text palette as 24-bit colours.
constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// PC colour numbers count blue, green, red; SGR colours count red, green, blue.
constexpr std::array<int, 8> kSgrColour = {0, 4, 2, 6, 1, 5, 3, 7};

// Updates at least this long (or using a scroll or clear) are worth the
// 16 bytes of a synchronized-update wrapper.
constexpr std::size_t kSyncThreshold = 256;
// Below this many changed cells a whole-screen clear cannot pay off.
constexpr int kClearWorthwhile = 80;
// Rows with fewer changes than this are not worth trying character shifts on.
constexpr int kShiftWorthwhile = 3;
constexpr int kMaxShift = 2;

// Default colours; the cursor shown in the terminal's default shape.
// (Built once: a string_view cannot be joined at compile time.)
const std::string kShowDefaultCursor = std::string(seq::DECTCEM_SHOW).append(seq::DECSCUSR_DEFAULT);
const std::string kReset = std::string(seq::SGR_RESET).append(kShowDefaultCursor);
// Default colours, the cursor hidden, home, the display erased.
const std::string kCleanSlate =
    std::string(seq::SGR_RESET).append(seq::DECTCEM_HIDE).append(seq::CUP_HOME).append(seq::ED_ALL);

int index(int row, int column) {
    return (row - 1) * kColumns + (column - 1);
}
bool isBlank(std::uint8_t ch) {
    return ch == 0 || ch == ' ';
}
int foreground(std::uint8_t attr) {
    return attr & 15;
}
int background(std::uint8_t attr) {
    return (attr >> 4) & 7;
}
bool blinking(std::uint8_t attr) {
    return (attr & 0x80) != 0;
}

// What an erase with the pen at attr leaves: a blank that does not blink.
Cell erased(std::uint8_t attr) {
    return Cell{' ', static_cast<std::uint8_t>(attr & 0x7F)};
}

// Bytes 0 and 32 show the same empty cell.
bool sameLook(const Cell& a, const Cell& b) {
    return a.attr == b.attr && (a.ch == b.ch || (isBlank(a.ch) && isBlank(b.ch)));
}

// CSI with one numeric parameter, left out where it equals the default.
std::string csi(int n, char final, int omitted = 1) {
    std::string s(seq::CSI);
    if (n != omitted) s += std::to_string(n);
    s += final;
    return s;
}

std::string cursorPosition(int row, int column) {
    std::string s(seq::CSI);
    if (row != 1) s += std::to_string(row);
    if (column != 1) s += ';' + std::to_string(column);
    return s + 'H';
}

void appendColour(std::string& params, bool fg, int colour, bool truecolor) {
    if (!params.empty()) params += ';';
    if (truecolor) {
        const std::uint32_t rgb = kPalette[colour];
        params += fg ? "38;2;" : "48;2;";
        params += std::to_string(rgb >> 16) + ';' + std::to_string((rgb >> 8) & 0xFF) + ';' +
                  std::to_string(rgb & 0xFF);
    } else if (fg) {
        params += std::to_string((colour < 8 ? 30 : 90) + kSgrColour[colour & 7]);
    } else {
        params += std::to_string(40 + kSgrColour[colour & 7]);
    }
}

std::string vertical(int from, int to) {
    if (to > from) return csi(to - from, 'B');
    if (to == from - 1) return std::string(seq::RI);  // never at the top margin here
    if (to < from) return csi(from - to, 'A');
    return {};
}

void keepShorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

struct RowState {
    std::array<Cell, kColumns> cells;
    std::array<bool, kColumns> known;
    FrameEncoder::Head head;

    static RowState of(const FrameEncoder::View& view, int row) {
        RowState state{{}, {}, view.head};
        std::copy_n(&view.cells[index(row, 1)], kColumns, state.cells.begin());
        std::copy_n(&view.known[index(row, 1)], kColumns, state.known.begin());
        return state;
    }
    void restore(FrameEncoder::View& view, int row) const {
        std::copy(cells.begin(), cells.end(), &view.cells[index(row, 1)]);
        std::copy(known.begin(), known.end(), &view.known[index(row, 1)]);
        view.head = head;
    }
};

int changedCells(const FrameEncoder::View& view, const Screen& screen, int row) {
    const int first = index(row, 1);
    static_assert(sizeof(Cell) == 2 && sizeof(bool) == 1);
    const bool allKnown = std::memchr(&view.known[first], 0, kColumns) == nullptr;
    if (allKnown &&
        std::memcmp(&view.cells[first], &screen.cells[first], kColumns * sizeof(Cell)) == 0)
        return 0;  // the usual case, checked fast
    int changed = 0;
    for (int c = 1; c <= kColumns; ++c) {
        const int i = index(row, c);
        changed += !(view.known[i] && sameLook(view.cells[i], screen.cells[i]));
    }
    return changed;
}

// text in lines of at most width characters, broken between words; a word
// longer than a line is split over lines (split tells).
std::vector<std::string> wrapWords(std::string_view text, int width, bool& split) {
    const auto limit = static_cast<std::size_t>(width);
    std::vector<std::string> lines;
    std::string line;
    auto addWord = [&](std::string_view word) {
        if (!line.empty() && line.size() + 1 + word.size() <= limit) {
            line += ' ';
            line += word;
            return;
        }
        if (!line.empty()) lines.push_back(std::exchange(line, {}));
        while (word.size() > limit) {
            split = true;
            lines.emplace_back(word.substr(0, limit));
            word.remove_prefix(limit);
        }
        line = word;
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) addWord(text.substr(at, end - at));
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The lowest row showing a character (0: none).
int lastTextRow(const Screen& screen) {
    for (int r = kRows; r >= 1; --r) {
        for (int c = 1; c <= kColumns; ++c) {
            if (!isBlank(screen.at(r, c).ch)) return r;
        }
    }
    return 0;
}

}  // namespace

RendererOptions RendererOptions::forTerminal(std::string_view term, std::string_view colorterm) {
    RendererOptions options;
    options.truecolor =
        (colorterm == "truecolor" || colorterm == "24bit") && !term.starts_with("screen");
    return options;
}

FrameEncoder::FrameEncoder(RendererOptions options) : options_(options) {}

void FrameEncoder::setTerminalSize(int rows, int columns) {
    termRows_ = rows;
    termColumns_ = columns;
}

std::string FrameEncoder::start() {
    forget();
    view_.head = {1, 1, std::nullopt};
    view_.cursor = CursorState::Hidden;
    return kCleanSlate;
}

void FrameEncoder::forget() {
    view_ = View{};
}

std::string_view FrameEncoder::resetSequence() {
    return kReset;
}

std::string FrameEncoder::notice() const {
    const std::string size = std::to_string(termColumns_) + " x " + std::to_string(termRows_);
    // Shorter forms for terminals too small to hold the whole sentence.
    const std::array<std::string, 4> texts = {
        "Luma Vorn Trivia needs a terminal of at least 80 x 25 characters; this one is " + size +
            ". Please enlarge it.",
        "Needs at least 80 x 25; this one is " + size + ". Please enlarge it.",
        "Please enlarge to 80 x 25.",
        "80 x 25",
    };
    const int rows = std::max(termRows_, 1);
    const int columns = std::max(termColumns_, 1);
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
        bool split = false;
        lines = wrapWords(text, columns, split);
        if (!split && static_cast<int>(lines.size()) <= rows) break;
    }
    if (static_cast<int>(lines.size()) > rows) lines.resize(static_cast<std::size_t>(rows));
    // Each line placed on its own row: no line end, so nothing ever scrolls.
    std::string out = kCleanSlate;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += cursorPosition(static_cast<int>(i) + 1, 1) + lines[i];
    }
    return out;
}

std::string FrameEncoder::frame(const Screen& screen) {
    int changed = 0;
    for (int r = 1; r <= kRows; ++r) changed += changedCells(view_, screen, r);
    const bool tryClear = changed >= kClearWorthwhile && blanksFill() && termRows_ == kRows;
    if (screen.scrolls <= 0 && !tryClear) {
        std::string out = encodeFrom(view_, screen, {});
        return wrapped(std::move(out), false);
    }
    View best = view_;
    std::string out = encodeFrom(best, screen, {});
    bool heavy = false;
    auto consider = [&](View& view, std::string candidate) {
        if (candidate.size() >= out.size()) return;
        best = view;
        out = std::move(candidate);
        heavy = true;
    };
    if (screen.scrolls > 0) {
        View region = view_;
        consider(region, encodeFrom(region, screen, variantScroll(region, screen, false)));
        if (termRows_ == kRows) {
            View whole = view_;
            consider(whole, encodeFrom(whole, screen, variantScroll(whole, screen, true)));
        }
    }
    if (tryClear) {
        View cleared = view_;
        consider(cleared, encodeFrom(cleared, screen, variantClear(cleared, screen)));
    }
    view_ = best;
    return wrapped(std::move(out), heavy);
}

std::string FrameEncoder::wrapped(std::string out, bool heavy) const {
    if (options_.syncUpdates && !out.empty() && (heavy || out.size() >= kSyncThreshold)) {
        return std::string(seq::BSU).append(out).append(seq::ESU);
    }
    return out;
}

std::string FrameEncoder::redraw(const Screen& screen) {
    std::string out = start();
    return out + frame(screen);
}

std::string FrameEncoder::finish(const Screen& screen) {
    std::string out(seq::SGR_RESET);
    view_.head.pen.reset();
    // Whatever comes next (the shell's prompt) starts at column 1 of a row of
    // its own, below everything the game wrote.
    const int row = std::clamp(screen.cursorRow, 1, kRows);
    const int lastText = std::max(lastTextRow(screen), screen.cursorColumn > 1 ? row : 0);
    if (lastText < row) {
        moveTo(view_, row, 1, out);
    } else {
        moveTo(view_, lastText, 1, out);
        out += '\n';  // on the last row this scrolls, as a shell's own line end would
        view_.head = {};
    }
    view_.cursor = CursorState::Shown;
    view_.shape.reset();
    return out + kShowDefaultCursor;
}

std::string FrameEncoder::encodeFrom(View& view, const Screen& screen, std::string prefix) const {
    drawRows(view, screen, prefix);
    placeCursor(view, screen, prefix);
    return prefix;
}

// Scrolls the text window (or the whole 25-row terminal) by the console's
// hint, so that only what really changed is drawn afterwards.
std::string FrameEncoder::variantScroll(View& view, const Screen& screen, bool wholeScreen) const {
    const int last = wholeScreen ? kRows : kWindowRows;
    const int n = std::min(screen.scrolls, last);
    const Cell& incoming = screen.at(last, 1);
    const std::uint8_t attr = isBlank(incoming.ch) ? incoming.attr : view.head.pen.value_or(0x07);
    std::string out;
    const bool fill = blanksFill();
    if (fill) {
        setPen(view, attr, out);
    } else {
        out += seq::SGR_RESET;  // new rows outside the screen stay in the default colours
        view.head.pen.reset();
    }
    if (!wholeScreen) out += seq::DECSTBM_TEXT_WINDOW;
    out += csi(n, 'S');
    if (!wholeScreen) {
        out += seq::DECSTBM_RESET;  // resetting the region homes the cursor
        view.head.row = 1;
        view.head.column = 1;
    } else if (view.head.column > kColumns) {
        view.head.column = 0;
    }
    scrollPicture(view, last, n, attr, fill);
    return out;
}

// Rows 1..last of the picture move up by n; the new rows are erased ones.
void FrameEncoder::scrollPicture(View& view, int last, int n, std::uint8_t attr, bool known) {
    for (int r = 1; r <= last; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            const int to = index(r, c);
            if (r + n <= last) {
                view.cells[to] = view.cells[index(r + n, c)];
                view.known[to] = view.known[index(r + n, c)];
            } else {
                view.cells[to] = erased(attr);
                view.known[to] = known;
            }
        }
    }
}

std::string FrameEncoder::variantClear(View& view, const Screen& screen) const {
    std::array<int, 256> blanks{};
    for (const Cell& cell : screen.cells) blanks[cell.attr & 0x7F] += isBlank(cell.ch);
    const auto most = std::max_element(blanks.begin(), blanks.end()) - blanks.begin();
    const auto attr = static_cast<std::uint8_t>(most);
    std::string out;
    setPen(view, attr, out);
    out += seq::ED_ALL;
    view.cells.fill(erased(attr));
    view.known.fill(true);
    return out;
}

void FrameEncoder::drawRows(View& view, const Screen& screen, std::string& out) const {
    for (int r = 1; r <= kRows; ++r) drawRow(view, screen, r, out);
}

// A row is drawn cell by cell, or, where cheaper, after shifting part of it
// sideways with insert or delete character.
void FrameEncoder::drawRow(View& view, const Screen& screen, int row, std::string& out) const {
    const int changed = changedCells(view, screen, row);
    if (changed == 0) return;
    if (changed < kShiftWorthwhile || !blanksFill()) {
        drawRowPlain(view, screen, row, out);
        return;
    }
    // Only the row and the head change while a way of drawing it is tried.
    const RowState before = RowState::of(view, row);
    std::string bestOut;
    drawRowPlain(view, screen, row, bestOut);
    RowState best = RowState::of(view, row);
    for (int shift = -kMaxShift; shift <= kMaxShift; ++shift) {
        if (shift == 0) continue;
        before.restore(view, row);
        std::string trialOut;
        if (!shiftRow(view, screen, row, shift, trialOut)) continue;
        drawRowPlain(view, screen, row, trialOut);
        if (trialOut.size() < bestOut.size()) {
            best = RowState::of(view, row);
            bestOut = std::move(trialOut);
        }
    }
    best.restore(view, row);
    out += bestOut;
}

void FrameEncoder::drawRowPlain(View& view, const Screen& screen, int row, std::string& out) const {
    for (int c = 1; c <= kColumns;) {
        const int i = index(row, c);
        const Cell& target = screen.cells[i];
        if (view.known[i] && sameLook(view.cells[i], target)) {
            ++c;
            continue;
        }
        if (const int erased = eraseRun(view, screen, row, c, out); erased > 0) {
            c += erased;
            continue;
        }
        moveTo(view, row, c, out);
        setPen(view, target.attr, out);
        out += glyphText(target.ch);
        view.cells[i] = target;
        view.known[i] = true;
        view.head.column = ++c;
    }
}

// Inserts (shift > 0) or deletes (shift < 0) characters at the first changed
// cell of the row. The cells that come in are blanks of the current pen.
bool FrameEncoder::shiftRow(View& view, const Screen& screen, int row, int shift,
                            std::string& out) const {
    int first = 1;
    while (first <= kColumns && view.known[index(row, first)] &&
           sameLook(view.cells[index(row, first)], screen.at(row, first)))
        ++first;
    const int n = shift > 0 ? shift : -shift;
    if (first + n > kColumns) return false;
    const Cell& edge = shift > 0 ? screen.at(row, first) : screen.at(row, kColumns);
    moveTo(view, row, first, out);
    if (isBlank(edge.ch) || !view.head.pen) setPen(view, edge.attr, out);
    out += csi(n, shift > 0 ? '@' : 'P');
    const Cell blank = erased(*view.head.pen);
    std::array<Cell, kColumns> cells{};
    std::bitset<kColumns> known;
    for (int c = first; c <= kColumns; ++c) {
        const int from = c - shift;
        const bool inside = from >= first && from <= kColumns;
        cells[c - 1] = inside ? view.cells[index(row, from)] : blank;
        known[c - 1] = inside ? view.known[index(row, from)] : true;
    }
    for (int c = first; c <= kColumns; ++c) {
        view.cells[index(row, c)] = cells[c - 1];
        view.known[index(row, c)] = known[c - 1];
    }
    return true;
}

// Erases a run of blanks of one attribute with EL or ECH when that is shorter
// than writing its changed cells. Returns the number of cells erased.
int FrameEncoder::eraseRun(View& view, const Screen& screen, int row, int column,
                           std::string& out) const {
    const Cell& first = screen.at(row, column);
    // Erased cells do not blink: a blinking blank is written as a blank.
    if (!options_.backgroundColourErase || !isBlank(first.ch) || blinking(first.attr)) return 0;
    int end = column;
    std::size_t changed = 0;
    for (; end <= kColumns; ++end) {
        const int i = index(row, end);
        const Cell& target = screen.cells[i];
        if (!isBlank(target.ch) || target.attr != first.attr) break;
        changed += !(view.known[i] && sameLook(view.cells[i], target));
    }
    const int n = end - column;
    // Erase in line reaches the terminal's right edge: only on an 80-column one.
    const std::string erase =
        end > kColumns && termColumns_ == kColumns ? std::string(seq::EL_RIGHT) : csi(n, 'X');
    if (erase.size() >= changed) return 0;
    moveTo(view, row, column, out);
    setPen(view, first.attr, out);
    out += erase;
    for (int c = column; c < end; ++c) {
        view.cells[index(row, c)] = screen.at(row, c);
        view.known[index(row, c)] = true;
    }
    return n;
}

void FrameEncoder::placeCursor(View& view, const Screen& screen, std::string& out) const {
    if (screen.cursorShape == CursorShape::Hidden) {
        if (view.cursor != CursorState::Hidden) out += seq::DECTCEM_HIDE;
        view.cursor = CursorState::Hidden;
        return;
    }
    const CellPlace shown = shownCursorPlace(screen);
    moveTo(view, shown.row, shown.column, out);
    if (view.shape != screen.cursorShape) {
        out += screen.cursorShape == CursorShape::Underline ? seq::DECSCUSR_UNDERLINE
                                                            : seq::DECSCUSR_BLOCK;
        view.shape = screen.cursorShape;
    }
    if (view.cursor != CursorState::Shown) out += seq::DECTCEM_SHOW;
    view.cursor = CursorState::Shown;
}

// The cheapest of: absolute position; a vertical move keeping the column and a
// horizontal one; carriage return, line feeds or a move up, and a horizontal move.
void FrameEncoder::moveTo(View& view, int row, int column, std::string& out) const {
    Head& head = view.head;
    if (head.row == row && head.column == column) return;
    std::string best = cursorPosition(row, column);
    if (head.row >= 1) {
        if (head.column >= 1 && head.column <= kColumns) {
            keepShorter(best, vertical(head.row, row) + horizontal(view, row, head.column, column));
        }
        std::string viaStart = "\r";
        if (row > head.row) {
            std::string feeds(static_cast<std::size_t>(row - head.row), '\n');
            viaStart +=
                feeds.size() < vertical(head.row, row).size() ? feeds : vertical(head.row, row);
        } else {
            viaStart += vertical(head.row, row);
        }
        keepShorter(best, viaStart + horizontal(view, row, 1, column));
    }
    out += best;
    head.row = row;
    head.column = column;
}

// Moving along the row: relative moves, backspaces, an absolute column, or
// writing again the unchanged cells in between when they carry the pen.
std::string FrameEncoder::horizontal(const View& view, int row, int from, int to) const {
    if (from == to) return {};
    std::string best = to == 1 ? std::string("\r") : csi(to, 'G');
    if (to < from) {
        keepShorter(best, csi(from - to, 'D'));
        if (static_cast<std::size_t>(from - to) < best.size()) best.assign(from - to, '\b');
        return best;
    }
    keepShorter(best, csi(to - from, 'C'));
    if (!view.head.pen) return best;
    std::string rewrite;
    for (int c = from; c < to; ++c) {
        const int i = index(row, c);
        if (!view.known[i] || view.cells[i].attr != *view.head.pen) return best;
        rewrite += glyphText(view.cells[i].ch);
        if (rewrite.size() >= best.size()) return best;
    }
    return rewrite;
}

void FrameEncoder::setPen(View& view, std::uint8_t attr, std::string& out) const {
    const std::optional<std::uint8_t> pen = view.head.pen;
    if (pen == attr) return;
    std::string params = pen ? "" : "0";
    if (!pen || foreground(*pen) != foreground(attr))
        appendColour(params, true, foreground(attr), options_.truecolor);
    if (!pen || background(*pen) != background(attr))
        appendColour(params, false, background(attr), options_.truecolor);
    if (blinking(attr) != (pen && blinking(*pen))) {
        if (!params.empty()) params += ';';
        params += blinking(attr) ? "5" : "25";
    }
    out.append(seq::CSI).append(params) += 'm';
    view.head.pen = attr;
}

}  // namespace lumavorn
