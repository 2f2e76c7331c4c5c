#include "game/title.h"

#include "flow/await_key.h"
#include "game/texts.h"

namespace lumavorn {
namespace {

// One frame of a sliding text: position, write, end the line.
void frame(TextConsole& console, FramePacer& pacer, int row, int column, std::string_view text) {
    console.locate(row, column);
    console.writeLine(text);
    pacer.frameDone();
}

void slide(TextConsole& console, FramePacer& pacer, int row, int from, int to,
           std::string_view text) {
    const int step = from <= to ? 1 : -1;
    for (int x = from; x != to + step; x += step) frame(console, pacer, row, x, text);
}

void riseTrivia(TextConsole& console, FramePacer& pacer) {
    for (int y = 23; y >= 12; --y) {
        console.locate(y, 37);
        console.writeLine(texts::Trivia);
        console.locate(y + 1, 37);
        console.writeLine(texts::SixBlanks);
        pacer.frameDone();
    }
}

}  // namespace

void drawTitle(TextConsole& console, FramePacer& pacer) {
    slide(console, pacer, 2, 1, 36, texts::FirstName);
    slide(console, pacer, 3, 74, 38, texts::Surname);
    console.locate(5, 36);
    console.writeLine(texts::Presents);
    slide(console, pacer, 10, 1, 37, texts::BannerLeft1);
    slide(console, pacer, 10, 77, 40, texts::BannerRight1);
    slide(console, pacer, 11, 1, 37, texts::BannerLeft2);
    slide(console, pacer, 11, 77, 40, texts::BannerRight2);
    riseTrivia(console, pacer);
    console.locate(14, 35);
    console.writeLine(texts::Version);
    console.locate(18, 1);
    console.writeLine(texts::SoundQuestion);
}

void showTitle(GameContext& context) {
    drawTitle(context.console, context.pacer);
    context.state.soundKey = awaitKey(context.console);
    const std::string& key = context.state.soundKey;
    context.state.soundOn = (key == "Y" || key == "y") ? 1.0f : 0.0f;
}

}  // namespace lumavorn
