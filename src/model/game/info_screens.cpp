/*
 * Draws three full screens on the text console, each by clearing it and writing rows from the top,
 * with the author's texts from the bank standing in for the game's own where they are given. The
 * appeal, or the author's notes in its place, ends in a Y or N question; a yes opens the
 * instructions from inside that question, so a caller does not call for them itself. The texts are
 * looked up as a screen is drawn and have to be in the bank by then.
 */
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
    // Columns count from 1, so column 46 pads the label to 45 characters and the text starts in
    // the next; a longer label is cut.
    line.resize(static_cast<std::size_t>(column - 1), ' ');
    line += text;
    return line;
}

// The author's text where the bank gives one, else the game's own.
std::string_view either(const std::optional<std::string>& author, std::string_view own) {
    // The view points into the author's string and is good only while that string lives.
    return author ? std::string_view(*author) : own;
}

// The author's paragraphs fill the rows the game's own prose takes.
template <typename Lines>
void writeProse(TextConsole& console, const std::optional<std::vector<std::string>>& author,
                const Lines& own, std::size_t rows) {
    if (!author) return writeLines(console, own);
    writeLines(console, *author);
    // Empty rows hold what follows in place: 3 author's lines in 7 rows leave 4 empty.
    writeEmptyLines(console, static_cast<int>(rows - author->size()));
}

void askForInstructions(GameContext& context) {
    for (;;) {
        // Kept before the test, so a refused key is stored too, until Y or N overwrites it.
        context.state.instructionsKey = awaitKey(context.console);
        const std::string& key = context.state.instructionsKey;
        if (key == "Y" || key == "y") {
            showInstructions(context);
            return;
        }
        if (key == "N" || key == "n") return;
    }
}

// The author's notes in the appeal's place: up to 19 rows, then the question.
void showNotes(GameContext& context, const std::vector<std::string>& notes) {
    TextConsole& console = context.console;
    console.clear();
    writeLines(console, notes);
    console.locate(20, 1);
    console.writeLine(texts::InstructionsQuestion);
    askForInstructions(context);
}

}  // namespace

void showCredits(GameContext& context) {
    TextConsole& console = context.console;
    const AuthorTexts& author = context.bank.texts();
    console.clear();
    console.writeLine(either(author.creditsHeading, texts::CreditsHeading));
    writeEmptyLines(console, 1);
    writeProse(console, author.credits, texts::CreditsProse, texts::CreditsProse.size());
    writeEmptyLines(console, 2);
    console.writeLine(
        atColumn("", texts::SignatureColumn, either(author.signature, texts::Signature)));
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
    // Written with the sound off too, where it lays blanks in the current colours.
    console.write(texts::WaitLineEraser);
    console.locate(23, 1);
    console.inputLine(texts::PressEnterToContinue, true);
}

void showAppeal(GameContext& context) {
    TextConsole& console = context.console;
    if (const auto& notes = context.bank.texts().notes) return showNotes(context, *notes);
    console.clear();
    // No cursor move places the question: 11 prose rows, 2 empty, 3 of address and 3 empty put it
    // on row 20, so one more prose line would push it down.
    writeLines(console, texts::AppealProse);
    writeEmptyLines(console, 2);
    console.writeLine(atColumn(texts::AddressLabel, texts::AddressColumn, texts::Address[0]));
    console.writeLine(atColumn("", texts::AddressColumn, texts::Address[1]));
    console.writeLine(atColumn("", texts::AddressColumn, texts::Address[2]));
    writeEmptyLines(console, 3);
    console.writeLine(texts::InstructionsQuestion);
    askForInstructions(context);
}

void showInstructions(GameContext& context) {
    TextConsole& console = context.console;
    // Set before the clear, so the whole screen turns red on black; the colours recorded in the
    // game state stay as they were.
    console.setColours(4, 0, std::nullopt);
    const AuthorTexts& author = context.bank.texts();
    console.clear();
    console.writeLine(either(author.instructionsHeading, texts::InstructionsHeading));
    writeEmptyLines(console, 1);
    if (author.instructions) {
        writeLines(console, *author.instructions);
    } else {
        writeLines(console, texts::InstructionsProse);
    }
    console.locate(25, 20);
    console.write(texts::PressAnyKey);
    awaitKey(console);
}

}  // namespace lumavorn
