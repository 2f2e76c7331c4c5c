/*
 * Feeds short texts to parseAuthorTexts and checks either the fields of the result or the line and
 * wording of the fault. The texts are strings in memory, so no file is opened here. The last two
 * tests call the layout helpers, layOutParagraphs and centredColumn, directly with small numbers
 * that can be checked by hand.
 */
#include "bank/author_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumavorn {
namespace {

// An indented line goes on with the value above it. A second credits key starts a new paragraph,
// whereas a second count key is a fault.
const std::string kWholeFile =
    "# The texts of a class quiz\n"
    "first name: Ana\n"
    "surname: Lima\n"
    "banner: WORLD CAPITALS\n"
    "subtitle: Quiz\n"
    "version: Class 7b, spring\n"
    "heading: World Capitals Quiz, for class 7b\n"
    "credits: Welcome to our quiz of the world's capitals. Every answer is a city\n"
    "  you will find on the map in our classroom.\n"
    "credits: Good luck!\n"
    "signature: Ms Lima\n"
    "notes: none\n"
    "instructions heading: HOW TO PLAY\n"
    "instructions: Type the city and press Enter.\n"
    "verdict 1: Back to the atlas!\n"
    "verdict short: Play a few more.\n"
    "count: 20\n";

TEST(AuthorTexts, AWholeFileGivesEveryText) {
    const ParsedAuthorTexts parsed = parseAuthorTexts(kWholeFile);
    // The streamed part is evaluated only on failure, when error holds a value to dereference.
    ASSERT_FALSE(parsed.error) << parsed.error->line << ": " << parsed.error->message;
    const AuthorTexts& t = parsed.texts;
    EXPECT_EQ(t.firstName, "Ana");
    EXPECT_EQ(t.surname, "Lima");
    EXPECT_EQ(t.banner, (std::array<std::string, 2>{"WORLD", "CAPITALS"}));
    EXPECT_EQ(t.risingWord, "Quiz");
    EXPECT_EQ(t.version, "Class 7b, spring");
    EXPECT_EQ(t.creditsHeading, "World Capitals Quiz, for class 7b");
    // The continued line is joined to its paragraph before wrapping, and each paragraph opens with
    // two blanks. The first line is 64 characters with its indent; "city" would make it 69, so it
    // moves down.
    EXPECT_EQ(t.credits, (std::vector<std::string>{
                             "  Welcome to our quiz of the world's capitals. Every answer is a",
                             "city you will find on the map in our classroom.", "  Good luck!"}));
    EXPECT_EQ(t.signature, "Ms Lima");
    // "none" gives a list that is set but empty. An unset field would compare unequal here.
    EXPECT_EQ(t.notes, std::vector<std::string>{});
    EXPECT_EQ(t.instructions, std::vector<std::string>{"  Type the city and press Enter."});
    EXPECT_EQ(t.verdicts[0], "Back to the atlas!");
    EXPECT_FALSE(t.verdicts[1]);
    EXPECT_EQ(t.verdicts[6], "Play a few more.");
    EXPECT_EQ(t.count, 20);
}

TEST(AuthorTexts, AnEmptyFileLeavesTheGamesOwnTexts) {
    const ParsedAuthorTexts parsed = parseAuthorTexts("# nothing of our own yet\n\n");
    ASSERT_FALSE(parsed.error);
    EXPECT_FALSE(parsed.texts.firstName || parsed.texts.banner || parsed.texts.credits ||
                 parsed.texts.notes || parsed.texts.count);
}

TEST(AuthorTexts, FaultsAreNamedWithTheirLine) {
    struct Case {
        std::string text;
        int line;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"colour: red\n", 1, "unknown key 'colour'"},
        {"count: 5\ncount: 6\n", 2, "'count' is given twice"},
        {"count: five\n", 1, "a whole number from 1 to 16383"},
        {"count: 0\n", 1, "a whole number from 1 to 16383"},
        {"banner: WORLD\n", 1, "two words"},
        {"banner: THE WORLD CAPITALS\n", 1, "two words"},
        {"banner: WORLD " + std::string(34, 'X') + "\n", 1,
         "banner word 2 is 34 characters; the title holds at most 30"},
        {"first name: Ana Maria\n", 1, "one word"},
        {"surname: " + std::string(31, 'x') + "\n", 1, "31 characters; the screen holds 30"},
        {"version: " + std::string(61, 'x') + "\n", 1, "the screen holds 60"},
        {"# a comment\n  goes on\n", 2, "a continued line follows no key"},
        {"just words\n", 1, "expected a 'key: value' line"},
        {"signature: Ms \xE2\x82\xAC\n", 1, "U+20AC is not one the game can show"},
        {"signature: \xFF\n", 1, "not UTF-8"},
        {"credits: " + std::string(80, 'x') + "\n", 1, "a word longer than a line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedAuthorTexts parsed = parseAuthorTexts(c.text);
        ASSERT_TRUE(parsed.error);
        EXPECT_EQ(parsed.error->line, c.line);
        // Looks for a part of the message, so the words around it may change.
        EXPECT_NE(parsed.error->message.find(c.says), std::string::npos) << parsed.error->message;
    }
}

TEST(AuthorTexts, ProseLongerThanItsScreenIsRefused) {
    // The words and the blanks between them come to 689 characters, far more than seven lines of
    // credits can hold.
    std::string credits = "credits:";
    for (int k = 0; k < 100; ++k) credits += " word" + std::to_string(k);
    const ParsedAuthorTexts parsed = parseAuthorTexts(credits + "\n");
    ASSERT_TRUE(parsed.error);
    EXPECT_NE(parsed.error->message.find("its screen holds 7"), std::string::npos)
        << parsed.error->message;
}

TEST(AuthorTexts, ParagraphsAreFlowedLikeTheGamesProse) {
    // With a width of 10, "  one two" takes 9 and has no room for "three", while "three four" fits
    // exactly. "elevenchars" has 11 letters, and a word is not split.
    const auto lines = layOutParagraphs({"one two three four", "five"}, 10);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (std::vector<std::string>{"  one two", "three four", "  five"}));
    EXPECT_FALSE(layOutParagraphs({"elevenchars"}, 10));
}

TEST(AuthorTexts, TitleTextsAreCentredAsTheGamesOwn) {
    // "Dorian" 37-42, "Vlask" and LUMA 38, "Presents:" 36, "Version 2.1" 35.
    EXPECT_EQ(centredColumn(6), 37);
    // The expected columns equal 40 minus half the length, rounded down, so lengths 4 and 5 share
    // column 38.
    EXPECT_EQ(centredColumn(5), 38);
    EXPECT_EQ(centredColumn(4), 38);
    EXPECT_EQ(centredColumn(9), 36);
    EXPECT_EQ(centredColumn(11), 35);
}

}  // namespace
}  // namespace lumavorn
