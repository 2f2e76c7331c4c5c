/*
 * Plays one question from loading its record to the reply. askQuestion draws the screen and stores
 * the typed line in the game state, where judge finds it, so the record and the answer must both
 * be in place before judge runs. The verdict then goes to the screen, the count, the sound and the
 * result.
 */
#include "quiz/question_screen.h"

#include "bank/question_bank.h"
#include "bank/question_picker.h"
#include "console/rounding.h"
#include "flow/empty_lines.h"
#include "quiz/judging.h"
#include "quiz/quiz_texts.h"
#include "quiz/result_text.h"
#include "sound/music_player.h"
#include "sound/tunes.h"

namespace lumavorn {
namespace {

void writeHeader(TextConsole& console, const GameState& state) {
    console.write(texts::QuestionLabel);
    console.writeNumber(state.questionNumber);
    console.write(texts::CorrectLabel);
    console.writeNumberLine(state.correctCount);
}

}  // namespace

bool judge(GameContext& context) {
    GameState& state = context.state;
    const bool correct = judgeAnswer(state, context.bank.record()) == JudgeOutcome::Correct;
    if (correct) {
        context.console.writeLine(texts::CorrectVerdict);
        state.correctCount = state.correctCount + 1;
        if (context.soundIsOn()) tunes::playCorrectJingle(context.player, state.correctJingle);
    } else {
        context.console.writeLine(texts::WrongVerdict);
        if (context.soundIsOn()) tunes::playWrongBuzz(context.player);
    }
    return correct;
}

bool askQuestion(GameContext& context) {
    TextConsole& console = context.console;
    GameState& state = context.state;
    context.bank.readRecord(wholeNumber(state.currentRecord, site::GameRecordNumber));
    const QuestionRecord& record = context.bank.record();
    // The header comes before the judging: a player with 3 right still sees 3 while answering, and
    // the count grows afterwards.
    writeHeader(console, state);
    writeEmptyLines(console, 2);
    console.writeLine(record.questionText);
    writeEmptyLines(console, 1);
    console.writeLine(texts::EnterTheAnswer);
    state.typedAnswer = console.rawLine(texts::AnswerPrompt);
    const std::string typed = state.typedAnswer;  // judging upper-cases it
    writeEmptyLines(console, 2);
    // judge writes the verdict and plays the cue while these arguments are evaluated; noteAnswer's
    // body runs after that.
    noteAnswer(context.result, record, typed, judge(context));
    writeEmptyLines(console, 2);
    console.writeLine(texts::AcceptableAnswers);
    // Empty answers are written too, as blank rows, and the rows below depend on them.
    for (const auto& answer : record.answers) console.writeLine(answer);
    writeEmptyLines(console, 2);
    state.continueReply = console.inputLine(texts::ContinuePrompt, true);
    return state.continueReply == texts::EndLower || state.continueReply == texts::EndUpper;
}

}  // namespace lumavorn
