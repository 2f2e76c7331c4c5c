#include "game/info_screens.h"

#include <string>

#include "bank/question_bank.h"
#include "bank/question_picker.h"
#include "flow/await_key.h"
#include "flow/empty_lines.h"
#include "game/texts.h"
#include "sound/music_player.h"
#include "sound/tunes.h"

namespace lumavorn {
namespace {

template <typename Lines>
void writeLines(TextConsole& console, const Lines& lines) {
    for (std::string_view line : lines) console.writeLine(line);
}

// A line whose text starts in the given column, after an optional label.
std::string atColumn(std::string_view label, int column, std::string_view text) {
    std::string line(label);
    line.resize(static_cast<std::size_t>(column - 1), ' ');
    line += text;
    return line;
}

}  // namespace

void showCredits(GameContext& context) {
    TextConsole& console = context.console;
    console.clear();
    console.writeLine(texts::CreditsHeading);
    writeEmptyLines(console, 1);
    writeLines(console, texts::CreditsProse);
    writeEmptyLines(console, 2);
    console.writeLine(atColumn("", texts::SignatureColumn, texts::Signature));
    writeEmptyLines(console, 1);
    if (context.soundIsOn()) {
        console.locate(25, 24);
        console.write(texts::PleaseWaitForMusic);
        // Each test of the flag is a step: a sound key pressed while a phrase
        // was being handed over acts here and stops the theme.
        tunes::playTheme(context.player, [&] {
            console.keyboard().runPendingTraps();
            return context.soundIsOn();
        });
    }
    console.locate(25, 24);
    console.write(texts::WaitLineEraser);
    console.locate(23, 1);
    console.inputLine(texts::PressEnterToContinue, true);
}

void showAppeal(GameContext& context) {
    TextConsole& console = context.console;
    console.clear();
    writeLines(console, texts::AppealProse);
    writeEmptyLines(console, 2);
    console.writeLine(atColumn(texts::AddressLabel, texts::AddressColumn, texts::Address[0]));
    console.writeLine(atColumn("", texts::AddressColumn, texts::Address[1]));
    console.writeLine(atColumn("", texts::AddressColumn, texts::Address[2]));
    writeEmptyLines(console, 3);
    console.writeLine(texts::InstructionsQuestion);
    for (;;) {
        context.state.instructionsKey = awaitKey(console);
        const std::string& key = context.state.instructionsKey;
        if (key == "Y" || key == "y") {
            showInstructions(context);
            return;
        }
        if (key == "N" || key == "n") return;
    }
}

void showInstructions(GameContext& context) {
    TextConsole& console = context.console;
    console.setColours(4, 0, std::nullopt);
    console.clear();
    console.writeLine(texts::InstructionsHeading);
    writeEmptyLines(console, 1);
    writeLines(console, texts::InstructionsProse);
    console.locate(25, 20);
    console.write(texts::PressAnyKey);
    awaitKey(console);
}

}  // namespace lumavorn
