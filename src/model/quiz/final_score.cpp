/*
 * Writes the end screen to the console from top to bottom and notes the same score and verdict in
 * the context's result. The end path decides the number scored against and whether the screen is
 * cleared first; the remaining steps are shared. The bank's texts are read before the bank is
 * closed, and the coda comes before the last prompt.
 */
#include "quiz/final_score.h"

#include <algorithm>

#include "bank/question_bank.h"
#include "bank/question_picker.h"
#include "console/number_text.h"
#include "flow/empty_lines.h"
#include "quiz/quiz_texts.h"
#include "quiz/result_text.h"
#include "quiz/verdict.h"
#include "sound/music_player.h"
#include "sound/tunes.h"

namespace lumavorn {
namespace {

// The score row as the console wrote it, noted for the result.
void noteScore(GameContext& context, float questions, std::string_view verdict) {
    const std::string scoreLine = numberText(context.state.correctCount) +
                                  std::string(texts::RightOutOf) + numberText(questions);
    // The date is optional: with no today function set, nullopt is passed on instead of calling
    // it.
    const auto date = context.today ? std::optional(context.today()) : std::nullopt;
    noteFinalScore(context.result, scoreLine, verdict, context.bank.texts(), date);
}

}  // namespace

void finishGame(GameContext& context, EndPath kind) {
    TextConsole& console = context.console;
    const GameState& state = context.state;
    const AuthorTexts& texts = context.bank.texts();
    // A set count ends the game like a bank that has run out, after that many.
    const float asked = texts.count ? std::min(state.recordCount, static_cast<float>(*texts.count))
                                    : state.recordCount;
    // Ending at question 3 scores against 3. A bank of 20 that ran out scores against 20, although
    // the question number is then 21.
    const float questions = kind == EndPath::EndRequested ? state.questionNumber : asked;
    if (kind == EndPath::EndRequested) {
        console.clear();
    } else {
        console.writeLine(texts::AllExhausted);
        writeEmptyLines(console, 2);
    }
    console.writeNumber(state.correctCount);
    console.write(texts::RightOutOf);
    console.writeNumberLine(questions);
    writeEmptyLines(console, 1);
    const std::string_view verdict = verdictFor(questions, state.correctCount, texts.verdicts);
    console.writeLine(verdict);
    noteScore(context, questions, verdict);
    writeEmptyLines(console, 1);
    context.bank.closeBank();
    writeEmptyLines(console, 3);
    if (context.soundIsOn()) tunes::playCoda(context.player);
    console.inputLine(texts::PressEnterToEnd, false);
}

}  // namespace lumavorn
