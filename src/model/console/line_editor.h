#pragma once
// The line entry shared by inputLine and rawLine: one text of up to 255
// bytes edited in place on the screen, from the cursor position after the
// prompt, until Enter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/key_codes.h"
#include "console/key_press.h"
#include "console/text_console.h"

namespace lumavorn {

class LineEditor {
  public:
    static constexpr std::size_t kMaxLength = 255;

    explicit LineEditor(TextConsole& console);

    // Edits until Enter and returns the text; the console cursor is left at
    // the editing cursor's screen position. Throws BreakRequested for Ctrl+C
    // or the break key, and FatalError when redirected input ends first.
    std::string run();

    // One key applied as the entry would apply it (the screen follows).
    void apply(const KeyPress& key);
    bool finished() const { return done_; }
    const std::string& text() const { return text_; }
    std::size_t position() const { return pos_; }

    // The key table's terms.
    enum class InsertAfter : std::uint8_t { Unchanged, Off };
    // A range of character codes or of extended codes.
    struct Codes {
        bool extended;
        std::uint8_t first;
        std::uint8_t last;
        bool holds(const KeyCode& code) const {
            return code.extended == extended && code.code >= first && code.code <= last;
        }
    };

  private:
    struct Place {
        int row = 1;
        int column = 1;
    };
    // One row of the key table.
    struct Binding {
        Codes codes;
        void (LineEditor::*edit)(std::uint8_t code);
        InsertAfter insert;
    };
    static const Binding kBindings[];

    KeyPress nextKey();
    void redraw();
    void goToRow(std::size_t index);
    void followScroll();
    Place placeOf(std::size_t position) const;

    bool typeChar(std::uint8_t code);
    void type(std::uint8_t code) { typeChar(code); }
    void enter(std::uint8_t) { done_ = true; }
    void backspace(std::uint8_t);
    void deleteChar(std::uint8_t);
    void left(std::uint8_t);
    void right(std::uint8_t);
    void home(std::uint8_t) { pos_ = 0; }
    void end(std::uint8_t) { pos_ = text_.size(); }
    void wordLeft(std::uint8_t);
    void wordRight(std::uint8_t);
    void cutToEnd(std::uint8_t) { text_.erase(pos_); }
    void erase(std::uint8_t);
    void tab(std::uint8_t);
    void toggleInsert(std::uint8_t) { insert_ = !insert_; }
    void nothing(std::uint8_t) {}
    void refuse(std::uint8_t) { console_.beep(); }
    void breakEntry(std::uint8_t);

    TextConsole& console_;
    std::string text_;
    std::size_t pos_ = 0;
    bool insert_ = false;
    bool done_ = false;
    Place start_;                // where the text begins on the screen
    Place end_;                  // where the character after the text would go
    std::vector<Place> places_;  // the screen place of each character
    std::vector<int> rows_;      // the screen rows the text has reached, first row first
    std::size_t shown_ = 0;      // characters on the screen from the last redraw
};

}  // namespace lumavorn
