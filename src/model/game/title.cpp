#include "game/title.h"

#include <array>
#include <string>

#include "flow/await_key.h"
#include "game/texts.h"

namespace lumavorn {
namespace {

// The title's words: the author's where the bank gives them, else the game's.
struct TitleWords {
    std::string firstName;
    std::string surname;
    std::array<std::string, 2> banner;
    std::string risingWord;
    std::string version;
};

TitleWords wordsOf(const AuthorTexts& texts) {
    return {
        texts.firstName.value_or(std::string(texts::FirstName.substr(1))),
        texts.surname.value_or(std::string(texts::Surname.substr(0, texts::Surname.size() - 1))),
        texts.banner.value_or(std::array<std::string, 2>{
            std::string(texts::BannerLeft1.substr(1)) + std::string(texts::BannerRight1, 0, 2),
            std::string(texts::BannerLeft2.substr(1)) + std::string(texts::BannerRight2, 0, 2)}),
        texts.risingWord.value_or(std::string(texts::Trivia)),
        texts.version.value_or(std::string(texts::Version))};
}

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

int length(std::string_view text) {
    return static_cast<int>(text.size());
}

// A text slides in from the left, its blank in front wiping its trail, until
// it stands at `column`.
void slideRight(TextConsole& console, FramePacer& pacer, int row, int column,
                std::string_view text) {
    slide(console, pacer, row, 1, column - 1, " " + std::string(text));
}

// A text slides in from the right edge, its blank behind wiping its trail,
// until it stands at `column`.
void slideLeft(TextConsole& console, FramePacer& pacer, int row, int column,
               std::string_view text) {
    const std::string moving = std::string(text) + " ";
    slide(console, pacer, row, 80 - length(moving), column, moving);
}

// A banner word is put together from its halves, which slide towards each other.
void assemble(TextConsole& console, FramePacer& pacer, int row, std::string_view word) {
    const int column = centredColumn(word.size());
    const std::string_view left = word.substr(0, word.size() / 2);
    slideRight(console, pacer, row, column, left);
    slideLeft(console, pacer, row, column + length(left), word.substr(left.size()));
}

void rise(TextConsole& console, FramePacer& pacer, std::string_view word) {
    const int column = centredColumn(word.size());
    const std::string blanks(word.size(), ' ');
    for (int y = 23; y >= 12; --y) {
        console.locate(y, column);
        console.writeLine(word);
        console.locate(y + 1, column);
        console.writeLine(blanks);
        pacer.frameDone();
    }
}

}  // namespace

void drawTitle(TextConsole& console, FramePacer& pacer, const AuthorTexts& texts) {
    const TitleWords words = wordsOf(texts);
    slideRight(console, pacer, 2, centredColumn(words.firstName.size()), words.firstName);
    slideLeft(console, pacer, 3, centredColumn(words.surname.size()), words.surname);
    console.locate(5, 36);
    console.writeLine(texts::Presents);
    assemble(console, pacer, 10, words.banner[0]);
    assemble(console, pacer, 11, words.banner[1]);
    rise(console, pacer, words.risingWord);
    console.locate(14, centredColumn(words.version.size()));
    console.writeLine(words.version);
    console.locate(18, 1);
    console.writeLine(texts::SoundQuestion);
}

void showTitle(GameContext& context) {
    drawTitle(context.console, context.pacer, context.bank.texts());
    context.state.soundKey = awaitKey(context.console);
    const std::string& key = context.state.soundKey;
    context.state.soundOn = (key == "Y" || key == "y") ? 1.0f : 0.0f;
}

}  // namespace lumavorn
