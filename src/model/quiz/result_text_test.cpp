// A game's result as noted and as plain text: the missed questions as the
// screen showed them, the title, the name kept clean, the text exact.
#include "quiz/result_text.h"

#include <gtest/gtest.h>

#include "support/bank_folder.h"

namespace lumavorn::testing {
namespace {

QuestionRecord recordOf(std::string_view question, const std::array<std::string, 4>& answers) {
    QuestionRecord record;
    record.questionText = blankFilled(question, kRecordBytes);
    for (std::size_t i = 0; i < answers.size(); ++i)
        record.answers[i] = blankFilled(answers[i], kAnswerBytes);
    return record;
}

// Two misses around a right answer: a question over two rows with a blank
// answer field among its four, and one answered with nothing.
GameResult twoMisses() {
    GameResult result;
    noteAnswer(result,
               recordOf("What was the name of the escort that crossed the Ember Reach beside the "
                        "Luma Vorn on its maiden voyage?",
                        {"HALDEN", "THE HALDEN", "", "HALDEN  ESCORT"}),
               "the haldn", false);
    noteAnswer(result, recordOf("Which year?", {"12", "", "", ""}), "12", true);
    noteAnswer(result, recordOf("Which colour is the beacon of Vorn Station?", {"RED", "", "", ""}),
               "", false);
    noteFinalScore(result, " 1  right out of  3 ", "You didn't play long enough!", AuthorTexts{},
                   CalendarDate{2026, 3, 9});
    return result;
}

const std::string kTwoMissesText =
    "Quiz: LUMA VORN Trivia\n"
    "Date: 2026-03-09\n"
    "Score: 1  right out of  3\n"
    "Verdict: You didn't play long enough!\n"
    "\n"
    "Missed questions: 2\n"
    "\n"
    "1. What was the name of the escort that crossed the Ember Reach beside the Luma Vor\n"
    "   n on its maiden voyage?\n"
    "   Your answer: the haldn\n"
    "   Accepted answers:\n"
    "     HALDEN\n"
    "     THE HALDEN\n"
    "     HALDEN  ESCORT\n"
    "\n"
    "2. Which colour is the beacon of Vorn Station?\n"
    "   Your answer:\n"
    "   Accepted answers:\n"
    "     RED\n";

TEST(ResultText, TitleDateScoreThenEachMissAsTheScreenShowedIt) {
    const GameResult result = twoMisses();
    EXPECT_EQ(resultText(result, ""), kTwoMissesText);
    EXPECT_EQ(resultText(result, "  Ada Lovelace "), "Name: Ada Lovelace\n" + kTwoMissesText);
    // A name of nothing but what is left out gives no name line.
    EXPECT_EQ(resultText(result, " \t\n"), kTwoMissesText);
}

TEST(ResultText, NothingMissedSaysSo) {
    GameResult result;
    noteAnswer(result, recordOf("Which year?", {"12", "", "", ""}), "12", true);
    noteFinalScore(result, " 1  right out of  1 ", "Excellent!", AuthorTexts{}, std::nullopt);
    EXPECT_EQ(resultText(result, "Zoë"),
              "Name: Zoë\n"
              "Quiz: LUMA VORN Trivia\n"
              "Score: 1  right out of  1\n"
              "Verdict: Excellent!\n"
              "\n"
              "Missed questions: none\n");
}

// The game's bytes become the glyphs the screen shows; empty cells and
// blanks at the ends go, those inside stay.
TEST(ResultText, GameBytesAsTheirGlyphs) {
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"\x82t\x82", "été"},
        {std::string("  RED\0\0", 7), "RED"},
        {"HALDEN  ESCORT  ", "HALDEN  ESCORT"},
        {"\x01 \x9c", "☺ £"},
        {std::string(3, '\0'), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(shownText(c.bytes), c.shown) << c.shown;

    GameResult result;
    noteAnswer(result, recordOf("Caf\x82?", {"CAF\x90", "", "", ""}), "caf\x82", false);
    ASSERT_EQ(result.missed.size(), 1u);
    EXPECT_EQ(result.missed[0], (MissedQuestion{{"Café?"}, "café", {"CAFÉ"}}));
}

TEST(ResultText, TheTitleIsTheTitleScreensWords) {
    AuthorTexts texts;
    EXPECT_EQ(quizTitle(texts), "LUMA VORN Trivia");
    texts.risingWord = "Quiz";
    EXPECT_EQ(quizTitle(texts), "LUMA VORN Quiz");
    texts.banner = std::array<std::string, 2>{"WORLD", "CAPITALS"};
    EXPECT_EQ(quizTitle(texts), "WORLD CAPITALS Quiz");
}

TEST(ResultText, NamesAreKeptCleanAndShort) {
    const struct {
        std::string given;
        std::string kept;
    } cases[] = {
        {"Ada", "Ada"},
        {"  Ada Lovelace  ", "Ada Lovelace"},
        {"A\nd\ta\x7f", "Ada"},
        {"Zoë Ω", "Zoë Ω"},
        {"bad\xff\xc3 byte", "bad byte"},
        {"\xc2\x85line", "line"},  // NEL, a C1 control
        {std::string(70, 'x'), std::string(kLongestName, 'x')},
        {"ab\xc3", "ab"},  // cut inside a character
    };
    for (const auto& c : cases) EXPECT_EQ(cleanName(c.given), c.kept) << c.given;
}

TEST(ResultText, DatesAreWrittenYearMonthDay) {
    EXPECT_EQ(dateText({2026, 12, 18}), "2026-12-18");
    EXPECT_EQ(dateText({987, 1, 2}), "0987-01-02");
}

}  // namespace
}  // namespace lumavorn::testing
