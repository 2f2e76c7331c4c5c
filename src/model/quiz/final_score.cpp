#include "quiz/final_score.h"

#include "bank/question_bank.h"
#include "bank/question_picker.h"
#include "flow/empty_lines.h"
#include "quiz/quiz_texts.h"
#include "quiz/verdict.h"
#include "sound/music_player.h"
#include "sound/tunes.h"

namespace lumavorn {
void finishGame(GameContext& context, EndPath kind) {
    TextConsole& console = context.console;
    const GameState& state = context.state;
    const float questions =
        kind == EndPath::EndRequested ? state.questionNumber : state.recordCount;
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
    console.writeLine(verdictFor(questions, state.correctCount));
    writeEmptyLines(console, 1);
    context.bank.closeBank();
    writeEmptyLines(console, 3);
    if (context.soundIsOn()) tunes::playCoda(context.player);
    console.inputLine(texts::PressEnterToEnd, false);
}

}  // namespace lumavorn
