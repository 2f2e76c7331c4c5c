// The result noted while a whole game plays: the misses with what was typed,
// the score and verdict as the end screen showed them, the quiz's title and
// the date; nothing when the game never reached its final score.
#include <gtest/gtest.h>

#include "quiz/result_text.h"
#include "support/game_test_rig.h"

namespace lumavorn::testing {
namespace {

constexpr std::string_view kContinueOrEnd = "Press enter to continue, or enter 'end' to end";

// The record number k of a numbered question ("Question k?") on row 4.
int recordOnScreen(const Screen& screen) {
    const std::string row = rowTrimmed(screen, 4);
    return std::stoi(row.substr(row.find(' ') + 1));
}

// Answers one numbered question per entry of `right` ("ak", or "wrong k" in
// lower case), then lastReply; the records asked are noted in `asked`.
void answerQuestions(GameRig& rig, const std::vector<bool>& right, std::string_view lastReply,
                     std::vector<int>& asked) {
    for (std::size_t i = 0; i < right.size(); ++i) {
        rig.when(8, ">> ").andThen([&rig, &asked, correct = right[i]](const Screen& s) {
            asked.push_back(recordOnScreen(s));
            const std::string k = std::to_string(asked.back());
            rig.type(correct ? "a" + k + "\r" : "wrong " + k + "\r");
        });
        rig.when(21, std::string(kContinueOrEnd))
            .type(i + 1 == right.size() ? lastReply : std::string_view("\r"));
    }
}

MissedQuestion missedNumbered(int record) {
    const std::string k = std::to_string(record);
    return {{"Question " + k + "?"}, "wrong " + k, {"A" + k}};
}

TEST(GameResult, AGameEndedByEndKeepsItsMissesAndTheScoreShown) {
    GameRig rig(numberedQuestions(5, "A"));
    rig.throughOpening();
    std::vector<int> asked;
    answerQuestions(rig, {false, true, false}, "end\r", asked);
    const auto& end = rig.snapshot(rig.when(8, "Press Enter to end").type("\r"));

    EXPECT_EQ(rig.playWholeGame(), kReturned);
    ASSERT_TRUE(end.has_value());
    ASSERT_EQ(asked.size(), 3u);
    const GameResult& result = rig.game.result;
    EXPECT_TRUE(result.scored);
    EXPECT_EQ(result.title, "LUMA VORN Trivia");
    EXPECT_EQ(result.date, "2026-03-09");
    EXPECT_EQ(result.scoreLine, "1  right out of  3");
    EXPECT_EQ(" " + result.scoreLine + " ", rowTrimmed(*end, 1) + " ");
    EXPECT_EQ(result.verdict, rowTrimmed(*end, 3));
    EXPECT_EQ(result.missed,
              (std::vector<MissedQuestion>{missedNumbered(asked[0]), missedNumbered(asked[2])}));
}

// The bank running out (here at the author's count) ends the same way; the
// title is the author's banner and subtitle, the verdict the author's line.
TEST(GameResult, AnAuthorsQuizIsNamedByItsBanner) {
    GameRig rig(numberedQuestions(5, "A"));
    rig.folder.writeFile(
        "quiz.txt", "banner: WORLD CAPITALS\nsubtitle: Quiz\ncount: 2\nverdict short: Again!\n");
    rig.throughOpening();
    std::vector<int> asked;
    answerQuestions(rig, {true, false}, "\r", asked);
    rig.when(11, "Press Enter to end").type("\r");

    EXPECT_EQ(rig.playWholeGame(), kReturned);
    ASSERT_EQ(asked.size(), 2u);
    const GameResult& result = rig.game.result;
    EXPECT_EQ(result.title, "WORLD CAPITALS Quiz");
    EXPECT_EQ(result.scoreLine, "1  right out of  2");
    EXPECT_EQ(result.verdict, "Again!");
    EXPECT_EQ(result.missed, std::vector<MissedQuestion>{missedNumbered(asked[1])});
}

// Left in the middle (the input ends at the second answer): no final score.
TEST(GameResult, AGameLeftBeforeItsScoreHasNone) {
    GameRig rig(numberedQuestions(5, "A"));
    rig.throughOpening();
    std::vector<int> asked;
    answerQuestions(rig, {false}, "\r", asked);

    rig.playWholeGame();
    EXPECT_FALSE(rig.game.result.scored);
    EXPECT_EQ(rig.game.result.scoreLine, "");
}

}  // namespace
}  // namespace lumavorn::testing
