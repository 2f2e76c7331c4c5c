// The console's screen operations with any arguments, each screen sent
// through the terminal encoder to a strict little terminal. After every
// operation the terminal must show exactly the console's cells, colours and
// cursor, and must never have been sent a byte it does not expect (no byte
// of a text ever reaches it as a control character).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/program_end.h"
#include "console/text_console.h"
#include "fuzz_check.h"
#include "support/mini_terminal.h"
#include "terminal/frame_encoder.h"

namespace lumavorn {
namespace {

using testing::MiniTerminal;
using testing::TermCell;

// The SGR colour that shows PC colour n.
int sgrColour(int n) {
    constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return (n & 8) + kOrder[n & 7];
}

class TerminalSink final : public ScreenSink {
  public:
    explicit TerminalSink(RendererOptions options) : encoder_(options) {
        terminal_.feed(encoder_.start());
    }

    void present(const Screen& screen) override {
        FUZZ_CHECK(screen.cursorRow >= 1 && screen.cursorRow <= kRows);
        FUZZ_CHECK(screen.cursorColumn >= 1 && screen.cursorColumn <= kColumns + 1);
        terminal_.feed(encoder_.frame(screen));
        expectShows(screen);
    }

    void finish(const Screen& screen) {
        terminal_.feed(encoder_.finish(screen));
        FUZZ_CHECK(terminal_.errors().empty());
        FUZZ_CHECK(terminal_.cursorVisible());
    }

  private:
    void expectShows(const Screen& screen) const {
        FUZZ_CHECK(terminal_.errors().empty());
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= kColumns; ++c) {
                const Cell& cell = screen.at(r, c);
                const TermCell& shown = terminal_.at(r, c);
                FUZZ_CHECK(shown.ch == cp437::glyph(cell.ch));
                FUZZ_CHECK(shown.fg == sgrColour(cell.attr & 15));
                FUZZ_CHECK(shown.bg == sgrColour((cell.attr >> 4) & 7));
                FUZZ_CHECK(shown.blink == ((cell.attr & 0x80) != 0));
            }
        }
        FUZZ_CHECK(!terminal_.syncOpen());
        FUZZ_CHECK(terminal_.cursorVisible() == (screen.cursorShape != CursorShape::Hidden));
    }

    FrameEncoder encoder_;
    MiniTerminal terminal_{kRows, kColumns};
};

std::optional<int> maybe(FuzzedDataProvider& input, int low, int high) {
    if (input.ConsumeBool()) return std::nullopt;
    return input.ConsumeIntegralInRange(low, high);
}

float numberFrom(FuzzedDataProvider& input) {
    // Counts as the game holds them, and any float at all.
    if (input.ConsumeBool()) return static_cast<float>(input.ConsumeIntegralInRange(-70000, 70000));
    return input.ConsumeFloatingPoint<float>();
}

void operate(TextConsole& console, FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 8)) {
        case 0:
            return console.write(input.ConsumeRandomLengthString(200));
        case 1:
            return console.writeLine(input.ConsumeRandomLengthString(200));
        case 2:
            return console.writeNumber(numberFrom(input));
        case 3:
            return console.writeNumberLine(numberFrom(input));
        case 4: {
            const auto row = maybe(input, -2, 27);
            return console.locate(row, maybe(input, -2, 82));
        }
        case 5: {
            const auto foreground = maybe(input, -1, 33);
            const auto background = maybe(input, -1, 17);
            return console.setColours(foreground, background, maybe(input, -1, 17));
        }
        case 6:
            return console.clear();
        case 7:
            console.setCursorShape(static_cast<CursorShape>(input.ConsumeIntegralInRange(0, 2)));
            return console.present();
        default:
            // The reports' teletype output, which follows other rules.
            console.writePlain(input.ConsumeRandomLengthString(100));
            return console.present();
    }
}

}  // namespace
}  // namespace lumavorn

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumavorn;
    FuzzedDataProvider input(data, size);
    RendererOptions options;
    options.truecolor = input.ConsumeBool();
    options.syncUpdates = input.ConsumeBool();
    options.backgroundColourErase = input.ConsumeBool();
    TerminalSink sink(options);
    Keyboard keyboard;
    TextConsole console(sink, keyboard);
    while (input.remaining_bytes() > 0) {
        try {
            operate(console, input);
        } catch (const FatalError&) {
            // An argument out of range: refused, and the console goes on as it was.
        }
    }
    sink.finish(console.screen());
    return 0;
}
