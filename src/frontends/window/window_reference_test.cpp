// The saved reference screens, reached by playing the game in the window:
// the console's cells are the saved ones, and the window's pixels are
// exactly those cells drawn.
#include <gtest/gtest.h>

#include "console/cp437.h"
#include "support/bank_folder.h"
#include "support/game_test_rig.h"
#include "support/reference_screen.h"
#include "support/window.h"

namespace lumavorn::testing {
namespace {

const std::vector<BankQuestion>& kReferenceBank = referenceBank();

// A saved screen as console cells, with the cursor the window showed.
Screen screenOf(const ReferenceScreen& reference, const Screen& cursorFrom) {
    Screen screen = cursorFrom;
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const char32_t glyph = reference.glyphs[row - 1][column - 1];
            screen.at(row, column) = {cp437::fromUnicode(glyph).value_or(' '),
                                      reference.attributes[row - 1][column - 1]};
        }
    }
    return screen;
}

// Plays until the screen to compare is showing; false when it never came.
using Script = std::function<bool(WindowControl&)>;

// The opening with the sound off, up to the instructions question.
bool toAppeal(WindowControl& control) {
    if (!rowShows(control, 18, "Do you want sound?")) return false;
    type(control, "n");
    if (!rowShows(control, 21, "Note: Sound may be toggled")) return false;
    enter(control);
    if (!rowShows(control, 1, "a game created by")) return false;
    if (!rowShows(control, 23, "Press enter to continue")) return false;
    enter(control);
    return rowShows(control, 20, "Would you like instructions (Y or N)?");
}

bool throughOpening(WindowControl& control, std::string_view instructionsKey = "n") {
    if (!toAppeal(control)) return false;
    type(control, instructionsKey);
    return true;
}

// Answers question n right (with its first answer) once it is on the screen.
bool answerRight(WindowControl& control, int n) {
    if (!rowShows(control, 1, "Question: " + std::to_string(n) + " ")) return false;
    if (!rowShows(control, 8, ">> ")) return false;
    const std::string question = rowTrimmed(control.screen(), 4);
    for (const BankQuestion& q : kReferenceBank) {
        if (question.rfind(q.text.substr(0, 40), 0) == 0) type(control, q.answers[0]);
    }
    enter(control);
    return rowShows(control, 21, "Press enter to continue, or");
}

struct ReferenceCase {
    const char* name;
    Script script;
    friend void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }
};

const ReferenceCase kCases[] = {
    {"title", [](WindowControl& c) { return rowShows(c, 18, "Do you want sound?"); }},
    // F3 during the theme switches the sound off: the theme stops at the end
    // of its phrase, and nothing else on the screen changes.
    {"credits",
     [](WindowControl& c) {
         if (!rowShows(c, 18, "Do you want sound?")) return false;
         type(c, "y");
         if (!rowShows(c, 21, "Note: Sound may be toggled")) return false;
         enter(c);
         if (!rowShows(c, 25, "Please Wait For Music To End")) return false;
         c.pressKey(SDL_SCANCODE_F3, 0);
         return rowShows(c, 23, "Press enter to continue");
     }},
    {"appeal", toAppeal},
    {"instructions",
     [](WindowControl& c) {
         return throughOpening(c, "y") && rowShows(c, 25, "Press any key to continue.");
     }},
    {"question",
     [](WindowControl& c) {
         if (!throughOpening(c) || !rowShows(c, 8, ">> ")) return false;
         type(c, "the halden");
         enter(c);
         return rowShows(c, 21, "Press enter to continue, or");
     }},
    {"end_requested",
     [](WindowControl& c) {
         if (!throughOpening(c) || !answerRight(c, 1)) return false;
         type(c, "end");
         enter(c);
         return rowShows(c, 8, "Press Enter to end");
     }},
    {"end_exhausted",
     [](WindowControl& c) {
         if (!throughOpening(c)) return false;
         for (int question = 1; question <= 3; ++question) {
             if (!answerRight(c, question)) return false;
             enter(c);
         }
         return rowShows(c, 11, "Press Enter to end");
     }},
};

class WindowReferenceTest : public WindowGameTest,
                            public ::testing::WithParamInterface<ReferenceCase> {
  protected:
    BankFolder bank;
};

TEST_P(WindowReferenceTest, ShowsTheSavedScreenCellForCell) {
    const ReferenceCase& c = GetParam();
    std::string why;
    const auto reference = loadReference(c.name, why);
    if (!reference) GTEST_SKIP() << why;
    bank.writeBank(kReferenceBank);
    options_.bankFolder = bank.path();
    options_.timeOfDay = [] { return TimeOfDay{12, 0, 0, 0}; };
    const int status = play([&](WindowControl& control) {
        ASSERT_TRUE(c.script(control)) << "never reached; on:\n" << screenText(control.screen());
        const auto shown = captureShown(control);
        ASSERT_TRUE(shown.has_value());
        EXPECT_TRUE(matchesReference(shown->screen, c.name));
        EXPECT_TRUE(picturesScreen(shown->picture, screenOf(*reference, shown->screen), font_));
    });
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Game, WindowReferenceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumavorn::testing
