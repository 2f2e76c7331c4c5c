/*
 * Applies the console's operations to a 25 by 80 cell screen and hands the result to the sink. An
 * operation first calls stepBoundary, then checks its arguments, changes screen_ and ends with
 * present; a failed check throws before anything is changed or shown. Text passes from writeItem,
 * which decides whether to start a new row, to writeByte, which runs a control code or lets
 * storeGlyph fill a cell. Wrapping and scrolling both go through lineEnd, and the cursor column
 * may rest at 81 until the next glyph forces the wrap.
 */
#include "console/text_console.h"

#include <algorithm>
#include <utility>

#include "console/failure_sites.h"
#include "console/messages.h"
#include "console/number_text.h"

namespace lumavorn {
namespace {

constexpr std::uint8_t kBlank = ' ';
// The column after a glyph in column 80. Because the wrap waits, filling the last column of row 24
// does not scroll until more text comes.
constexpr int kPendingWrap = kColumns + 1;
constexpr int kTabWidth = 8;

// The control codes of the writing rules and what each one does.
struct ControlCode {
    std::uint8_t byte;
    void (TextConsole::*action)();
};

// A missing value passes, since it means that the current setting stays.
bool inRange(std::optional<int> value, int low, int high) {
    return !value || (*value >= low && *value <= high);
}

// The run-on flag is dropped too, or a blank row would still count as joined to the row below.
void fillRow(Screen& screen, int row, std::uint8_t attribute) {
    for (int column = 1; column <= kColumns; ++column) screen.at(row, column) = {kBlank, attribute};
    screen.runsOn[static_cast<std::size_t>(row - 1)] = false;
}

}  // namespace

TextConsole::TextConsole(ScreenSink& sink, Keyboard& keyboard) : sink_(sink), keyboard_(keyboard) {}

// ---- screen operations used by the game ----

void TextConsole::selectTextMode() {
    // The screen already is in the one mode this console has: nothing changes.
    stepBoundary();
    present();
}

// Only the flag changes here; no cell is touched.
void TextConsole::hideSoftKeys() {
    stepBoundary();
    legendShown_ = false;
    present();
}

void TextConsole::clear() {
    stepBoundary();
    clearScreen();
    present();
}

void TextConsole::locate(std::optional<int> row, std::optional<int> column) {
    stepBoundary();
    // Row 25 is accepted here, although line ends and the cursor codes do not lead into it from
    // the rows above.
    if (!inRange(row, 1, kRows)) {
        raiseFatal(messages::IllegalFunctionCall, site::LocateRow);
    }
    if (!inRange(column, 1, kColumns)) {
        raiseFatal(messages::IllegalFunctionCall, site::LocateColumn);
    }
    // With no column given, a pending wrap at 81 becomes column 80.
    screen_.cursorRow = row.value_or(screen_.cursorRow);
    // Any move cancels the pending wrap.
    screen_.cursorColumn = column.value_or(std::min(screen_.cursorColumn, kColumns));
    present();
}

void TextConsole::setColours(std::optional<int> foreground, std::optional<int> background,
                             std::optional<int> border) {
    stepBoundary();
    using messages::IllegalFunctionCall;
    if (!foreground && !background && !border) {
        raiseFatal(IllegalFunctionCall, site::ColoursNone);
    }
    if (!inRange(foreground, 0, 31)) {
        raiseFatal(IllegalFunctionCall, site::ColoursForeground);
    }
    if (!inRange(background, 0, 15)) {
        raiseFatal(IllegalFunctionCall, site::ColoursBackground);
    }
    if (!inRange(border, 0, 15)) {
        raiseFatal(IllegalFunctionCall, site::ColoursBorder);
    }
    // The values are kept as given, so a later call can change one and leave the others.
    // Foreground 17 on background 9 makes the attribute 0x80 + 1 * 16 + 1 = 0x91. Cells already on
    // the screen keep their old attribute.
    foreground_ = foreground.value_or(foreground_);
    background_ = background.value_or(background_);
    border_ = border.value_or(border_);
    // Backgrounds 8..15 show as 0..7; foregrounds 16..31 blink.
    attribute_ = static_cast<std::uint8_t>((foreground_ >= 16 ? 0x80 : 0) + (background_ % 8) * 16 +
                                           foreground_ % 16);
    screen_.border = static_cast<std::uint8_t>(border_);
    present();
}

void TextConsole::write(std::string_view text) {
    stepBoundary();
    writeItem(text, false);
    present();
}

void TextConsole::writeLine(std::string_view text) {
    stepBoundary();
    writeItem(text, true);
    present();
}

// The number is one item together with its sign place and trailing blank, so it is not split
// across rows. " 5 " at column 79 has room for two characters and moves to the next row.
void TextConsole::writeNumber(float value) {
    stepBoundary();
    writeItem(numberText(value), false);
    present();
}

void TextConsole::writeNumberLine(float value) {
    stepBoundary();
    writeItem(numberText(value), true);
    present();
}

// ---- writing rules ----

void TextConsole::writeItem(std::string_view item, bool endLine) {
    // The fit rule: an item longer than the room left starts on a new row.
    const auto room = static_cast<std::size_t>(kColumns - (screen_.cursorColumn - 1));
    // In column 1 a new row would gain nothing, so a longer item just wraps as it is written. At
    // the pending wrap the room is 0: any item but an empty one moves down. Control codes count
    // towards the length like other bytes.
    if (screen_.cursorColumn > 1 && item.size() > room) lineEnd();
    for (char byte : item) writeByte(static_cast<std::uint8_t>(byte));
    if (endLine) lineEnd();
}

void TextConsole::writeByte(std::uint8_t byte) {
    static constexpr ControlCode kControlCodes[] = {
        {7, &TextConsole::beep},         {9, &TextConsole::tabulate},
        {10, &TextConsole::lineEnd},     {11, &TextConsole::cursorHome},
        {12, &TextConsole::clearScreen}, {13, &TextConsole::lineEnd},
        {28, &TextConsole::cursorRight}, {29, &TextConsole::cursorLeft},
        {30, &TextConsole::cursorUp},    {31, &TextConsole::cursorDown},
    };
    // 10 and 13 each end a line, so the pair moves down two rows. Bytes without an entry, low ones
    // included, are stored as glyphs.
    for (const ControlCode& control : kControlCodes) {
        if (control.byte == byte) {
            (this->*control.action)();
            return;
        }
    }
    storeGlyph(byte);
}

void TextConsole::storeGlyph(std::uint8_t byte) {
    // The wrap has to come before the cell is addressed, as column 81 would index the first cell
    // of the row below, or run past the array on row 25.
    if (screen_.cursorColumn == kPendingWrap) lineEnd();
    screen_.at(screen_.cursorRow, screen_.cursorColumn) = {byte, attribute_};
    ++screen_.cursorColumn;
}

void TextConsole::lineEnd() {
    screen_.cursorColumn = 1;
    // Row 25 takes the second branch as well: the window scrolls, row 25 keeps its text and the
    // cursor goes to row 24.
    if (screen_.cursorRow < kWindowRows) {
        ++screen_.cursorRow;
    } else {
        scrollWindow();
        screen_.cursorRow = kWindowRows;
    }
}

void TextConsole::scrollWindow() {
    // Rows 2..24 move up to 1..23; row 25 lies outside the window.
    auto& cells = screen_.cells;
    // The ranges overlap, which a forward copy allows because the destination starts before the
    // source.
    std::copy(cells.begin() + kColumns, cells.begin() + kWindowRows * kColumns, cells.begin());
    auto& runsOn = screen_.runsOn;
    // The flags must move with their rows, or a transcript would join the wrong ones.
    std::copy(runsOn.begin() + 1, runsOn.begin() + kWindowRows, runsOn.begin());
    fillRow(screen_, kWindowRows, attribute_);
    ++screen_.scrolls;
}

void TextConsole::clearScreen() {
    // The sink has to see the screen before the cells are overwritten. Unlike a scroll, the clear
    // includes row 25.
    sink_.beforeClear(screen_);
    for (int row = 1; row <= kRows; ++row) fillRow(screen_, row, attribute_);
    cursorHome();
    screen_.scrolls = 0;
}

void TextConsole::tabulate() {
    // Blanks as ordinary bytes up to the next tab stop 9, 17, ..., 81.
    do {
        // At least one blank is written, so a tab at stop 9 goes on to 17. From column 78 it fills
        // 78 to 80 and leaves the wrap pending; from 81 it wraps first and stops at column 9 of
        // the new row.
        storeGlyph(kBlank);
    } while ((screen_.cursorColumn - 1) % kTabWidth != 0);
}

void TextConsole::cursorHome() {
    moveCursor(1, 1);
}

void TextConsole::cursorRight() {
    // Columns 80 and 81 both lead to column 1 of the next row. On rows 24 and 25 the cursor stays
    // put there, since this code does not scroll.
    if (screen_.cursorColumn < kColumns) {
        ++screen_.cursorColumn;
    } else if (screen_.cursorRow + 1 <= kWindowRows) {
        moveCursor(screen_.cursorRow + 1, 1);
    }
}

void TextConsole::cursorLeft() {
    // From the pending wrap this steps back to column 80. At row 1, column 1 nothing happens.
    if (screen_.cursorColumn > 1) {
        --screen_.cursorColumn;
    } else if (screen_.cursorRow - 1 >= 1) {
        moveCursor(screen_.cursorRow - 1, kColumns);
    }
}

void TextConsole::cursorUp() {
    // Row 25 is left out, so the cursor cannot climb from it into the window. The column stays as
    // it is, a pending wrap included.
    if (screen_.cursorRow >= 2 && screen_.cursorRow <= kWindowRows) --screen_.cursorRow;
}

void TextConsole::cursorDown() {
    if (screen_.cursorRow <= kWindowRows - 1) ++screen_.cursorRow;
}

// ---- primitives ----

void TextConsole::moveCursor(int row, int column) {
    screen_.cursorRow = row;
    screen_.cursorColumn = column;
}

// Does not present, so the sink sees the new shape with the next operation that does.
void TextConsole::setCursorShape(CursorShape shape) {
    screen_.cursorShape = shape;
}

void TextConsole::beep() {
    // The beep waits for music that is still playing.
    if (bellGate_) bellGate_();
    sink_.bell();
}

void TextConsole::present() {
    sink_.present(screen_);
    // Reset only after the sink has read the count, so that each scroll is reported once.
    screen_.scrolls = 0;
}

}  // namespace lumavorn
