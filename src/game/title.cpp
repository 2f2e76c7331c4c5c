/*
 * Plays the title as a fixed sequence of console writes, then waits for the key that answers the
 * sound question. Movement comes from writing the same text at successive columns or rows, with
 * one frameDone() after each step, which leaves the pacing to the context's pacer.
 */
#include "game/title.h"

#include "game/flow_steps.h"
#include "game/texts.h"

namespace lumavorn {
namespace {

// One frame of a sliding text: position, write, end the line.
void frame(GameContext& context, int row, int column, std::string_view text) {
    context.console.locate(row, column);
    context.console.writeLine(text);
    context.pacer.frameDone();
}

// Both ends are drawn: from 1 to 36 makes 36 frames.
void slideRight(GameContext& context, int row, int from, int to, std::string_view text) {
    for (int x = from; x <= to; ++x) frame(context, row, x, text);
}

void slideLeft(GameContext& context, int row, int from, int to, std::string_view text) {
    for (int x = from; x >= to; --x) frame(context, row, x, text);
}

void riseTrivia(GameContext& context) {
    for (int y = 23; y >= 12; --y) {
        context.console.locate(y, 37);
        context.console.writeLine(texts::Trivia);
        // Blanks the row where the previous frame left the word, so that it climbs without a
        // trail.
        context.console.locate(y + 1, 37);
        context.console.writeLine(texts::SixBlanks);
        context.pacer.frameDone();
    }
}

}  // namespace

void showTitle(GameContext& context) {
    TextConsole& console = context.console;
    slideRight(context, 2, 1, 36, texts::FirstName);
    slideLeft(context, 3, 74, 38, texts::Surname);
    console.locate(5, 36);
    console.writeLine(texts::Presents);
    slideRight(context, 10, 1, 37, texts::BannerLeft1);
    slideLeft(context, 10, 77, 40, texts::BannerRight1);
    slideRight(context, 11, 1, 37, texts::BannerLeft2);
    slideLeft(context, 11, 77, 40, texts::BannerRight2);
    riseTrivia(context);
    console.locate(14, 35);
    console.writeLine(texts::Version);
    console.locate(18, 1);
    console.writeLine(texts::SoundQuestion);

    context.state.soundKey = awaitKey(console);
    const std::string& key = context.state.soundKey;
    // Any key but Y or y, an empty one included, turns the sound off.
    context.state.soundOn = (key == "Y" || key == "y") ? 1.0f : 0.0f;
}

}  // namespace lumavorn
