/*
 * Plays a game from console set-up to its end screen, with all steps working on one shared
 * context. The order matters: the author's texts are read before the title, the bank is opened
 * before the screens that lead to the quiz, and an empty bank ends the game ahead of them. The
 * quiz then picks and asks until the questions or the author's count run out or the player ends
 * it. Failures, the break and exhausted input leave the steps as exceptions, which endGame turns
 * into a result for the front end.
 */
#include "game/run_game.h"

#include <new>

#include "bank/question_bank.h"
#include "bank/question_picker.h"
#include "console/failure_sites.h"
#include "game/info_screens.h"
#include "game/texts.h"
#include "game/title.h"
#include "hotkeys/hot_keys.h"
#include "quiz/final_score.h"
#include "quiz/question_screen.h"
#include "sound/music_player.h"
#include "sound/tunes.h"

namespace lumavorn {
namespace {

void setUpConsole(GameContext& context) {
    TextConsole& console = context.console;
    console.selectTextMode();
    console.setColours(2, 0, 0);
    console.hideSoftKeys();
    console.clear();
    // The state records the colours just set, because the colour keys step from these values and
    // not from the console's.
    context.state.foreground = 2;
    context.state.background = 0;
}

void showNotes(GameContext& context) {
    TextConsole& console = context.console;
    if (context.soundIsOn()) {
        console.locate(20, 1);
        console.writeLine(texts::MusicCreditNote);
    }
    console.locate(21, 1);
    console.writeLine(texts::SoundToggleNote);
    console.locate(23, 1);
    console.inputLine(texts::PressEnterToContinue, true);
}

void endWithEmptyBank(GameContext& context) {
    context.console.clear();
    context.console.writeLine(texts::DataFileIsEmpty);
    context.console.writeLine("");
    context.bank.closeBank();
}

void startQuiz(GameContext& context) {
    context.console.setColours(3, 0, 0);
    context.console.clear();
    GameState& state = context.state;
    state.questionNumber = 1;
    state.correctCount = 0;
    state.foreground = 3;
    state.background = 0;
}

// An author may set how many questions a game asks: after that many it ends
// as a bank that has run out of questions does.
bool askedEnough(const GameContext& context) {
    const std::optional<int> count = context.bank.texts().count;
    // The number is that of the question about to be asked: with a count of 12 the game goes on at
    // 12 and ends at 13.
    return count && context.state.questionNumber > static_cast<float>(*count);
}

void playQuiz(GameContext& context) {
    GameState& state = context.state;
    for (;;) {
        // Tested before the pick, so a bank without a whole record ends with no question shown.
        if (isExhausted(state) || askedEnough(context))
            return finishGame(context, EndPath::BankExhausted);
        pickNext(state, context.random);
        // Leaves before the number is raised, so it still names the question just answered; on the
        // exhausted end it is already one past the last.
        if (askQuestion(context)) return finishGame(context, EndPath::EndRequested);
        context.console.clear();
        state.questionNumber = state.questionNumber + 1;
    }
}

}  // namespace

void runGame(GameContext& context) {
    GameState& state = context.state;
    registerHotKeys(context.console.keyboard(), context.console, state);
    setUpConsole(context);
    // Read ahead of the title, so a faulty texts file ends the game before anything is asked.
    context.bank.readAuthorTexts();
    showTitle(context);
    showNotes(context);
    seedFromClock(context.random, context.timeOfDay());
    state.recordCount = context.bank.openBank();
    // A partial record gives a fraction such as .78125, not 0, and passes on to the opening
    // screens.
    if (state.recordCount == 0) return endWithEmptyBank(context);
    initAskedFlags(state);
    state.correctJingle = std::string(tunes::correctJingle);
    showCredits(context);
    showAppeal(context);
    startQuiz(context);
    playQuiz(context);
}

GameEnd endGame(GameContext& context, const std::function<void()>& steps) {
    TextConsole& console = context.console;
    try {
        steps();
        console.runProgramEndHooks();
        return {GameEnd::Kind::Returned, ""};
    } catch (const FatalError& error) {
        console.fatalReport(error);
        return {GameEnd::Kind::Fatal, error.message};
    } catch (const BreakRequested&) {
        console.breakReport();
        return {GameEnd::Kind::Break, ""};
    } catch (const InputExhausted&) {
        console.runProgramEndHooks();
        return {GameEnd::Kind::InputExhausted, ""};
    } catch (const std::bad_alloc&) {
        // Recast as a fatal error so that it gets the same report and the same kind of result as a
        // failure raised by the game.
        const FatalError outOfMemory{"Out of memory", site::GameOutOfMemory.module,
                                     site::GameOutOfMemory.site};
        console.fatalReport(outOfMemory);
        return {GameEnd::Kind::Fatal, outOfMemory.message};
    }
}

}  // namespace lumavorn
