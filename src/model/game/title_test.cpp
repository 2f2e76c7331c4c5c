// The title sequence as the player sees it: the animation, the finished
// title and the sound question.
#include "game/title.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "game/run_game.h"
#include "support/game_test_rig.h"

namespace lumavorn::testing {
namespace {

TEST(Title, FinishedTitleHasEachTextInItsPlaceAndNothingElse) {
    GameRig rig;
    Screen title;
    int cursorRow = 0, cursorColumn = 0;
    rig.when(18, "Do you want sound?").andThen([&](const Screen& s) {
        title = s;
        cursorRow = rig.console.cursorRow();
        cursorColumn = rig.console.cursorColumn();
    });
    rig.playWholeGame();

    EXPECT_TRUE(showsExactly(title, kFinishedTitle));
    EXPECT_TRUE(allCellsHave(title, 0x02));  // green on black throughout
    EXPECT_EQ(cursorRow, 19);
    EXPECT_EQ(cursorColumn, 1);
    EXPECT_EQ(rig.pacer.frames, 235);
}

// Where a word stands on a row of the screen, or nothing.
std::optional<int> columnOf(const Screen& screen, int row, std::string_view word) {
    const auto at = rowText(screen, row).find(word);
    if (at == std::string::npos) return std::nullopt;
    return static_cast<int>(at) + 1;
}

struct Slide {
    int row;  // before the scroll of the rising word
    std::string word;
    int first;  // column of the word's first letter in the first and last frame
    int last;
};

// Plays the title, noting each distinct place each sliding word takes on its
// row, in order, until the scroll moves the whole title up a row, and each
// row the rising word passes at its column; then checks them all.
void expectMotion(GameRig& rig, const std::vector<Slide>& slides, const std::string& rising,
                  int risingColumn) {
    std::map<std::string, std::vector<int>> places;
    std::vector<int> risingRows;
    rig.screen.everyPresent = [&](const Screen& s) {
        for (const Slide& slide : slides) {
            const std::optional<int> column = columnOf(s, slide.row, slide.word);
            std::vector<int>& seen = places[slide.word];
            if (column && (seen.empty() || seen.back() != *column)) seen.push_back(*column);
        }
        for (int row = 1; row <= kRows; ++row) {
            if (columnOf(s, row, rising) == risingColumn) {
                if (risingRows.empty() || risingRows.back() != row) risingRows.push_back(row);
                break;
            }
        }
    };
    rig.playWholeGame();

    for (const Slide& slide : slides) {
        SCOPED_TRACE(slide.word);
        const int step = slide.last > slide.first ? 1 : -1;
        std::vector<int> want;
        for (int x = slide.first; x != slide.last + step; x += step) want.push_back(x);
        EXPECT_EQ(places[slide.word], want);
    }
    // The word rises from row 23; the first frame's blanks scroll it to row 22.
    std::vector<int> wantRows;
    for (int row = 23; row >= 12; --row) wantRows.push_back(row);
    EXPECT_EQ(risingRows, wantRows);
}

// Every frame moves its text by one place, from its first place to its last.
TEST(Title, EachTextSlidesOnePlaceAFrameFromItsStartToItsEnd) {
    GameRig rig;
    expectMotion(rig,
                 {{2, "Dorian", 2, 37},
                  {3, "Vlask", 74, 38},
                  {10, "LU", 2, 38},
                  {10, "MA", 77, 40},
                  {11, "VO", 2, 38},
                  {11, "RN", 77, 40}},
                 "Trivia", 37);
}

// An author's words (quiz.txt beside the bank) take the same paths, each
// centred as the game's own are: a text of n letters starts in column
// 40 - n / 2, slides in from column 2 or from the right edge, a banner word's
// halves meet, and the rising word climbs in its own column.
TEST(Title, AnAuthorsWordsSlideAssembleAndRiseByTheSameRule) {
    GameRig rig;
    rig.folder.writeFile("quiz.txt",
                         "first name: Ana\nsurname: Lima\nbanner: WORLD CAPITALS\n"
                         "subtitle: Quiz\nversion: Class 7b\n");
    Screen title;
    rig.when(18, "Do you want sound?").andThen([&](const Screen& s) { title = s; });
    expectMotion(rig,
                 {{2, "Ana", 2, 39},    // 3 letters: column 39
                  {3, "Lima", 75, 38},  // from the edge: "Lima " ends in column 79
                  {10, "WO", 2, 38},    // WORLD: 38, halves WO and RLD
                  {10, "RLD", 76, 40},
                  {11, "CAPI", 2, 36},  // CAPITALS: 36, halves CAPI and TALS
                  {11, "TALS", 75, 40}},
                 "Quiz", 38);
    EXPECT_TRUE(showsExactly(title, {{1, 39, "Ana"},
                                     {2, 38, "Lima"},
                                     {4, 36, "Presents:"},
                                     {9, 38, "WORLD"},
                                     {10, 36, "CAPITALS"},
                                     {12, 38, "Quiz"},
                                     {14, 36, "Class 7b"},
                                     {18, 1, "Do you want sound?"}}));
    // 38 + 38 frames of the names, 37 + 37 and 35 + 36 of the banner, 12 of the rise.
    EXPECT_EQ(rig.pacer.frames, 38 + 38 + 37 + 37 + 35 + 36 + 12);
}

struct SoundAnswer {
    std::string name;
    std::vector<KeyPress> keys;
    float soundOn;
    std::string soundKey;
    float background;  // after the keys
};

void PrintTo(const SoundAnswer& c, std::ostream* out) {
    *out << c.name;
}

class SoundQuestion : public ::testing::TestWithParam<SoundAnswer> {};

TEST_P(SoundQuestion, OnlyYTurnsTheSoundOnAndHotKeysNeverAnswer) {
    const SoundAnswer& c = GetParam();
    GameRig rig;
    rig.when(18, "Do you want sound?").keys = c.keys;
    const auto& notes = rig.snapshot(23, "Press enter to continue");
    // The notes prompt is left unanswered: the run ends there.
    EXPECT_EQ(rig.playWholeGame(), kInputPastEnd);

    EXPECT_TRUE(notes.has_value());
    EXPECT_EQ(rig.state.soundOn, c.soundOn);
    EXPECT_EQ(rig.state.soundKey, c.soundKey);
    EXPECT_EQ(rig.state.background, c.background);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SoundQuestion,
    ::testing::Values(SoundAnswer{"LowerY", {keys::typed('y')}, 1, "y", 0},
                      SoundAnswer{"UpperY", {keys::typed('Y')}, 1, "Y", 0},
                      SoundAnswer{"LowerN", {keys::typed('n')}, 0, "n", 0},
                      SoundAnswer{"Enter", {keys::Enter}, 0, "\r", 0},
                      SoundAnswer{"Escape", {keys::Esc}, 0, "\x1b", 0},
                      SoundAnswer{"Digit", {keys::typed('1')}, 0, "1", 0},
                      SoundAnswer{"Blank", {keys::typed(' ')}, 0, " ", 0},
                      SoundAnswer{"ArrowKey", {keys::Up}, 0, std::string{'\0', '\x48'}, 0},
                      SoundAnswer{"F4", {keys::function(4)}, 0, std::string{'\0', '\x3e'}, 0},
                      SoundAnswer{"F1ThenY", {keys::function(1), keys::typed('y')}, 1, "y", 1},
                      SoundAnswer{"CtrlBThenN", {keys::ctrl('b'), keys::typed('n')}, 0, "n", 1},
                      SoundAnswer{"F2ThenY", {keys::function(2), keys::typed('y')}, 1, "y", 0},
                      SoundAnswer{"CtrlFThenN", {keys::ctrl('f'), keys::typed('n')}, 0, "n", 0},
                      // The sound key's own toggle is overwritten by the answer.
                      SoundAnswer{"F3ThenN", {keys::function(3), keys::typed('n')}, 0, "n", 0},
                      SoundAnswer{"CtrlSThenN", {keys::ctrl('s'), keys::typed('n')}, 0, "n", 0},
                      SoundAnswer{"CtrlSThenY", {keys::ctrl('s'), keys::typed('y')}, 1, "y", 0}),
    [](const auto& info) { return info.param.name; });

TEST(Title, AHotKeyAloneLeavesTheQuestionWaiting) {
    struct Case {
        KeyPress key;
        float background, foreground, soundOn;
    };
    const Case cases[] = {
        {keys::function(1), 1, 2, 0},
        {keys::function(2), 0, 3, 0},
        // Toggled on by the key, but the question is still unanswered.
        {keys::function(3), 0, 2, 1},
    };
    for (const Case& c : cases) {
        GameRig rig;
        rig.when(18, "Do you want sound?").press({c.key});
        EXPECT_EQ(rig.playWholeGame(), kInputExhausted);
        EXPECT_EQ(rig.state.soundKey, "");
        EXPECT_EQ(rig.state.background, c.background);
        EXPECT_EQ(rig.state.foreground, c.foreground);
        EXPECT_EQ(rig.state.soundOn, c.soundOn);
        EXPECT_FALSE(rowHolds(rig.shown(), 21, "Note:"));
    }
}

TEST(Title, AKeyTypedDuringTheAnimationAnswersAsSoonAsTheQuestionIsShown) {
    struct Case {
        char key;
        float soundOn;
    };
    for (const Case c : {Case{'y', 1}, Case{'Y', 1}, Case{'n', 0}}) {
        GameRig rig;
        rig.when(2, "Dorian").type(std::string(1, c.key));
        const auto& notes = rig.snapshot(23, "Press enter to continue");
        // No cue for the question itself: the key typed early must answer it.
        EXPECT_EQ(rig.playWholeGame(), kInputPastEnd);
        ASSERT_TRUE(notes.has_value());
        EXPECT_EQ(rowTrimmed(*notes, 18), "Do you want sound?");
        EXPECT_EQ(rig.state.soundKey, std::string(1, c.key));
        EXPECT_EQ(rig.state.soundOn, c.soundOn);
    }
}

// A colour key acts between two frames: text drawn before it keeps green on
// black, everything drawn from then on is green on blue.
TEST(Title, ABackgroundKeyRecoloursOnlyWhatIsDrawnAfterIt) {
    GameRig rig;
    Screen title;
    rig.when(5, "Presents:").press({keys::function(1)});
    rig.when(18, "Do you want sound?").andThen([&](const Screen& s) { title = s; });
    rig.playWholeGame();

    struct Expected {
        int row, column;
        std::uint8_t attribute;
    };
    const Expected cells[] = {
        {1, 1, 0x02},    // left behind by the first frame of the name
        {1, 37, 0x02},   // the name
        {2, 43, 0x02},   // the surname's trailing blank
        {4, 36, 0x02},   // "Presents:", written before the key acted
        {4, 44, 0x02},   //
        {9, 1, 0x12},    // the banner's first frame, after the key
        {9, 38, 0x12},   // LUMA
        {10, 41, 0x12},  // VORN
        {12, 37, 0x12},  // Trivia
        {13, 37, 0x12},  // blanked by the rising word
        {14, 35, 0x12},  // Version 2.1
        {18, 1, 0x12},   // the question
        {18, 30, 0x02},  // never written since the clear
        {24, 1, 0x12},   // the row the scroll brought in
        {25, 80, 0x02},
    };
    for (const Expected& c : cells) {
        EXPECT_EQ(title.at(c.row, c.column).attr, c.attribute)
            << "row " << c.row << " column " << c.column;
    }
    EXPECT_TRUE(showsExactly(title, kFinishedTitle));
}

}  // namespace
}  // namespace lumavorn::testing
