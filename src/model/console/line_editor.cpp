#include "console/line_editor.h"

#include <algorithm>
#include <chrono>

#include "console/failure_sites.h"
#include "console/key_codes.h"
#include "console/messages.h"
#include "console/program_end.h"

namespace lumavorn {
namespace {

constexpr auto kWaitPass = std::chrono::milliseconds(500);
constexpr int kPendingWrap = kColumns + 1;
constexpr std::size_t kTabWidth = 8;

bool isWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The cursor shows only while the entry waits for a key.
class ShownCursor {
  public:
    ShownCursor(TextConsole& console, bool insert) : console_(console) {
        console_.setCursorShape(insert ? CursorShape::HalfBlock : CursorShape::Underline);
        console_.present();
    }
    ~ShownCursor() { console_.setCursorShape(CursorShape::Hidden); }
    ShownCursor(const ShownCursor&) = delete;
    ShownCursor& operator=(const ShownCursor&) = delete;

  private:
    TextConsole& console_;
};

}  // namespace

using E = LineEditor;
using Codes = LineEditor::Codes;
using enum LineEditor::InsertAfter;

// The names the key table is written in.
constexpr Codes chars(std::uint8_t first, std::uint8_t last) {
    return {false, first, last};
}
constexpr Codes ch(std::uint8_t code) {
    return chars(code, code);
}
constexpr Codes ctrl(char letter) {  // Ctrl with a letter: its control code
    return ch(static_cast<std::uint8_t>(letter - 'A' + 1));
}
constexpr Codes ctrls(char first, char last) {
    return chars(ctrl(first).first, ctrl(last).first);
}
constexpr Codes ext(std::uint8_t code) {
    return {true, code, code};
}
constexpr Codes exts(std::uint8_t first, std::uint8_t last) {
    return {true, first, last};
}

constexpr std::uint8_t kEnter = 13, kBackspace = 8, kTab = 9, kEsc = 27;
// Ctrl with \ ] 6 - (the PC's codes 28..31)
constexpr std::uint8_t kCtrlBackslash = 28, kCtrlBracket = 29, kCtrl6 = 30, kCtrlMinus = 31;

// The keys of the entry: the PC's editing keys as lumavorn(6) lists them for
// players (KEYS), with the Ctrl+letter twins the console also takes. Codes
// that no row names are ignored.
// clang-format off
const LineEditor::Binding LineEditor::kBindings[] = {
    {chars(32, 255),                      &E::type,         Unchanged},
    {ctrl('A'),                           &E::type,         Unchanged},
    {ctrl('D'),                           &E::type,         Unchanged},
    {ctrls('O', 'Q'),                     &E::type,         Unchanged},
    {ctrl('S'),                           &E::type,         Unchanged},
    {ctrls('V', 'Z'),                     &E::type,         Unchanged},
    {ch(kEnter),                          &E::enter,        Off},
    {ch(kBackspace),                      &E::backspace,    Unchanged},
    {ext(scan::Delete),                   &E::deleteChar,   Unchanged},
    {ext(scan::Left),                     &E::left,         Off},
    {ch(kCtrlBracket),                    &E::left,         Off},
    {ext(scan::Right),                    &E::right,        Off},
    {ch(kCtrlBackslash),                  &E::right,        Off},
    {ext(scan::Home),                     &E::home,         Off},
    {ctrl('K'),                           &E::home,         Off},
    {ext(scan::End),                      &E::end,          Off},
    {ctrl('N'),                           &E::end,          Off},
    {ext(extended::CtrlLeft),                  &E::wordLeft,     Off},
    {ctrl('B'),                           &E::wordLeft,     Off},
    {ext(extended::CtrlRight),                 &E::wordRight,    Off},
    {ctrl('F'),                           &E::wordRight,    Off},
    {ext(extended::CtrlEnd),                   &E::cutToEnd,     Off},
    {ctrl('E'),                           &E::cutToEnd,     Off},
    {ch(kEsc),                            &E::erase,        Off},
    {ctrl('U'),                           &E::erase,        Off},
    {ch(kTab),                            &E::tab,          Unchanged},
    {ext(scan::Insert),                   &E::toggleInsert, Unchanged},
    {ctrl('R'),                           &E::toggleInsert, Unchanged},
    {ctrl('T'),                           &E::nothing,      Unchanged},  // the legend stays off
    {ctrl('J'),                           &E::nothing,      Off},
    {ctrl('C'),                           &E::breakEntry,   Unchanged},
    {ctrl('G'),                           &E::refuse,       Unchanged},
    {ctrl('L'),                           &E::refuse,       Unchanged},
    {chars(kCtrl6, kCtrlMinus),           &E::refuse,       Unchanged},
    {ext(scan::Up),                       &E::refuse,       Unchanged},
    {ext(scan::Down),                     &E::refuse,       Unchanged},
    {ext(scan::PageUp),                   &E::refuse,       Unchanged},
    {ext(scan::PageDown),                 &E::refuse,       Unchanged},
    {exts(extended::CtrlPageDown, extended::CtrlHome), &E::refuse,    Unchanged},
    {ext(extended::CtrlPageUp),                &E::refuse,       Unchanged},
    {ext(extended::ShiftTab),                  &E::refuse,       Unchanged},
    {exts(extended::AltQ, extended::AltM),          &E::refuse,       Unchanged},  // Alt with a letter
    {exts(extended::AltKey1, extended::AltEquals),  &E::refuse,       Unchanged},  // Alt with a digit
    {exts(extended::ShiftF1, extended::AltF10),     &E::refuse,       Unchanged},  // F1..F10 with Shift, Ctrl, Alt
    {exts(extended::ShiftF11, extended::AltF12),    &E::refuse,       Unchanged},  // F11, F12 with Shift, Ctrl, Alt
};
// clang-format on

LineEditor::LineEditor(TextConsole& console)
    : console_(console),
      start_{console.cursorRow(), console.cursorColumn()},
      end_(start_),
      rows_{start_.row} {}

std::string LineEditor::run() {
    while (!done_) apply(nextKey());
    return text_;
}

void LineEditor::apply(const KeyPress& key) {
    const std::optional<KeyCode> code = keyCode(key);
    if (!code) return;
    const auto matches = [&](const Binding& b) { return b.codes.holds(*code); };
    const Binding* binding = std::find_if(std::begin(kBindings), std::end(kBindings), matches);
    if (binding == std::end(kBindings)) return;
    (this->*binding->edit)(code->code);
    if (binding->insert == InsertAfter::Off) insert_ = false;
    redraw();
}

KeyPress LineEditor::nextKey() {
    Keyboard& keyboard = console_.keyboard();
    const ShownCursor cursor(console_, insert_);
    KeyPress key;
    for (;;) {
        const std::uint64_t seen = keyboard.activity();
        keyboard.honourBreak();  // the break key acts at once, trap actions wait
        switch (keyboard.takeKey(key)) {
            case Keyboard::Next::Key:
                return key;
            case Keyboard::Next::Ended:
                raiseFatal(messages::InputPastEndOfFile, site::InputPastEnd);
            case Keyboard::Next::Failed:
                raiseFatal(messages::DeviceIoError, site::EntryInputFailed);
            case Keyboard::Next::Empty:
                keyboard.awaitActivity(seen, kWaitPass);
                break;
        }
    }
}

// ---- the screen ----

void LineEditor::redraw() {
    console_.moveCursor(start_.row, start_.column);
    places_.clear();
    std::size_t row = 0;  // which of the text's rows the cursor is on
    // Characters past the end of a text that became shorter are blanked.
    const std::size_t cover = std::max(text_.size(), shown_);
    for (std::size_t i = 0; i < cover; ++i) {
        if (i == text_.size()) end_ = {console_.cursorRow(), console_.cursorColumn()};
        if (console_.cursorColumn() == kPendingWrap) goToRow(++row);
        places_.push_back({console_.cursorRow(), console_.cursorColumn()});
        console_.storeGlyph(i < text_.size() ? static_cast<std::uint8_t>(text_[i]) : ' ');
    }
    if (cover == text_.size()) end_ = {console_.cursorRow(), console_.cursorColumn()};
    shown_ = text_.size();
    const Place cursor = placeOf(pos_);
    console_.moveCursor(cursor.row, cursor.column);
}

// A row the text already has is written again where it stands; only a new
// row is reached by a line end, which scrolls the window at the bottom. (On
// row 25 the line end always scrolls, so it must not be repeated.)
void LineEditor::goToRow(std::size_t index) {
    if (index < rows_.size()) {
        console_.moveCursor(rows_[index], 1);
        return;
    }
    const int scrollsBefore = console_.screen().scrolls;
    console_.lineEnd();
    if (console_.screen().scrolls != scrollsBefore) followScroll();
    rows_.push_back(console_.cursorRow());
}

void LineEditor::followScroll() {
    // The window moved up a row under the text; row 25 never moves.
    const auto up = [](int& row) {
        if (row <= kWindowRows && row > 1) --row;
    };
    up(start_.row);
    up(end_.row);
    for (Place& place : places_) up(place.row);
    for (int& row : rows_) up(row);
}

LineEditor::Place LineEditor::placeOf(std::size_t position) const {
    return position < text_.size() ? places_[position] : end_;
}

// ---- the edits ----

bool LineEditor::typeChar(std::uint8_t code) {
    if (!insert_ && pos_ < text_.size()) {
        text_[pos_++] = static_cast<char>(code);
        return true;
    }
    if (text_.size() >= kMaxLength) {
        console_.beep();
        return false;
    }
    text_.insert(pos_++, 1, static_cast<char>(code));
    return true;
}

void LineEditor::backspace(std::uint8_t) {
    if (pos_ > 0) {
        text_.erase(--pos_, 1);
    } else if (!text_.empty()) {
        text_.erase(0, 1);  // at the start it takes the character under the cursor
    }
}

void LineEditor::deleteChar(std::uint8_t) {
    if (pos_ < text_.size()) text_.erase(pos_, 1);
}

void LineEditor::left(std::uint8_t) {
    if (pos_ > 0) --pos_;
}

void LineEditor::right(std::uint8_t) {
    if (pos_ < text_.size()) {
        ++pos_;
    } else {
        typeChar(' ');
    }
}

void LineEditor::wordLeft(std::uint8_t) {
    while (pos_ > 0 && !isWordChar(text_[pos_ - 1])) --pos_;
    while (pos_ > 0 && isWordChar(text_[pos_ - 1])) --pos_;
}

void LineEditor::wordRight(std::uint8_t) {
    while (pos_ < text_.size() && isWordChar(text_[pos_])) ++pos_;
    while (pos_ < text_.size() && !isWordChar(text_[pos_])) ++pos_;
}

void LineEditor::erase(std::uint8_t) {
    text_.clear();
    pos_ = 0;
}

// All the blanks or none: a Tab that would make the text too long is refused.
void LineEditor::tab(std::uint8_t) {
    const std::size_t blanks = kTabWidth - pos_ % kTabWidth;
    const std::size_t length =
        insert_ ? text_.size() + blanks : std::max(text_.size(), pos_ + blanks);
    if (length > kMaxLength) {
        console_.beep();
        return;
    }
    for (std::size_t i = 0; i < blanks; ++i) typeChar(' ');
}

void LineEditor::breakEntry(std::uint8_t) {
    // The break report is written where the text ends.
    pos_ = text_.size();
    console_.moveCursor(end_.row, end_.column);
    throw BreakRequested{};
}

}  // namespace lumavorn
