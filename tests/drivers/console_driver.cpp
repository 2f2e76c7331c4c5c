// Runs scripted text-console operations on the terminal renderer, for the
// end-to-end tests: the console's rules as a terminal shows them.
//   console_driver SCENARIO      (write128, colours, fatal, title, entry10, entry25)
// Typed bytes reach the console's keyboard as plain character keys.
#include <cstdio>
#include <map>
#include <string>

#include "console/keyboard.h"
#include "console/messages.h"
#include "console/text_console.h"
#include "driver_io.h"
#include "game/title.h"
#include "support/frame_pacers.h"
#include "terminal/screen_renderer.h"
#include "terminal/terminal_session.h"
#include "terminal/transcript_sink.h"

namespace lumavorn::drivers {
namespace {

void startUp(TextConsole& console) {
    console.selectTextMode();
    console.setColours(2, 0, 0);
    console.hideSoftKeys();
    console.clear();
}

void waitForKey(TextConsole& console) {
    while (console.pollKey().empty() && !console.keyboard().breakNoted()) {
        console.waitForKeyboard();
    }
}

void write128(TextConsole& console) {
    startUp(console);
    std::string text;
    for (int i = 0; i < 128; ++i) text += static_cast<char>('A' + i % 26);
    console.writeLine(text);
    console.writeLine("next line");
    waitForKey(console);
}

void colours(TextConsole& console) {
    startUp(console);
    console.setColours(2, 9, 9);
    console.writeLine("green on blue");
    waitForKey(console);
}

void fatal(TextConsole& console) {
    startUp(console);
    console.writeLine("Some output before the failure");
    console.fatalReport(
        FatalError{std::string(messages::IllegalFunctionCall), FailureModule::Console, 0x0001});
}

// Steps 1 to 8 of the title sequence, frame by frame.
void title(TextConsole& console) {
    startUp(console);
    UnpacedFrames unpaced;
    drawTitle(console, unpaced);
    waitForKey(console);
}

// A line entry that starts near the right edge of a row, on a screen whose
// rows are numbered, so scrolling shows.
void entryOnRow(TextConsole& console, int row) {
    startUp(console);
    for (int r = 1; r <= 25; ++r) {
        console.locate(r, 1);
        console.write("row " + std::to_string(r));
    }
    console.locate(row, 61);
    const std::string text = console.rawLine(">> ");
    console.writeLine("typed " + std::to_string(text.size()) + " bytes");
    waitForKey(console);
}

void entry10(TextConsole& console) {
    entryOnRow(console, 10);
}

void entry25(TextConsole& console) {
    entryOnRow(console, 25);
}

const std::map<std::string, void (*)(TextConsole&)> kScenarios = {
    {"write128", write128}, {"colours", colours}, {"fatal", fatal},
    {"title", title},       {"entry10", entry10}, {"entry25", entry25}};

}  // namespace
}  // namespace lumavorn::drivers

int main(int argc, char** argv) {
    using namespace lumavorn;
    const auto scenario = argc > 1 ? drivers::kScenarios.find(argv[1]) : drivers::kScenarios.end();
    if (scenario == drivers::kScenarios.end()) {
        std::fprintf(stderr,
                     "usage: console_driver write128|colours|fatal|title|entry10|entry25\n");
        return 2;
    }
    TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
    const bool terminal = ::isatty(STDOUT_FILENO);
    ScreenRenderer renderer(STDOUT_FILENO);
    TranscriptSink transcript(STDOUT_FILENO);
    if (terminal) renderer.start();
    Keyboard keyboard;
    TextConsole console(terminal ? static_cast<ScreenSink&>(renderer) : transcript, keyboard);
    console.setInteractive(terminal && ::isatty(STDIN_FILENO));
    {
        drivers::InputPump input(
            session, terminal ? &renderer : nullptr,
            [&](unsigned char byte) {
                keyboard.keyPressed(KeyPress{0, byte, 0});
            },
            [&] { keyboard.streamEnded(); });
        try {
            scenario->second(console);
        } catch (const InputExhausted&) {
            // input ended or a terminating signal came: end normally
        } catch (const BreakRequested&) {
            console.breakReport();
        }
    }
    if (terminal) {
        renderer.finish();
    } else {
        transcript.finish();
    }
    session.restore();
    return 0;
}
