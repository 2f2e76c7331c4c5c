// The main sequence of a game: the notes, the three end paths, the question
// cycle over a whole bank, and what the colours and the sound do across it.
#include "game/run_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <set>

#include "support/game_test_rig.h"

namespace lumavorn::testing {
namespace {

constexpr std::string_view kSoundNote = "Note: Sound may be toggled on and off with F3 or Ctrl-S.";
constexpr std::string_view kContinueOrEnd = "Press enter to continue, or enter 'end' to end";
constexpr std::string_view kTooShort = "You didn't play long enough!";
constexpr std::string_view kTrueVornite = "Excellent!  You are a true Vornite!";

// The record number k of a numbered question ("Question k?") on row 4.
int recordOnScreen(const Screen& screen) {
    const std::string row = rowTrimmed(screen, 4);
    return std::stoi(row.substr(row.find(' ') + 1));
}

// The header row as the player reads it, without its final blank.
std::string header(int question, int correct) {
    return "Question: " + std::to_string(question) + std::string(41, ' ') +
           "Correct: " + std::to_string(correct);
}

struct Asked {
    int record;
    std::string header;
};

// Answers one numbered question per entry of `right` (its answer "Ak", or a
// wrong one), Enter at each continue prompt, and lastReply at the last one.
void answerQuestions(GameRig& rig, const std::vector<bool>& right, std::string_view lastReply,
                     std::vector<Asked>& asked) {
    for (std::size_t i = 0; i < right.size(); ++i) {
        rig.when(8, ">> ").andThen([&rig, &asked, correct = right[i]](const Screen& s) {
            const int record = recordOnScreen(s);
            asked.push_back({record, rowTrimmed(s, 1)});
            rig.type(correct ? "a" + std::to_string(record) + "\r" : "wrong\r");
        });
        rig.when(21, std::string(kContinueOrEnd))
            .type(i + 1 == right.size() ? lastReply : std::string_view("\r"));
    }
}

// ---- the notes ----

TEST(Notes, TheMusicNoteShowsOnlyWithSoundOnAndTheSoundNoteAlways) {
    for (const bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        GameRig rig;
        rig.when(18, "Do you want sound?").type(soundOn ? "y" : "n");
        const auto& notes = rig.snapshot(23, "Press enter to continue");
        rig.playWholeGame();
        ASSERT_TRUE(notes.has_value());

        const std::string musicNote = rowTrimmed(*notes, 20);
        if (soundOn) {
            EXPECT_EQ(musicNote.rfind("Note: ", 0), 0u) << musicNote;
            EXPECT_GE(musicNote.size(), 60u);
            EXPECT_LT(musicNote.size(), 80u);
        } else {
            EXPECT_EQ(musicNote, "");
        }
        std::vector<Placed> want = kFinishedTitle;
        want.push_back({20, 1, musicNote});
        want.push_back({21, 1, std::string(kSoundNote)});
        want.push_back({23, 1, "Press enter to continue? "});
        EXPECT_TRUE(showsExactly(*notes, want));
        EXPECT_EQ(notes->cursorRow, 23);
        EXPECT_EQ(notes->cursorColumn, 26);
    }
}

// ---- the empty bank ----

struct EmptyBank {
    std::string name;
    std::vector<std::string_view> removed;  // files taken away before the run
    bool emptyQuestionFile;
    std::string soundKey;
};

void PrintTo(const EmptyBank& c, std::ostream* out) {
    *out << c.name;
}

class EmptyBankEnd : public ::testing::TestWithParam<EmptyBank> {};

TEST_P(EmptyBankEnd, ShowsDataFileIsEmptyAndEndsWithoutWaiting) {
    const EmptyBank& c = GetParam();
    GameRig rig;
    for (std::string_view name : c.removed) std::filesystem::remove(rig.folder / name);
    if (c.emptyQuestionFile) rig.folder.writeFile("vorn1.dat", "");
    rig.when(18, "Do you want sound?").type(c.soundKey);
    rig.when(23, "Press enter to continue").type("\r");

    // No key after the notes: a wait anywhere would end the run differently.
    bool closedByTheGame = false;
    EXPECT_EQ(rig.run([&] {
        runGame(rig.context);
        closedByTheGame = !rig.bank.isOpen();
    }),
              kReturned);
    EXPECT_TRUE(closedByTheGame);
    EXPECT_TRUE(showsExactly(rig.shown(), {{1, 1, "Data file is empty"}}));
    EXPECT_TRUE(allCellsHave(rig.shown(), 0x02));
    EXPECT_EQ(rig.shown().cursorRow, 3);
    EXPECT_EQ(rig.shown().cursorColumn, 1);
    for (std::string_view name : kBankFileNames) {
        EXPECT_TRUE(std::filesystem::exists(rig.folder / name)) << name;
    }
    EXPECT_EQ(std::filesystem::file_size(rig.folder / "vorn1.dat"), 0u);
    for (std::string_view name : c.removed) {
        EXPECT_EQ(std::filesystem::file_size(rig.folder / name), 0u) << name;  // created empty
    }
    EXPECT_EQ(rig.queued(), 0u);  // this end makes no sound
}

INSTANTIATE_TEST_SUITE_P(
    Files, EmptyBankEnd,
    ::testing::Values(EmptyBank{"AllMissing", {"vorn1.dat", "vorn2.dat", "vorn3.dat"}, false, "n"},
                      EmptyBank{"QuestionFileMissing", {"vorn1.dat"}, false, "n"},
                      EmptyBank{"QuestionFileEmpty", {}, true, "n"},
                      EmptyBank{
                          "EmptyAndAnswerFilesMissing", {"vorn2.dat", "vorn3.dat"}, true, "y"}),
    [](const auto& info) { return info.param.name; });

// ---- a bank with no whole record ----

TEST(ShortBank, APartialRecordGoesStraightToTheExhaustedEnd) {
    GameRig rig;
    rig.folder.writeFile("vorn1.dat", std::string(100, 'Q'));
    bool questionShown = false;
    rig.screen.everyPresent = [&](const Screen& s) {
        questionShown = questionShown || rowHolds(s, 1, "Question:");
    };
    rig.throughOpening();
    const auto& end = rig.snapshot(rig.when(11, "Press Enter to end").type("\r"));

    EXPECT_EQ(rig.playWholeGame(), kReturned);
    EXPECT_TRUE(rig.screen.finished()) << rig.screen.unplayed();
    EXPECT_FALSE(questionShown);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(showsExactly(*end, {{1, 1, "All questions have been exhausted."},
                                    {4, 1, " 0  right out of  .78125 "},
                                    {6, 1, std::string(kTooShort)},
                                    {11, 1, "Press Enter to end"}}));
}

// ---- the question cycle ----

TEST(QuestionCycle, AWholeBankAsksEveryRecordOnceThenShowsTheExhaustedEnd) {
    GameRig rig(numberedQuestions(20, "A"));
    rig.throughOpening();
    std::vector<Asked> asked;
    answerQuestions(rig, std::vector<bool>(20, true), "\r", asked);
    const auto& end = rig.snapshot(rig.when(11, "Press Enter to end").type("\r"));

    EXPECT_EQ(rig.playWholeGame(), kReturned);
    EXPECT_TRUE(rig.screen.finished()) << rig.screen.unplayed();
    ASSERT_EQ(asked.size(), 20u);
    EXPECT_EQ(asked.front().record, 11);  // the noon seed's first draw over 20 records
    std::set<int> records;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        records.insert(asked[i].record);
        EXPECT_EQ(asked[i].header, header(static_cast<int>(i) + 1, static_cast<int>(i)));
    }
    EXPECT_EQ(records.size(), 20u);
    EXPECT_EQ(*records.begin(), 1);
    EXPECT_EQ(*records.rbegin(), 20);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(showsExactly(*end, {{1, 1, "All questions have been exhausted."},
                                    {4, 1, " 20  right out of  20 "},
                                    {6, 1, std::string(kTrueVornite)},
                                    {11, 1, "Press Enter to end"}}));
    EXPECT_FALSE(rig.bank.isOpen());
}

TEST(QuestionCycle, ABankOfOneRecordAsksItOnceThenClearsForTheExhaustedEnd) {
    GameRig rig(numberedQuestions(1, "A"));
    rig.throughOpening();
    std::vector<Asked> asked;
    answerQuestions(rig, {true}, "\r", asked);
    const auto& end = rig.snapshot(rig.when(11, "Press Enter to end").type("\r"));

    EXPECT_EQ(rig.playWholeGame(), kReturned);
    EXPECT_TRUE(rig.screen.finished()) << rig.screen.unplayed();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].record, 1);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(showsExactly(*end, {{1, 1, "All questions have been exhausted."},
                                    {4, 1, " 1  right out of  1 "},
                                    {6, 1, std::string(kTooShort)},
                                    {11, 1, "Press Enter to end"}}));
    EXPECT_EQ(end->cursorRow, 11);
    EXPECT_EQ(end->cursorColumn, 19);  // right after the prompt, no "? "
}

// The question just answered counts: ending after the tenth is too short,
// after the eleventh is rated.
TEST(QuestionCycle, EndingCountsTheQuestionJustAnswered) {
    struct Case {
        int answered;
        int correct;  // the first ones answered
        std::string score;
        std::string_view verdict;
    };
    const Case cases[] = {
        {10, 10, " 10  right out of  10 ", kTooShort},
        {10, 0, " 0  right out of  10 ", kTooShort},
        {11, 11, " 11  right out of  11 ", kTrueVornite},
        {11, 1, " 1  right out of  11 ", "You blew it!"},
        {11, 0, " 0  right out of  11 ", "You blew it!"},
        {11, 5, " 5  right out of  11 ", "You can do much better than that!"},
        {1, 1, " 1  right out of  1 ", kTooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        GameRig rig(numberedQuestions(12, "A"));
        rig.throughOpening();
        std::vector<bool> right(static_cast<std::size_t>(c.answered), false);
        std::fill_n(right.begin(), c.correct, true);
        std::vector<Asked> asked;
        answerQuestions(rig, right, "end\r", asked);
        const auto& end = rig.snapshot(rig.when(8, "Press Enter to end").type("\r"));

        EXPECT_EQ(rig.playWholeGame(), kReturned);
        EXPECT_TRUE(rig.screen.finished()) << rig.screen.unplayed();
        EXPECT_EQ(asked.size(), static_cast<std::size_t>(c.answered));
        ASSERT_TRUE(end.has_value());
        EXPECT_TRUE(showsExactly(
            *end, {{1, 1, c.score}, {3, 1, std::string(c.verdict)}, {8, 1, "Press Enter to end"}}));
    }
}

// ---- colours across the opening screens ----

TEST(Colours, KeysBeforeAScreenColourItsClearAndTheQuizStartsInCyanOnBlack) {
    GameRig rig;
    rig.when(18, "Do you want sound?").type("n");
    // Pressed during the line entries: they act once Enter has returned.
    rig.when(23, "Press enter to continue").press({keys::function(1), keys::Enter});
    const auto& credits =
        rig.snapshot(rig.when(23, "Press enter to continue")
                         .press({keys::function(2), keys::ctrl('f'), keys::Enter}));
    const auto& appeal = rig.snapshot(
        rig.when(20, "Would you like instructions").press({keys::ctrl('b'), keys::typed('n')}));
    const auto& question = rig.snapshot(8, ">> ");
    rig.playWholeGame();

    ASSERT_TRUE(credits && appeal && question);
    EXPECT_TRUE(allCellsHave(*credits, 0x12));  // green on blue, cleared so
    EXPECT_TRUE(allCellsHave(*appeal, 0x14));   // two steps of the text colour: red
    EXPECT_TRUE(allCellsHave(*question, 0x03));
    EXPECT_EQ(rig.state.foreground, 3);
    EXPECT_EQ(rig.state.background, 0);
    EXPECT_EQ(rig.console.screen().border, 0);
}

// ---- sound across a game ----

struct SoundRun {
    std::string name;
    std::string soundKey;
    std::string answer;  // typed at question 1 (record 2 at noon: "A2" is right)
    std::uint64_t afterCredits, afterVerdict, atLastPrompt;
};

void PrintTo(const SoundRun& c, std::ostream* out) {
    *out << c.name;
}

class SoundCues : public ::testing::TestWithParam<SoundRun> {};

// Entries handed to the player: the theme makes 203, the jingle 14 (seven
// notes and their gaps), the buzz 1 and the coda 24.
TEST_P(SoundCues, EachSoundIsHandedToThePlayerOnlyWithSoundOn) {
    const SoundRun& c = GetParam();
    GameRig rig;
    std::uint64_t afterCredits = 0, afterVerdict = 0, atLastPrompt = 0;
    bool silentAtLastPrompt = false;
    rig.throughOpening(c.soundKey).appeal.andThen([&](const Screen&) {
        afterCredits = rig.queued();
    });
    rig.when(8, ">> ").type(c.answer + "\r");
    rig.when(14, "Acceptable answers:").andThen([&](const Screen&) {
        afterVerdict = rig.queued();
    });
    rig.when(21, std::string(kContinueOrEnd)).type("end\r");
    rig.when(8, "Press Enter to end").type("\r").andThen([&](const Screen&) {
        atLastPrompt = rig.queued();
        silentAtLastPrompt = !rig.engine.isPlaying();
    });

    EXPECT_EQ(rig.playWholeGame(), kReturned);
    EXPECT_TRUE(rig.screen.finished()) << rig.screen.unplayed();
    EXPECT_EQ(afterCredits, c.afterCredits);
    EXPECT_EQ(afterVerdict, c.afterVerdict);
    EXPECT_EQ(atLastPrompt, c.atLastPrompt);
    EXPECT_TRUE(silentAtLastPrompt);  // the coda has been heard before the prompt
}

INSTANTIATE_TEST_SUITE_P(Runs, SoundCues,
                         ::testing::Values(SoundRun{"OnCorrect", "y", "a2", 203, 217, 241},
                                           SoundRun{"OnWrong", "y", "b2", 203, 204, 228},
                                           SoundRun{"OnEmptyAnswer", "Y", "", 203, 204, 228},
                                           SoundRun{"OnAnswerStartingWithABlank", "y", " a2", 203,
                                                    204, 228},
                                           SoundRun{"OffCorrect", "n", "a2", 0, 0, 0},
                                           SoundRun{"OffWrong", "n", "b2", 0, 0, 0}),
                         [](const auto& info) { return info.param.name; });

// F3 pressed while the answer is typed is not typed into it, and decides the
// cue of that very answer.
TEST(SoundCues, TheSoundKeyDuringTheAnswerDecidesItsJingleOrBuzz) {
    struct Case {
        std::string soundKey;
        KeyPress toggle;
        std::string typedBefore, typedAfter;
        std::string_view verdict;
        std::uint64_t cueEntries;
    };
    const Case cases[] = {
        {"n", keys::function(3), "a", "2", "Correct!!", 14},
        {"n", keys::ctrl('s'), "b", "2", "Wrong!!", 1},
        {"y", keys::function(3), "a", "2", "Correct!!", 0},
        {"y", keys::ctrl('s', mods::CapsLock), "b", "2", "Wrong!!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundKey + c.typedBefore);
        GameRig rig;
        std::uint64_t before = 0, after = 0;
        rig.throughOpening(c.soundKey);
        rig.when(8, ">> ").andThen([&](const Screen&) {
            before = rig.queued();
            rig.type(c.typedBefore);
            rig.keyboard.keyPressed(c.toggle);
            rig.type(c.typedAfter + "\r");
        });
        const auto& verdict =
            rig.snapshot(rig.when(14, "Acceptable answers:").andThen([&](const Screen&) {
                after = rig.queued();
            }));
        rig.playWholeGame();

        ASSERT_TRUE(verdict.has_value());
        EXPECT_EQ(rowTrimmed(*verdict, 8), ">> " + c.typedBefore + c.typedAfter);
        EXPECT_EQ(rowTrimmed(*verdict, 11), c.verdict);
        EXPECT_EQ(after - before, c.cueEntries);
    }
}

// Switched off while the theme is handed over, the sound stops the theme at
// the end of the phrase in progress. Phrases make 37, 37, 20, 16, 20, 17, 32
// and 24 entries.
TEST(SoundCues, SwitchingTheSoundOffDuringTheThemeStopsItAtTheNextPhrase) {
    struct Case {
        std::uint64_t pressAt;  // the key goes down once this many entries are queued
        std::uint64_t queued;   // entries handed over by the end of the game
    };
    const Case cases[] = {{38, 74}, {74, 94}, {95, 110}, {147, 179}, {180, 203}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pressed at entry " + std::to_string(c.pressAt));
        GameRig rig;
        bool pressed = false;
        rig.onMusicWait = [&](std::chrono::milliseconds) {
            if (!pressed && rig.queued() >= c.pressAt) {
                rig.keyboard.keyPressed(keys::function(3));
                pressed = true;
            }
        };
        const auto& credits = rig.snapshot(rig.throughOpening("y").credits);
        rig.when(8, ">> ").type("a2\r");
        rig.when(21, std::string(kContinueOrEnd)).type("end\r");
        rig.when(8, "Press Enter to end").type("\r");

        EXPECT_EQ(rig.playWholeGame(), kReturned);
        EXPECT_TRUE(rig.screen.finished()) << rig.screen.unplayed();
        EXPECT_TRUE(pressed);
        EXPECT_EQ(rig.queued(), c.queued);  // no jingle and no coda after it either
        EXPECT_EQ(rig.state.soundOn, 0);
        ASSERT_TRUE(credits.has_value());
        EXPECT_EQ(rowTrimmed(*credits, 25), "");  // the wait line erased at once
    }
}

// Sound switched on after the credits: no theme later, but the jingle, and
// the coda waits for the jingle to end before it plays and before the prompt.
TEST(SoundCues, TheCodaComesAfterTheJingleAndThePromptAfterTheCoda) {
    GameRig rig;
    rig.throughOpening("n").appeal.keys = {keys::function(3), keys::typed('n')};
    rig.when(8, ">> ").type("a2\r");
    rig.when(21, std::string(kContinueOrEnd)).type("end\r");
    std::uint64_t framesAtPrompt = 0;
    bool playingAtPrompt = true;
    rig.when(8, "Press Enter to end").type("\r").andThen([&](const Screen&) {
        framesAtPrompt = rig.engine.framesRendered();
        playingAtPrompt = rig.engine.isPlaying();
    });

    EXPECT_EQ(rig.playWholeGame(), kReturned);
    EXPECT_TRUE(rig.screen.finished()) << rig.screen.unplayed();
    EXPECT_EQ(rig.queued(), 14u + 24u);
    EXPECT_FALSE(playingAtPrompt);
    // The jingle lasts 518 units and the coda 1356 (3.39 s), one after the other.
    EXPECT_GE(framesAtPrompt, PlaybackEngine::boundaryFrame(518 + 1356));
    EXPECT_EQ(rig.player.settings().playMode, PlayMode::Foreground);
}

// The sound key pressed while the end screen is drawn acts at the next step,
// before the coda is due, and so decides it.
TEST(SoundCues, TheSoundKeyOnTheEndScreenDecidesTheCoda) {
    struct Case {
        std::string soundKey;
        std::uint64_t queued;  // theme, jingle and coda as played
    };
    for (const Case& c : {Case{"y", 203 + 14}, Case{"n", 24}}) {
        SCOPED_TRACE(c.soundKey);
        GameRig rig;
        rig.throughOpening(c.soundKey);
        rig.when(8, ">> ").type("a2\r");
        rig.when(21, std::string(kContinueOrEnd)).type("end\r");
        rig.when(3, std::string(kTooShort)).press({keys::function(3)});
        rig.when(8, "Press Enter to end").type("\r");
        EXPECT_EQ(rig.playWholeGame(), kReturned);
        EXPECT_TRUE(rig.screen.finished()) << rig.screen.unplayed();
        EXPECT_EQ(rig.queued(), c.queued);
    }
}

// A colour key pressed while the answer is typed is not typed into it; it
// acts once Enter has returned, so the verdict is the first text in the new colour.
TEST(HotKeysInAnswers, AColourKeyDuringTheAnswerActsAfterEnter) {
    GameRig rig;
    rig.throughOpening();
    rig.when(8, ">> ").andThen([&](const Screen&) {
        rig.type("a");
        rig.keyboard.keyPressed(keys::function(2));
        rig.type("2\r");
    });
    const auto& shot = rig.snapshot(21, std::string(kContinueOrEnd));
    rig.playWholeGame();

    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(rowTrimmed(*shot, 8), ">> a2");
    EXPECT_EQ(shot->at(8, 5).attr, 0x03);  // the last letter typed
    EXPECT_EQ(rowTrimmed(*shot, 11), "Correct!!");
    EXPECT_EQ(shot->at(11, 1).attr, 0x04);
    EXPECT_EQ(shot->at(21, 1).attr, 0x04);
    EXPECT_EQ(rig.state.foreground, 4);
}

// With Num Lock on, Ctrl+B is no hot key: the answer entry takes it as a
// move to the start of the word before the cursor.
TEST(HotKeysInAnswers, CtrlBWithNumLockIsAWordMoveAndWithoutItAColourStep) {
    struct Case {
        std::uint8_t locks;
        std::string_view judged, verdict;
        float background;
    };
    const Case cases[] = {
        {mods::NumLock, "A2 ", "Correct!!", 0},
        {mods::NumLock | mods::CapsLock, "A2 ", "Correct!!", 0},
        {0, "A2 XYZ", "Wrong!!", 1},
        {mods::CapsLock, "A2 XYZ", "Wrong!!", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.locks});
        GameRig rig;
        rig.throughOpening();
        // "a2 xyz", back a word, cut to the end: "a2 " is right.
        rig.when(8, ">> ").type("a2 xyz").andThen([&](const Screen&) {
            rig.keyboard.keyPressed(keys::ctrl('b', c.locks));
            rig.keyboard.keyPressed(keys::ctrl('e'));
            rig.type("\r");
        });
        const auto& answers = rig.snapshot(14, "Acceptable answers:");
        rig.playWholeGame();

        ASSERT_TRUE(answers.has_value());
        EXPECT_EQ(rowTrimmed(*answers, 11), c.verdict);
        EXPECT_EQ(rig.state.typedAnswer, c.judged);
        EXPECT_EQ(rig.state.background, c.background);
    }
}

// playGame, as the program runs the game: whichever way the flow leaves, the
// music stops and the bank closes, a failure or the break shows its report,
// and the front end learns which way it was.
struct LeavingCase {
    std::string name;
    std::function<void()> leave;  // thrown at the first question's answer
    std::string report;           // "" when the end shows none
    GameEnd::Kind kind;
};

void PrintTo(const LeavingCase& c, std::ostream* out) {
    *out << c.name;
}

class LeavingTheFlow : public ::testing::TestWithParam<LeavingCase> {};

TEST_P(LeavingTheFlow, EndHooksRunAndTheReportShows) {
    GameRig rig;
    rig.throughOpening();
    bool bankOpenAtTheQuestion = false;
    rig.when(8, ">> ").andThen([&](const Screen&) {
        bankOpenAtTheQuestion = rig.bank.isOpen();
        GetParam().leave();
    });
    rig.keyboard.streamEnded();
    const GameEnd end = playGame(rig.context);
    EXPECT_EQ(end.kind, GetParam().kind) << end;
    EXPECT_TRUE(rig.screen.finished()) << rig.screen.unplayed();
    EXPECT_TRUE(bankOpenAtTheQuestion);
    EXPECT_FALSE(rig.bank.isOpen());
    std::string shown;
    for (int row = 1; row <= kRows; ++row) shown += rowTrimmed(rig.shown(), row) + "\n";
    if (GetParam().report.empty()) {
        EXPECT_EQ(shown.find("ZELMARK"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("*Break*"), std::string::npos) << shown;
    } else {
        EXPECT_NE(shown.find(GetParam().report), std::string::npos) << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayOut, LeavingTheFlow,
    ::testing::Values(
        LeavingCase{"OutOfMemory", [] { throw std::bad_alloc(); },
                    "Out of memory in line No line number in module ZELMARK  at address 0101:FFFF",
                    GameEnd::Kind::Fatal},
        LeavingCase{"Failure", [] { raiseFatal("Overflow", FailureModule::Game, 3); },
                    "Overflow in line No line number in module ZELMARK  at address 0101:0003",
                    GameEnd::Kind::Fatal},
        LeavingCase{"Break", [] { throw BreakRequested{}; }, "*Break*", GameEnd::Kind::Break},
        LeavingCase{"InputRanDry", [] { throw InputExhausted{}; }, "",
                    GameEnd::Kind::InputExhausted}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumavorn::testing

namespace lumavorn::testing {
namespace {

// ---- a quiz of the author's own ----

// count: the game ends after that many questions, on the exhausted end,
// rating that many; the author's verdict line stands in the game's place.
TEST(AuthorsQuiz, ACountEndsTheGameAfterThatManyWithTheAuthorsVerdict) {
    GameRig rig(numberedQuestions(20, "A"));
    rig.folder.writeFile("quiz.txt", "count: 12\nverdict 6: Top of the class!\n");
    rig.throughOpening();
    std::vector<Asked> asked;
    answerQuestions(rig, std::vector<bool>(12, true), "\r", asked);
    const auto& end = rig.snapshot(rig.when(11, "Press Enter to end").type("\r"));

    EXPECT_EQ(rig.playWholeGame(), kReturned);
    EXPECT_EQ(asked.size(), 12u);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(showsExactly(*end, {{1, 1, "All questions have been exhausted."},
                                    {4, 1, " 12  right out of  12 "},
                                    {6, 1, "Top of the class!"},
                                    {11, 1, "Press Enter to end"}}));
}

// A count above the bank's size changes nothing: the bank runs out first.
TEST(AuthorsQuiz, ACountAboveTheBankLetsTheBankRunOut) {
    GameRig rig(numberedQuestions(3, "A"));
    rig.folder.writeFile("quiz.txt", "count: 50\nverdict short: Play on!\n");
    rig.throughOpening();
    std::vector<Asked> asked;
    answerQuestions(rig, {true, false, true}, "\r", asked);
    const auto& end = rig.snapshot(rig.when(11, "Press Enter to end").type("\r"));
    EXPECT_EQ(rig.playWholeGame(), kReturned);
    EXPECT_EQ(asked.size(), 3u);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(showsExactly(*end, {{1, 1, "All questions have been exhausted."},
                                    {4, 1, " 2  right out of  3 "},
                                    {6, 1, "Play on!"},
                                    {11, 1, "Press Enter to end"}}));
}

// A texts file the game cannot read, or cannot read as texts, ends the game
// with the fatal report before the title, as a bad question file does.
TEST(AuthorsQuiz, AFaultyTextsFileEndsTheGameWithTheFatalReport) {
    struct Case {
        std::string name;
        std::function<void(BankFolder&)> make;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"an unknown key", [](BankFolder& f) { f.writeFile("quiz.txt", "colour: red\n"); },
         "Syntax error in line No line number in module ZELMARK  at address 0201:0006"},
        {"a text too long",
         [](BankFolder& f) {
             f.writeFile("quiz.txt", "first name: " + std::string(40, 'x') + "\n");
         },
         "Syntax error in line No line number in module ZELMARK  at address 0201:0006"},
        {"a folder in its place",
         [](BankFolder& f) { std::filesystem::create_directory(f / "quiz.txt"); },
         "Path/File access error in line No line number in module ZELMARK  at address 0201:0005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig rig;
        c.make(rig.folder);
        const GameEnd end = rig.playWholeGame();
        EXPECT_EQ(end.kind, GameEnd::Kind::Fatal) << end;
        std::string shown;  // rows as they run on: the report is longer than one
        for (int row = 1; row <= kRows; ++row) shown += rowText(rig.shown(), row);
        EXPECT_NE(shown.find(c.report), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Do you want sound?"), std::string::npos) << "no title";
    }
}

}  // namespace
}  // namespace lumavorn::testing
