// The end screen of a scored game: where its lines go for each end path, the
// score line, the closing of the bank, the coda and the last prompt.
#include "quiz/final_score.h"

#include <gtest/gtest.h>

#include "support/game_test_rig.h"

namespace lumavorn::testing {
namespace {

// The state a game leaves for its end: the bank open, the counts given.
void prepare(GameRig& rig, float questionNumber, float correct, float soundOn = 0) {
    rig.state.recordCount = rig.bank.openBank();
    rig.state.questionNumber = questionNumber;
    rig.state.correctCount = correct;
    rig.state.soundOn = soundOn;
    rig.console.setColours(3, 0, 0);
    rig.console.clear();
}

struct EndScreen {
    std::string name;
    EndPath kind;
    float questionNumber, correct;
    std::vector<Placed> rows;
    int promptRow;
};

void PrintTo(const EndScreen& c, std::ostream* out) {
    *out << c.name;
}

class FinalScore : public ::testing::TestWithParam<EndScreen> {};

TEST_P(FinalScore, ScoreVerdictAndPromptInTheirRows) {
    const EndScreen& c = GetParam();
    GameRig rig(numberedQuestions(20, "A"));
    prepare(rig, c.questionNumber, c.correct);
    if (c.kind == EndPath::EndRequested) {
        // The last question's screen is still there: this end clears it.
        rig.console.writeLine("Question: 7");
        rig.console.locate(21, 1);
        rig.console.writeLine("Press enter to continue, or enter 'end' to end? end");
    }
    bool openAtPrompt = true;
    const auto& shot = rig.snapshot(
        rig.when(c.promptRow, "Press Enter to end").type("\r").andThen([&](const Screen&) {
            openAtPrompt = rig.bank.isOpen();
        }));

    EXPECT_EQ(rig.run([&] { finishGame(rig.context, c.kind); }), kReturned);
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(showsExactly(*shot, c.rows));
    // The prompt has no "? ": the entry starts right after its last letter.
    EXPECT_EQ(shot->cursorRow, c.promptRow);
    EXPECT_EQ(shot->cursorColumn, 19);
    EXPECT_TRUE(allCellsHave(*shot, 0x03));
    EXPECT_FALSE(openAtPrompt);  // closed before the last prompt
}

INSTANTIATE_TEST_SUITE_P(Paths, FinalScore,
                         ::testing::Values(EndScreen{"EndRequested",
                                                     EndPath::EndRequested,
                                                     20,
                                                     7,
                                                     {{1, 1, " 7  right out of  20 "},
                                                      {3, 1, "You can do much better than that!"},
                                                      {8, 1, "Press Enter to end"}},
                                                     8},
                                           // The exhausted end counts the records, not the question
                                           // number one past them.
                                           EndScreen{"BankExhausted",
                                                     EndPath::BankExhausted,
                                                     21,
                                                     7,
                                                     {{1, 1, "All questions have been exhausted."},
                                                      {4, 1, " 7  right out of  20 "},
                                                      {6, 1, "You can do much better than that!"},
                                                      {11, 1, "Press Enter to end"}},
                                                     11},
                                           EndScreen{"EndRequestedEarly",
                                                     EndPath::EndRequested,
                                                     3,
                                                     0,
                                                     {{1, 1, " 0  right out of  3 "},
                                                      {3, 1, "You didn't play long enough!"},
                                                      {8, 1, "Press Enter to end"}},
                                                     8},
                                           EndScreen{"BankExhaustedAllRight",
                                                     EndPath::BankExhausted,
                                                     21,
                                                     20,
                                                     {{1, 1, "All questions have been exhausted."},
                                                      {4, 1, " 20  right out of  20 "},
                                                      {6, 1, "Excellent!  You are a true Vornite!"},
                                                      {11, 1, "Press Enter to end"}},
                                                     11}),
                         [](const auto& info) { return info.param.name; });

// Whatever is typed at the last prompt is dropped; a reply the entry cannot
// take as one item is asked for again.
TEST(FinalScore, TheLastPromptTakesAnyReply) {
    for (const char* reply : {"\r", "anything at all\r", "a,b\r\r"}) {
        SCOPED_TRACE(reply);
        GameRig rig;
        prepare(rig, 4, 1);
        rig.when(8, "Press Enter to end").type(reply);
        EXPECT_EQ(rig.run([&] { finishGame(rig.context, EndPath::EndRequested); }), kReturned);
    }
}

TEST(FinalScore, TheCodaPlaysOnlyWithSoundOnAndEndsBeforeThePrompt) {
    struct Case {
        float soundOn;
        std::uint64_t queued;
    };
    for (const Case c : {Case{1, 24}, Case{0, 0}, Case{2, 0}}) {
        SCOPED_TRACE(c.soundOn);
        GameRig rig;
        prepare(rig, 12, 6, c.soundOn);
        std::uint64_t queuedAtPrompt = 0;
        bool playingAtPrompt = true;
        rig.when(8, "Press Enter to end").type("\r").andThen([&](const Screen&) {
            queuedAtPrompt = rig.queued();
            playingAtPrompt = rig.engine.isPlaying();
        });
        EXPECT_EQ(rig.run([&] { finishGame(rig.context, EndPath::EndRequested); }), kReturned);
        EXPECT_EQ(queuedAtPrompt, c.queued);
        EXPECT_FALSE(playingAtPrompt);
        if (c.queued > 0) {
            // The coda is heard to its end (3.39 s) before the prompt.
            EXPECT_GE(rig.engine.framesRendered(), PlaybackEngine::boundaryFrame(1356));
            EXPECT_EQ(rig.player.settings().playMode, PlayMode::Foreground);
            EXPECT_EQ(rig.player.settings().octave, 2);
        }
    }
}

}  // namespace
}  // namespace lumavorn::testing
