// The end-of-program reports. They are written like a teletype, not by the
// writing rules: they wrap right after column 80, a line feed on row 25
// scrolls all 25 rows, and the characters keep the colours of their cells.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "console/messages.h"
#include "console/text_console.h"

namespace lumavorn {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr auto kPauseBeforeKeyWait = std::chrono::milliseconds(300);
constexpr auto kKeyWaitPass = std::chrono::milliseconds(500);

// "MMMM:SSSS": the failing module and the place inside it.
std::string reportAddress(const FatalError& error) {
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(error.module),
                  static_cast<unsigned>(error.site));
    return text;
}

std::string reportLine(const FatalError& error) {
    using namespace messages;
    std::string line = error.message;
    for (std::string_view part :
         {ReportIn, ReportLine, ReportNoLine, ReportModule, ReportModuleName, ReportAt}) {
        line += part;
    }
    return line + reportAddress(error);
}

}  // namespace

void TextConsole::writePlain(std::string_view bytes) {
    for (char byte : bytes) plainByte(static_cast<std::uint8_t>(byte));
}

void TextConsole::plainByte(std::uint8_t byte) {
    if (byte == '\r') {
        screen_.cursorColumn = 1;
        return;
    }
    if (byte == '\n') {
        plainLineFeed();
        return;
    }
    if (screen_.cursorColumn > kColumns) plainNewRow();  // a pending wrap left by the game
    screen_.at(screen_.cursorRow, screen_.cursorColumn).ch = byte;
    if (++screen_.cursorColumn > kColumns) {
        screen_.runsOn[static_cast<std::size_t>(screen_.cursorRow - 1)] = true;
        plainNewRow();
    }
}

void TextConsole::plainNewRow() {
    screen_.cursorColumn = 1;
    plainLineFeed();
}

void TextConsole::plainLineFeed() {
    if (screen_.cursorRow < kRows) {
        ++screen_.cursorRow;
        return;
    }
    // All 25 rows move up; the new bottom row takes the colours of the cell
    // under the cursor.
    const std::uint8_t attribute = screen_.at(kRows, std::min(screen_.cursorColumn, kColumns)).attr;
    auto& cells = screen_.cells;
    std::copy(cells.begin() + kColumns, cells.end(), cells.begin());
    for (int column = 1; column <= kColumns; ++column) screen_.at(kRows, column) = {' ', attribute};
    std::copy(screen_.runsOn.begin() + 1, screen_.runsOn.end(), screen_.runsOn.begin());
    screen_.runsOn.back() = false;
}

void TextConsole::fatalReport(const FatalError& error) {
    setCursorShape(CursorShape::Hidden);
    writePlain(kCrLf);
    present();
    writePlain(reportLine(error));
    present();
    writePlain(kCrLf);
    present();
    endReport();
}

void TextConsole::breakReport() {
    setCursorShape(CursorShape::Hidden);
    keyboard_.discardTypeAhead();
    writePlain(messages::Break);
    present();
    endReport();
}

void TextConsole::endReport() {
    runProgramEndHooks();
    if (!interactive_) return;
    writePlain(kCrLf);
    writePlain(messages::HitAnyKey);
    present();
    // A short pause, so that keys hit with the failure do not answer the prompt.
    keyboard_.waitForActivity(keyboard_.activity(), kPauseBeforeKeyWait);
    keyboard_.discardTypeAhead();
    keyboard_.setTrapsActive(false);  // every key answers, hot keys included
    waitForAnyKey();
    writePlain(kCrLf);
    present();
}

void TextConsole::waitForAnyKey() {
    KeyPress key;
    for (;;) {
        const std::uint64_t seen = keyboard_.activity();
        if (keyboard_.takeKey(key) != Keyboard::Next::Empty) return;
        keyboard_.awaitActivity(seen, kKeyWaitPass);
    }
}

void TextConsole::onProgramEnd(std::function<void()> hook) {
    endHooks_.push_back(std::move(hook));
}

void TextConsole::runProgramEndHooks() {
    // Each hook runs once, whichever end comes first; none may stop the others.
    std::vector<std::function<void()>> hooks = std::exchange(endHooks_, {});
    for (auto& hook : hooks) {
        try {
            hook();
        } catch (...) {
        }
    }
}

}  // namespace lumavorn
