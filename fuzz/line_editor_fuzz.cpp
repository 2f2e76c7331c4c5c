// Arbitrary key presses into a line entry that starts anywhere on the
// screen, the bottom row and a pending wrap included. The entry must stay
// within its limits, and where it cannot scroll the screen must show exactly
// its text: characters from the start place on, blanks where a longer text
// stood, everything else untouched.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "console/line_editor.h"
#include "console/program_end.h"
#include "fuzz_check.h"

namespace lumavorn {
namespace {

constexpr std::uint8_t kMarker = 0xB0;  // fills the screen before the entry
constexpr std::size_t kWindowCells = kWindowRows * kColumns;

class CheckingSink final : public ScreenSink {
  public:
    void present(const Screen& screen) override {
        FUZZ_CHECK(screen.cursorRow >= 1 && screen.cursorRow <= kRows);
        FUZZ_CHECK(screen.cursorColumn >= 1 && screen.cursorColumn <= kColumns + 1);
    }
};

// Cells counted from row 1, column 1; column 81 is the first cell of the next row.
std::size_t linear(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
}

void fillScreen(TextConsole& console) {
    for (int row = 1; row <= kRows; ++row) {
        console.moveCursor(row, 1);
        for (int column = 1; column <= kColumns; ++column) console.storeGlyph(kMarker);
    }
}

KeyPress keyFrom(FuzzedDataProvider& input) {
    const auto scanCode = input.ConsumeIntegral<std::uint8_t>();
    const auto character = input.ConsumeIntegral<std::uint8_t>();
    const auto modifiers = input.ConsumeIntegral<std::uint8_t>();
    // Bit 4 is never a modifier: it says whether the key has a character.
    const int charCode = (modifiers & 0x10) ? -1 : character;
    return KeyPress{scanCode, charCode, static_cast<std::uint8_t>(modifiers & ~0x10)};
}

// The screen of an entry that has not scrolled: from `start`, the text, then
// blanks up to the longest text shown so far, then the marker again.
void checkScreen(const TextConsole& console, const LineEditor& editor, std::size_t start,
                 std::size_t longest) {
    const std::string& text = editor.text();
    for (std::size_t cell = 0; cell < kRows * kColumns; ++cell) {
        const std::uint8_t shown = console.screen().cells[cell].ch;
        if (cell < start || cell >= start + longest) {
            FUZZ_CHECK(shown == kMarker);
        } else if (cell < start + text.size()) {
            FUZZ_CHECK(shown == static_cast<std::uint8_t>(text[cell - start]));
        } else {
            FUZZ_CHECK(shown == ' ');
        }
    }
    FUZZ_CHECK(linear(console.cursorRow(), console.cursorColumn()) == start + editor.position());
}

}  // namespace
}  // namespace lumavorn

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumavorn;
    FuzzedDataProvider input(data, size);
    CheckingSink sink;
    Keyboard keyboard;
    TextConsole console(sink, keyboard);
    fillScreen(console);
    const int row = input.ConsumeIntegralInRange(1, kRows);
    const int column = input.ConsumeIntegralInRange(1, kColumns + 1);
    console.moveCursor(row, column);

    const std::size_t start = linear(row, column);
    const bool cannotScroll = start + LineEditor::kMaxLength <= kWindowCells;
    LineEditor editor(console);
    std::size_t longest = 0;
    try {
        while (!editor.finished() && input.remaining_bytes() >= 3) {
            editor.apply(keyFrom(input));
            FUZZ_CHECK(editor.text().size() <= LineEditor::kMaxLength);
            FUZZ_CHECK(editor.position() <= editor.text().size());
            longest = std::max(longest, editor.text().size());
            if (cannotScroll) checkScreen(console, editor, start, longest);
        }
    } catch (const BreakRequested&) {
        // Ctrl+C ends the entry with the cursor after the text.
        FUZZ_CHECK(editor.position() == editor.text().size());
    }
    return 0;
}
