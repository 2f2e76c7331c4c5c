// One question as the player sees it: the layout of the screen, where a long
// answer pushes it, the verdict and count, the cue, and the continue reply.
#include "quiz/question_screen.h"

#include <gtest/gtest.h>

#include "sound/tunes.h"
#include "support/game_test_rig.h"

namespace lumavorn::testing {
namespace {

constexpr std::string_view kContinuePrompt = "Press enter to continue, or enter 'end' to end";

// Record 1: a question over two rows; record 2: a short one.
const std::string kLongQuestion =
    "Which captain of the Luma Vorn first crossed the Ember Reach, and what was the ship's"
    " escort called on that voyage?";
// Record 1's empty third answer must still take a screen row, and the double blank in its fourth
// matters to the judging. Records 3 and 4 are the limits of the layout: 80 characters fill one row
// exactly, 128 fill one row and 48 columns of the next.
const std::vector<BankQuestion> kBank = {
    {kLongQuestion, {"HALDEN", "CAPTAIN HALDEN", "", "THE  ESCORT"}},
    {"Short?", {"NX-42", "", "", ""}},
    {std::string(80, 'E'), {"E", "", "", ""}},
    {std::string(128, 'F'), {"F", "", "", ""}},
};

// The bank open and record `record` chosen, on a cleared screen in the quiz colours.
void prepare(GameRig& rig, float record, float question = 1, float correct = 0) {
    rig.bank.openBank();
    rig.state.currentRecord = record;
    rig.state.questionNumber = question;
    rig.state.correctCount = correct;
    // judge plays the jingle held in the state, so the tests that count notes need it set here.
    rig.state.correctJingle = std::string(tunes::correctJingle);
    rig.console.setColours(3, 0, 0);
    rig.console.clear();
}

// The continue prompt's screen, answered with reply.
const std::optional<Screen>& continueScreen(GameRig& rig, std::string_view reply = "\r",
                                            int row = 21) {
    // The rig fills the returned optional while the game runs. Call this before ask, and test
    // has_value before reading the screen, as it stays empty if the prompt never shows up in that
    // row.
    return rig.snapshot(rig.when(row, std::string(kContinuePrompt)).type(reply));
}

// ended stays false when the run stops before askQuestion returns. A test that must tell this from
// a player who goes on passes end and compares it with kReturned.
bool ask(GameRig& rig, GameEnd* end = nullptr) {
    bool ended = false;
    const GameEnd how = rig.run([&] { ended = askQuestion(rig.context); });
    if (end) *end = how;
    return ended;
}

std::string trimmed(std::string text) {
    // For an empty or all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The 41 blanks are the one after the question number and the 40 that open the label. A number is
// also followed by a blank at the end of the row, which gives 11 + 41 + 10 + 1 = 63 characters for
// header(7, 3).
std::string header(int question, int correct) {
    return "Question: " + std::to_string(question) + std::string(41, ' ') +
           "Correct: " + std::to_string(correct) + " ";
}

TEST(QuestionScreen, OneLineAnswerLayout) {
    GameRig rig{kBank};
    prepare(rig, 1, 7, 3);
    rig.when(8, ">> ").type("halden\r");
    const auto& shot = continueScreen(rig);
    GameEnd end{};
    EXPECT_FALSE(ask(rig, &end));
    EXPECT_EQ(end, kReturned);
    ASSERT_TRUE(shot.has_value());
    const Screen& s = *shot;

    // The split falls at column 80 and not between words: row 4 ends with the s of "ship's" and
    // row 5 goes on with the rest.
    const std::string question = blankFilled(kLongQuestion, kRecordBytes);
    EXPECT_TRUE(showsExactly(s, {
                                    {1, 1, header(7, 3)},
                                    {4, 1, question.substr(0, 80)},
                                    {5, 1, question.substr(80)},
                                    {7, 1, "Enter the answer for this question."},
                                    {8, 1, ">> halden"},
                                    {11, 1, "Correct!!"},
                                    {14, 1, "Acceptable answers:"},
                                    {15, 1, "HALDEN"},
                                    {16, 1, "CAPTAIN HALDEN"},
                                    {18, 1, "THE  ESCORT"},
                                    {21, 1, std::string(kContinuePrompt) + "? "},
                                }));
    EXPECT_EQ(header(7, 3).size(), 63u);
    EXPECT_EQ(s.cursorRow, 21);
    // The prompt has 46 characters and "? " adds two, which leaves the cursor in column 49.
    EXPECT_EQ(s.cursorColumn, 49);
    EXPECT_TRUE(allCellsHave(s, 0x03));
}

// Whatever the question's length, it takes rows 4 and 5 and the rest of the
// screen stays in place.
TEST(QuestionScreen, EveryQuestionTakesTwoRows) {
    struct Case {
        int record;
        std::string row4, row5;
    };
    // The 80-character question is the delicate one: filling row 4 to its last column must neither
    // add a row nor drop one.
    const Case cases[] = {
        {2, "Short?", ""},
        {3, std::string(80, 'E'), ""},
        {4, std::string(80, 'F'), std::string(48, 'F')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        GameRig fresh{kBank};
        prepare(fresh, static_cast<float>(c.record));
        fresh.when(8, ">> ").type("x\r");
        const auto& shot = fresh.snapshot(fresh.when(21, std::string(kContinuePrompt)).type("\r"));
        fresh.run([&] { askQuestion(fresh.context); });

        ASSERT_TRUE(shot.has_value());
        EXPECT_EQ(rowTrimmed(*shot, 4), c.row4);
        EXPECT_EQ(rowTrimmed(*shot, 5), c.row5);
        EXPECT_EQ(rowTrimmed(*shot, 7), "Enter the answer for this question.");
        EXPECT_EQ(rowTrimmed(*shot, 11), "Wrong!!");
    }
}

TEST(QuestionScreen, HeaderCountsQuestionsAndTheCorrectAnswersBeforeThisOne) {
    struct Case {
        float question, correct;
        std::string header;
    };
    // The gap is fixed, not the column: "Correct:" starts in column 53 after a one-digit question
    // number, 54 after 12 and 55 after 200.
    const Case cases[] = {
        {7, 3, "Question: 7" + std::string(41, ' ') + "Correct: 3 "},
        {12, 9, "Question: 12" + std::string(41, ' ') + "Correct: 9 "},
        {1, 0, "Question: 1" + std::string(41, ' ') + "Correct: 0 "},
        {200, 134, "Question: 200" + std::string(41, ' ') + "Correct: 134 "},
    };
    for (const Case& c : cases) {
        GameRig fresh{kBank};
        prepare(fresh, 2, c.question, c.correct);
        // The screen is taken at the answer prompt, so it shows the count before judging. No reply
        // is scripted for the continue prompt, since the count has changed by then.
        const auto& shot = fresh.snapshot(fresh.when(8, ">> ").type("nx-42\r"));
        fresh.run([&] { askQuestion(fresh.context); });

        ASSERT_TRUE(shot.has_value());
        EXPECT_EQ(rowText(*shot, 1), c.header + std::string(80 - c.header.size(), ' '));
        EXPECT_EQ(fresh.state.correctCount, c.correct + 1);  // counted after the header
    }
}

// An answer of more than 77 characters runs on below the prompt and every
// later row moves down by the rows it takes.
TEST(QuestionScreen, ALongAnswerPushesTheRestOfTheScreenDown) {
    struct Case {
        std::size_t length;
        int extraRows;
    };
    // The prompt takes 3 columns, so 77 characters fill the 80 of row 8 exactly and 78 need a
    // second row. Likewise 157 make 160, two full rows, and 158 start a third; 255 make 258, which
    // takes four rows.
    for (const Case c : {Case{77, 0}, Case{78, 1}, Case{157, 1}, Case{158, 2}, Case{255, 3}}) {
        SCOPED_TRACE(c.length);
        GameRig fresh{kBank};
        prepare(fresh, 1);
        std::string answer;
        // Running through the alphabet makes a lost or shifted character visible, as 26 does not
        // divide 80 and neighbouring rows differ. It also matches no accepted answer, hence the
        // "Wrong!!" below.
        for (std::size_t i = 0; i < c.length; ++i) answer += static_cast<char>('a' + i % 26);
        fresh.when(8, ">> ").type(answer + "\r");
        const int promptRow = 21 + c.extraRows;
        const auto& shot =
            fresh.snapshot(fresh.when(promptRow, std::string(kContinuePrompt)).type("\r"));
        fresh.run([&] { askQuestion(fresh.context); });

        ASSERT_TRUE(shot.has_value());
        const std::string shown = ">> " + answer;
        // The last piece may be shorter than 80, but its start lies within the text: for 255
        // characters it is 240 of 258. A start beyond the end would make substr throw.
        for (int extra = 0; extra <= c.extraRows; ++extra) {
            EXPECT_EQ(rowTrimmed(*shot, 8 + extra), shown.substr(80 * extra, 80));
        }
        EXPECT_EQ(rowTrimmed(*shot, 11 + c.extraRows), "Wrong!!");
        EXPECT_EQ(rowTrimmed(*shot, 14 + c.extraRows), "Acceptable answers:");
        EXPECT_EQ(rowTrimmed(*shot, 15 + c.extraRows), "HALDEN");
        EXPECT_EQ(rowTrimmed(*shot, 18 + c.extraRows), "THE  ESCORT");
        EXPECT_EQ(rowTrimmed(*shot, promptRow), std::string(kContinuePrompt) + "?");
        EXPECT_EQ(rowTrimmed(*shot, 9 + c.extraRows), "");
        EXPECT_EQ(rowTrimmed(*shot, 10 + c.extraRows), "");
    }
}

TEST(QuestionScreen, OnlyEndOrENDAsTheReplyEndsTheQuiz) {
    struct Case {
        std::string keys;
        bool ends;
    };
    // Blanks and a pair of quotes around the word do not count, but mixed case, a full stop or a
    // second word does. The unquoted a,b is not taken as the reply, and the END typed after it
    // decides; in quotes the comma is part of the reply, which is then just another text.
    const Case cases[] = {
        {"end\r", true},       {"END\r", true},  {"  end  \r", true}, {"\"end\"\r", true},
        {"a,b\rEND\r", true},  {"End\r", false}, {"eNd\r", false},    {"end.\r", false},
        {"ends\r", false},     {"\r", false},    {"en\r", false},     {"end end\r", false},
        {"\"e,nd\"\r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        GameRig fresh{kBank};
        prepare(fresh, 2);
        fresh.when(8, ">> ").type("x\r");
        fresh.when(21, std::string(kContinuePrompt)).type(c.keys);
        // Starting from the opposite of the expected value keeps a run in which askQuestion never
        // returns from passing by chance.
        bool ended = !c.ends;
        EXPECT_EQ(fresh.run([&] { ended = askQuestion(fresh.context); }), kReturned);
        EXPECT_EQ(ended, c.ends);
    }
}

TEST(QuestionScreen, VerdictCountAndAnswersWhateverTheAnswer) {
    struct Case {
        std::string typed;
        std::string_view verdict;
        float correctAfter;
    };
    // Case and trailing blanks are forgiven, a leading blank or a missing letter is not. "the" is
    // right and "the escort" wrong because of the double blank in THE  ESCORT. An empty answer
    // stays wrong although the record has an empty answer of its own.
    const Case cases[] = {
        {"halden", "Correct!!", 4},   {"Captain Halden  ", "Correct!!", 4},
        {"the", "Correct!!", 4},      {"", "Wrong!!", 3},
        {" halden", "Wrong!!", 3},    {"halde", "Wrong!!", 3},
        {"the escort", "Wrong!!", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        GameRig fresh{kBank};
        prepare(fresh, 1, 1, 3);
        fresh.when(8, ">> ").type(c.typed + "\r");
        const auto& shot = fresh.snapshot(fresh.when(21, std::string(kContinuePrompt)).type("\r"));
        fresh.run([&] { askQuestion(fresh.context); });

        ASSERT_TRUE(shot.has_value());
        // The expected text is trimmed as well: an answer may end in blanks, and with an empty one
        // the prompt's own blank goes, leaving ">>".
        EXPECT_EQ(rowTrimmed(*shot, 8), trimmed(">> " + c.typed));
        EXPECT_EQ(rowTrimmed(*shot, 11), c.verdict);
        EXPECT_EQ(fresh.state.correctCount, c.correctAfter);
        EXPECT_EQ(rowTrimmed(*shot, 15), "HALDEN");
        EXPECT_EQ(rowTrimmed(*shot, 18), "THE  ESCORT");
    }
}

// The cue sounds only when the flag is exactly 1: the jingle is seven notes
// with their gaps, the buzz one tone.
TEST(QuestionScreen, TheCueFollowsTheVerdictOnlyWithTheSoundFlagAtOne) {
    struct Case {
        float soundOn;
        std::string typed;
        std::uint64_t queued;
    };
    // Seven notes and seven gaps make 14 entries in the queue. The flags 2 and -1 show that a
    // value other than zero is not enough to switch the sound on.
    const Case cases[] = {
        {1, "halden", 14}, {1, "nobody", 1}, {1, "", 1},  {0, "halden", 0},
        {0, "nobody", 0},  {2, "halden", 0}, {-1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " with sound " + std::to_string(c.soundOn));
        GameRig fresh{kBank};
        prepare(fresh, 1);
        fresh.state.soundOn = c.soundOn;
        std::uint64_t queuedAtAnswers = 0;
        fresh.when(8, ">> ").type(c.typed + "\r");
        // The queue is read when the answers' heading appears: judge has queued its cue by then,
        // and nothing has been typed at the continue prompt yet.
        fresh.when(14, "Acceptable answers:").andThen([&](const Screen&) {
            queuedAtAnswers = fresh.queued();
        });
        fresh.when(21, std::string(kContinuePrompt)).type("\r");
        fresh.run([&] { askQuestion(fresh.context); });
        EXPECT_EQ(queuedAtAnswers, c.queued);
    }
}

}  // namespace
}  // namespace lumavorn::testing
