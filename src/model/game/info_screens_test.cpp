// The credits, appeal and instructions screens: their layout, the prose
// rules, the wait line of the theme and the keys each screen answers to.
#include "game/info_screens.h"

#include <gtest/gtest.h>

#include <set>

#include "game/run_game.h"
#include "support/game_test_rig.h"

namespace lumavorn::testing {
namespace {

// The name that both the signature of the credits and the first address line must show.
constexpr std::string_view kAuthor = "Dorian Vlask";
constexpr std::string_view kWaitLine = "Please Wait For Music To End";
constexpr std::string_view kAnyKey = "Press any key to continue.";
constexpr std::string_view kInstructionsHeading = "INSTRUCTIONS FOR LUMA VORN TRIVIA";

std::size_t leadingBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    // A text of blanks alone gives its whole length, so an empty row counts 0 instead of the huge
    // npos.
    return first == std::string::npos ? text.size() : first;
}

// Rows first..last are prose: each line within the length range, a paragraph
// start (two blanks) exactly on the rows given, no other line indented.
void expectProse(const Screen& screen, int first, int last, std::size_t shortest,
                 std::size_t longest, const std::set<int>& paragraphStarts) {
    for (int row = first; row <= last; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // Trimming leaves the blanks at the front, so the two of a paragraph start count towards
        // the line's length.
        const std::string line = rowTrimmed(screen, row);
        EXPECT_GE(line.size(), shortest) << line;
        EXPECT_LE(line.size(), longest) << line;
        EXPECT_EQ(leadingBlanks(line), paragraphStarts.count(row) ? 2u : 0u) << line;
    }
}

void expectEmptyRows(const Screen& screen, std::initializer_list<std::pair<int, int>> ranges) {
    for (const auto& [first, last] : ranges) {
        // Both ends of a range belong to it: {2, 2} is row 2 alone.
        for (int row = first; row <= last; ++row) EXPECT_EQ(rowTrimmed(screen, row), "") << row;
    }
}

// ---- credits ----

TEST(Credits, LayoutWithItsHeadingProseSignatureAndPrompt) {
    // The finished screen must be the same with and without the theme, so both answers to the
    // sound question run through one set of checks.
    for (const char* soundKey : {"n", "y"}) {
        SCOPED_TRACE(soundKey);
        GameRig rig;
        // This binds a reference to a snapshot that is still empty; the game fills it while it
        // runs, so its value is read after playWholeGame.
        const auto& credits = rig.snapshot(rig.throughOpening(soundKey).credits);
        rig.playWholeGame();
        ASSERT_TRUE(credits.has_value());
        const Screen& s = *credits;

        const std::string heading = rowTrimmed(s, 1);
        EXPECT_EQ(leadingBlanks(heading), 9u);
        EXPECT_GE(heading.size(), 50u);
        EXPECT_LE(heading.size(), 70u);
        for (std::string_view part : {"Luma Vorn Trivia", "v2.1", "Dorian Vlask"}) {
            EXPECT_NE(heading.find(part), std::string::npos) << part;
        }
        expectProse(s, 3, 9, 45, 68, {3});
        // 45 blanks before the name put its first letter in column 46.
        EXPECT_EQ(rowTrimmed(s, 12), std::string(45, ' ') + std::string(kAuthor));
        EXPECT_EQ(rowTrimmed(s, 23), "Press enter to continue?");
        EXPECT_EQ(s.cursorRow, 23);
        // The prompt is 24 characters and one blank from column 1, which leaves the cursor in
        // column 26.
        EXPECT_EQ(s.cursorColumn, 26);
        expectEmptyRows(s, {{2, 2}, {10, 11}, {13, 22}, {24, 25}});
        // The low digit is the text colour and the high one the background: 2 on 0, as the console
        // was set up.
        EXPECT_TRUE(allCellsHave(s, 0x02));
    }
}

TEST(Credits, TheWaitLineShowsOnlyWhileTheThemeIsHandedOver) {
    for (const bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        GameRig rig;
        // The snapshot is taken at the Enter prompt, when the line is already erased, so each
        // present on the way is watched and a single sighting sets this for good.
        bool waitLineEverShown = false;
        rig.screen.everyPresent = [&](const Screen& s) {
            waitLineEverShown = waitLineEverShown || rowHolds(s, 25, kWaitLine);
        };
        std::string bottomRowDuringTheme;
        std::uint64_t queuedThen = 0;
        rig.onMusicWait = [&](std::chrono::milliseconds) {
            // The first wait is the one that counts: once the row has been read, later waits must
            // not overwrite it or the queue length taken with it.
            if (!bottomRowDuringTheme.empty()) return;
            bottomRowDuringTheme = rowTrimmed(rig.shown(), 25);
            queuedThen = rig.queued();
        };
        const auto& credits = rig.snapshot(rig.throughOpening(soundOn ? "y" : "n").credits);
        rig.playWholeGame();

        ASSERT_TRUE(credits.has_value());
        EXPECT_EQ(rowTrimmed(*credits, 25), "");
        EXPECT_EQ(waitLineEverShown, soundOn);
        if (soundOn) {
            EXPECT_EQ(bottomRowDuringTheme, std::string(23, ' ') + std::string(kWaitLine));
            // Between 0 and 203 entries at the first wait means the line was up while the theme
            // was partly handed over, not before it or after it.
            EXPECT_GT(queuedThen, 0u);
            EXPECT_LT(queuedThen, 203u);
            EXPECT_EQ(rig.queued(), 203u);  // the whole theme, whatever came after
        } else {
            EXPECT_EQ(rig.queued(), 0u);
            // With the sound off the player is never waited for, not just left without notes.
            EXPECT_EQ(rig.musicPasses, 0);
        }
    }
}

// Blanks written after a colour change take the new colours, which shows
// exactly which cells the erase of the wait line covers: columns 24 to 56.
TEST(Credits, TheEraseCoversColumns24To56WithOrWithoutSound) {
    for (const char* soundKey : {"n", "y"}) {
        SCOPED_TRACE(soundKey);
        GameRig rig;
        auto opening = rig.throughOpening(soundKey);
        // The signature row appears before the wait line: step the background there.
        rig.screen.everyPresent = [&rig, pressed = false](const Screen& s) mutable {
            // One press takes the background from 0 to 1; without the flag the key would go down
            // again at each later present and step it further.
            if (!pressed && rowHolds(s, 12, "Dorian Vlask")) {
                rig.keyboard.keyPressed(keys::function(1));
                pressed = true;
            }
        };
        const auto& credits = rig.snapshot(opening.credits);
        rig.playWholeGame();

        ASSERT_TRUE(credits.has_value());
        for (int column = 1; column <= kColumns; ++column) {
            const bool erased = column >= 24 && column <= 56;
            // 0x12 is text colour 2 on background 1. A colour key does not repaint cells already
            // drawn, so the cells outside the 33 erased ones keep 0x02 from the clear.
            EXPECT_EQ(credits->at(25, column).attr, erased ? 0x12 : 0x02) << column;
        }
        EXPECT_EQ(credits->at(23, 1).attr, 0x12);   // the prompt, after the key
        EXPECT_EQ(credits->at(12, 46).attr, 0x02);  // the signature, before it
    }
}

TEST(Credits, KeysTypedAfterTheEnterAnswerTheInstructionsQuestionAtOnce) {
    GameRig rig;
    auto opening = rig.throughOpening();
    // Both keys go down at the credits prompt: Enter ends the line entry and the y stays in the
    // queue for the question on the next screen.
    opening.credits.keys = {keys::Enter, keys::typed('y')};
    // With no keys of its own, the appeal can be answered by nothing but the waiting y.
    opening.appeal.keys.clear();
    const auto& instructions = rig.snapshot(25, std::string(kAnyKey));

    EXPECT_EQ(rig.playWholeGame(), kInputExhausted);  // waiting for any key, none left
    EXPECT_TRUE(instructions.has_value());
    // The key is stored as typed, not turned into a capital.
    EXPECT_EQ(rig.state.instructionsKey, "y");
}

// ---- appeal ----

TEST(Appeal, LayoutWithProseAddressAndTheQuestion) {
    GameRig rig;
    auto opening = rig.throughOpening();
    const auto& appeal = rig.snapshot(opening.appeal);
    rig.playWholeGame();
    ASSERT_TRUE(appeal.has_value());
    const Screen& s = *appeal;

    expectProse(s, 1, 11, 20, 67, {1});
    // Rows 1 to 10 must each be longer than row 11, so the paragraph closes on its shortest line.
    for (int row = 1; row <= 10; ++row) {
        EXPECT_LT(rowTrimmed(s, 11).size(), rowTrimmed(s, row).size()) << "the last line is short";
    }
    const std::string label = rowText(s, 14).substr(0, 45);
    // The 8 characters of the label and 37 blanks fill columns 1 to 45, so the address starts in
    // column 46 beside it.
    EXPECT_EQ(label, "ADDRESS:" + std::string(37, ' '));
    for (int row = 14; row <= 16; ++row) {
        const std::string line = rowTrimmed(s, row);
        // An ASSERT, because the next check reads index 45 and a shorter line would be read past
        // its end.
        ASSERT_GT(line.size(), 46u) << row;
        EXPECT_NE(line[45], ' ') << "address line starts in column 46, row " << row;
        // Row 14 is left out here since its label starts in column 1.
        if (row > 14) {
            EXPECT_EQ(leadingBlanks(line), 45u) << row;
        }
    }
    EXPECT_EQ(rowTrimmed(s, 14).substr(45, kAuthor.size()), kAuthor);  // the name first
    EXPECT_EQ(rowTrimmed(s, 20), "Would you like instructions (Y or N)?");
    // These ranges and the rows checked above cover all 25 rows, so a stray line anywhere fails
    // the test.
    expectEmptyRows(s, {{12, 13}, {17, 19}, {21, 25}});
}

// One set of keys pressed at the question and the screens that must follow. With both flags false
// the game is still at the question when the keys run out.
struct AppealAnswer {
    std::string name;
    std::vector<KeyPress> keys;
    bool instructions;  // the instructions screen follows
    bool quiz;          // the quiz follows (directly or after the instructions)
};

// Lets a failed case be reported by its name instead of by the bytes of the struct.
void PrintTo(const AppealAnswer& c, std::ostream* out) {
    *out << c.name;
}

class AppealKeys : public ::testing::TestWithParam<AppealAnswer> {};

TEST_P(AppealKeys, OnlyYAndNAnswerAndOtherKeysChangeNothing) {
    const AppealAnswer& c = GetParam();
    GameRig rig;
    auto opening = rig.throughOpening();
    opening.appeal.keys = c.keys;
    const auto& appeal = rig.snapshot(opening.appeal);
    // Enter is typed if the instructions come up, so that a yes goes on to the quiz; after a no
    // this cue is simply never reached.
    const auto& instructions = rig.snapshot(rig.when(25, std::string(kAnyKey)).type("\r"));
    bool quiz = false;
    // The quiz is known by its header on row 1, and one sighting is enough however the run ends.
    rig.screen.everyPresent = [&](const Screen& s) { quiz = quiz || rowHolds(s, 1, "Question:"); };

    rig.playWholeGame();
    EXPECT_EQ(instructions.has_value(), c.instructions);
    EXPECT_EQ(quiz, c.quiz);
    if (!c.quiz && !c.instructions) {
        // Still polling when the keys ran out, with the screen as it was.
        ASSERT_TRUE(appeal.has_value());
        // Characters and colours are both compared. F2 is among the ignored keys and steps the
        // text colour, yet nothing on the screen may change, since the new colour shows in later
        // writes.
        EXPECT_TRUE(rig.shown().cells == appeal->cells);
    }
}

// The last argument turns each case's name into the test's name, so names have to be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, AppealKeys,
    ::testing::Values(
        AppealAnswer{"LowerY", {keys::typed('y')}, true, true},
        AppealAnswer{"UpperY", {keys::typed('Y')}, true, true},
        AppealAnswer{"LowerN", {keys::typed('n')}, false, true},
        AppealAnswer{"UpperN", {keys::typed('N')}, false, true},
        AppealAnswer{"OthersIgnored",
                     {keys::typed('x'), keys::Enter, keys::Esc, keys::typed('1'), keys::typed(' '),
                      keys::Up, keys::function(4), keys::function(2)},
                     false,
                     false},
        AppealAnswer{"OthersThenN", {keys::typed('x'), keys::Enter, keys::typed('N')}, false, true},
        AppealAnswer{"OthersThenY", {keys::Esc, keys::function(3), keys::typed('y')}, true, true}),
    [](const auto& info) { return info.param.name; });

// ---- instructions ----

TEST(Instructions, RedOnBlackWithHeadingThreeSectionsAndTheKeyPrompt) {
    GameRig rig;
    auto opening = rig.throughOpening("n", "y");
    // Background 1 and border 1 before the screen: the screen sets red on
    // black but leaves the border as it was.
    opening.appeal.keys = {keys::function(1), keys::typed('y')};
    const auto& shot = rig.snapshot(25, std::string(kAnyKey));
    rig.playWholeGame();
    ASSERT_TRUE(shot.has_value());
    const Screen& s = *shot;

    // 0x04 in all cells shows that the colours were set before the clear; set after it, the empty
    // cells would keep the earlier blue background.
    EXPECT_TRUE(allCellsHave(s, 0x04));
    EXPECT_EQ(s.border, 1);
    EXPECT_EQ(rowTrimmed(s, 1), std::string(18, ' ') + std::string(kInstructionsHeading));
    // Paragraphs start on rows 3, 17 and 21, the same rows that divide the three sections searched
    // below.
    expectProse(s, 3, 23, 43, 79, {3, 17, 21});
    EXPECT_EQ(rowTrimmed(s, 25), std::string(19, ' ') + std::string(kAnyKey));
    EXPECT_EQ(s.cursorRow, 25);
    // The prompt's 26 characters start in column 20, so the cursor stops in column 46.
    EXPECT_EQ(s.cursorColumn, 46);
    expectEmptyRows(s, {{2, 2}, {24, 24}});

    // What the sections must tell the player.
    auto section = [&](int first, int last) {
        std::string text;
        // The blank added after each row keeps its last word from running into the first word of
        // the next.
        for (int row = first; row <= last; ++row) text += rowTrimmed(s, row) + " ";
        return text;
    };
    const std::string howItWorks = section(3, 16), whatIsNew = section(17, 20),
                      sources = section(21, 23);
    for (std::string_view word : {"four", "digits", "Roman"}) {
        EXPECT_NE(howItWorks.find(word), std::string::npos) << word;
    }
    for (std::string_view word : {"2.1", "F3", "Ctrl-S", "F1", "F2", "Ctrl-B", "Ctrl-F"}) {
        EXPECT_NE(whatIsNew.find(word), std::string::npos) << word;
    }
    EXPECT_NE(sources.find("200"), std::string::npos);
}

// A hot key is taken by its own handler and never reaches the wait for a key, so the screen stays.
// F4 has no such handler and ends it like a letter.
TEST(Instructions, AnyKeyEndsTheScreenButAHotKeyDoesNot) {
    struct Case {
        std::string name;
        KeyPress key;
        bool ends;
    };
    const Case cases[] = {
        {"Enter", keys::Enter, true},     {"N", keys::typed('N'), true},
        {"Escape", keys::Esc, true},      {"letter", keys::typed('q'), true},
        {"arrow", keys::Left, true},      {"F4", keys::function(4), true},
        {"F1", keys::function(1), false}, {"F2", keys::function(2), false},
        {"F3", keys::function(3), false}, {"Ctrl-F", keys::ctrl('f'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig rig;
        rig.throughOpening("n", "y");
        rig.when(25, std::string(kAnyKey)).press({c.key});
        const auto& quiz = rig.snapshot(1, "Question:");

        const GameEnd end = rig.playWholeGame();
        EXPECT_EQ(quiz.has_value(), c.ends);
        if (!c.ends) {
            // The run ends for want of keys, which together with the prompt still on row 25 shows
            // that the game was waiting there.
            EXPECT_EQ(end, kInputExhausted);
            EXPECT_EQ(rowTrimmed(rig.shown(), 25), std::string(19, ' ') + std::string(kAnyKey));
        }
    }
}

// The screen's red is not recorded: a colour key there steps the colours
// recorded before it (2 on 0), so the text colour becomes 3, not 5.
TEST(Instructions, AColourKeyThereStepsTheRecordedColours) {
    struct Case {
        KeyPress key;
        float foreground, background;
        std::uint8_t attribute;
    };
    // The keys come in pairs, a function key and its Ctrl twin, which must give the same result;
    // one twin is pressed with Caps Lock on, which must not matter.
    const Case cases[] = {
        {keys::function(2), 3, 0, 0x03},
        {keys::ctrl('f', mods::CapsLock), 3, 0, 0x03},
        {keys::function(1), 2, 1, 0x12},
        {keys::ctrl('b'), 2, 1, 0x12},
    };
    for (const Case& c : cases) {
        GameRig rig;
        rig.throughOpening("n", "y");
        rig.when(25, std::string(kAnyKey)).press({c.key});
        EXPECT_EQ(rig.playWholeGame(), kInputExhausted);
        EXPECT_EQ(rig.state.foreground, c.foreground);
        EXPECT_EQ(rig.state.background, c.background);
        // The console must take up the stepped colours too, in place of the screen's red: 2 on 1
        // gives 0x12.
        EXPECT_EQ(rig.console.attribute(), c.attribute);
    }
}

}  // namespace
}  // namespace lumavorn::testing
