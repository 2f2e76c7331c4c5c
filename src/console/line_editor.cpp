#include "console/line_editor.h"

#include <algorithm>
#include <chrono>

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

// The keys of the entry. Codes that no row names are ignored.
const LineEditor::Binding LineEditor::kBindings[] = {
    {false, 32, 255, &E::type, InsertAfter::Unchanged},
    {false, 1, 1, &E::type, InsertAfter::Unchanged},    // Ctrl+A
    {false, 4, 4, &E::type, InsertAfter::Unchanged},    // Ctrl+D
    {false, 15, 17, &E::type, InsertAfter::Unchanged},  // Ctrl+O, Ctrl+P, Ctrl+Q
    {false, 19, 19, &E::type, InsertAfter::Unchanged},  // Ctrl+S
    {false, 22, 26, &E::type, InsertAfter::Unchanged},  // Ctrl+V .. Ctrl+Z
    {false, 13, 13, &E::enter, InsertAfter::Off},
    {false, 8, 8, &E::backspace, InsertAfter::Unchanged},
    {true, 0x53, 0x53, &E::deleteChar, InsertAfter::Unchanged},
    {true, 0x4B, 0x4B, &E::left, InsertAfter::Off},
    {false, 29, 29, &E::left, InsertAfter::Off},
    {true, 0x4D, 0x4D, &E::right, InsertAfter::Off},
    {false, 28, 28, &E::right, InsertAfter::Off},
    {true, 0x47, 0x47, &E::home, InsertAfter::Off},
    {false, 11, 11, &E::home, InsertAfter::Off},
    {true, 0x4F, 0x4F, &E::end, InsertAfter::Off},
    {false, 14, 14, &E::end, InsertAfter::Off},
    {true, 0x73, 0x73, &E::wordLeft, InsertAfter::Off},   // Ctrl+Left
    {false, 2, 2, &E::wordLeft, InsertAfter::Off},        // Ctrl+B
    {true, 0x74, 0x74, &E::wordRight, InsertAfter::Off},  // Ctrl+Right
    {false, 6, 6, &E::wordRight, InsertAfter::Off},       // Ctrl+F
    {true, 0x75, 0x75, &E::cutToEnd, InsertAfter::Off},   // Ctrl+End
    {false, 5, 5, &E::cutToEnd, InsertAfter::Off},        // Ctrl+E
    {false, 27, 27, &E::erase, InsertAfter::Off},         // Esc
    {false, 21, 21, &E::erase, InsertAfter::Off},         // Ctrl+U
    {false, 9, 9, &E::tab, InsertAfter::Unchanged},
    {true, 0x52, 0x52, &E::toggleInsert, InsertAfter::Unchanged},
    {false, 18, 18, &E::toggleInsert, InsertAfter::Unchanged},  // Ctrl+R
    {false, 20, 20, &E::nothing, InsertAfter::Unchanged},       // Ctrl+T: the legend stays off
    {false, 10, 10, &E::nothing, InsertAfter::Off},             // Ctrl+J
    {false, 3, 3, &E::breakEntry, InsertAfter::Unchanged},      // Ctrl+C
    {false, 7, 7, &E::refuse, InsertAfter::Unchanged},
    {false, 12, 12, &E::refuse, InsertAfter::Unchanged},
    {false, 30, 31, &E::refuse, InsertAfter::Unchanged},
    {true, 0x48, 0x48, &E::refuse, InsertAfter::Unchanged},  // Up
    {true, 0x50, 0x50, &E::refuse, InsertAfter::Unchanged},  // Down
    {true, 0x49, 0x49, &E::refuse, InsertAfter::Unchanged},  // PgUp
    {true, 0x51, 0x51, &E::refuse, InsertAfter::Unchanged},  // PgDn
    {true, 0x76, 0x77, &E::refuse, InsertAfter::Unchanged},  // Ctrl+PgDn, Ctrl+Home
    {true, 0x84, 0x84, &E::refuse, InsertAfter::Unchanged},  // Ctrl+PgUp
    {true, 0x0F, 0x0F, &E::refuse, InsertAfter::Unchanged},  // Shift+Tab
    {true, 0x10, 0x32, &E::refuse, InsertAfter::Unchanged},  // Alt with a letter
    {true, 0x78, 0x83, &E::refuse, InsertAfter::Unchanged},  // Alt with a digit
    {true, 0x54, 0x71, &E::refuse, InsertAfter::Unchanged},  // F1..F10 with Shift, Ctrl, Alt
    {true, 0x87, 0x8C, &E::refuse, InsertAfter::Unchanged},  // F11, F12 with Shift, Ctrl, Alt
};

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
    const auto matches = [&](const Binding& b) {
        return b.extended == code->extended && code->code >= b.first && code->code <= b.last;
    };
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
                raiseFatal(messages::InputPastEndOfFile, FailureModule::Keyboard,
                           messages::kInputPastEndSite);
            case Keyboard::Next::Failed:
                raiseFatal(messages::DeviceIoError, FailureModule::Keyboard,
                           messages::kEntryInputFailedSite);
            case Keyboard::Next::Empty:
                keyboard.waitForActivity(seen, kWaitPass);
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
