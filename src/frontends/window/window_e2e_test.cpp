// The whole game in a real window on a private X server: keys go in as SDL
// events, and what the window shows is read back pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "console/messages.h"
#include "game/texts.h"
#include "launch/checked_output.h"
#include "quiz/quiz_texts.h"
#include "support/bank_folder.h"
#include "support/window.h"

// The D-Bus library keeps an allocation of its own for the life of the
// process once SDL has looked for a session bus; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace lumavorn::testing {
namespace {

using namespace std::chrono_literals;

// ---- the tests ----

TEST_F(WindowGameTest, PlaysFromTheTitleToTheEndShowingEveryCellAsTheVgaDoes) {
    const int status = play([&](WindowControl& control) {
        AWAIT_TEXT(control, texts::SoundQuestion);
        auto title = captureShown(control);
        ASSERT_TRUE(title.has_value());
        EXPECT_TRUE(picturesScreen(*title, font_));
        const auto banner = findText(title->screen, "LU");
        ASSERT_TRUE(banner.has_value());
        expectCellPixels(*title, font_, banner->row, banner->column);
        expectCellPixels(*title, font_, banner->row, banner->column + 1);
        savePng(title->picture, artifactFolder() / "window-title.png");

        type(control, "n");
        AWAIT_TEXT(control, texts::SoundToggleNote);
        enter(control);
        AWAIT_TEXT(control, texts::Signature);
        enter(control);
        AWAIT_TEXT(control, texts::InstructionsQuestion);
        type(control, "n");
        AWAIT_TEXT(control, texts::EnterTheAnswer);
        ASSERT_TRUE(control.waitForScreen(
            [](const Screen& s) { return s.cursorShape == CursorShape::Underline; }, kPatience));
        auto question = captureShown(control);
        ASSERT_TRUE(question.has_value());
        EXPECT_TRUE(picturesScreen(*question, font_));
        const auto header = findText(question->screen, texts::QuestionLabel);
        ASSERT_TRUE(header.has_value());
        expectCellPixels(*question, font_, header->row, header->column);
        savePng(question->picture, artifactFolder() / "window-question.png");

        type(control, "zz");
        enter(control);
        AWAIT_TEXT(control, texts::ContinuePrompt);
        type(control, "end");
        enter(control);
        AWAIT_TEXT(control, texts::PressEnterToEnd);
        enter(control);
        EXPECT_TRUE(control.waitForGameEnd(kPatience));
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(openQuestionFiles(), 0);
}

TEST_F(WindowGameTest, ScalesByWholeNumbersWhenTheWindowIsResized) {
    const int status = play([&](WindowControl& control) {
        AWAIT_TEXT(control, texts::SoundQuestion);
        struct Size {
            int width, height, scale;
        };
        for (const Size size : {Size{1600, 900, 2}, Size{800, 500, 1}, Size{2300, 1300, 3}}) {
            control.resize(size.width, size.height);
            std::optional<Shown> shown;
            for (int attempt = 0; attempt < 200; ++attempt) {
                shown = captureShown(control);
                if (shown && shown->placement == placeImage(size.width, size.height)) break;
            }
            ASSERT_TRUE(shown.has_value());
            EXPECT_EQ(shown->placement.scale, size.scale) << size.width << "x" << size.height;
            EXPECT_TRUE(picturesScreen(*shown, font_)) << size.width << "x" << size.height;
        }
    });
    EXPECT_EQ(status, 0);
}

// One key pressed at the line entry after the notes, between "ab cd" and "x".
struct HotKeyCase {
    const char* name;
    friend void PrintTo(const HotKeyCase& c, std::ostream* os) { *os << c.name; }
    SDL_Scancode scancode;
    std::uint16_t mod;
    int background;  // the credits screen's colours afterwards
    int foreground;
    bool soundOn;
    std::string_view entry;  // the line entry's text just before Enter
    int bells;
};

class HotKeyEndToEndTest : public WindowGameTest,
                           public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(HotKeyEndToEndTest, ActsAsTheHotKeyTableSays) {
    const HotKeyCase& c = GetParam();
    int filesOpenAtCredits = -1;
    const int status = play([&](WindowControl& control) {
        AWAIT_TEXT(control, texts::SoundQuestion);
        type(control, "n");
        AWAIT_TEXT(control, texts::SoundToggleNote);
        type(control, "ab cd");
        control.pressKey(c.scancode, c.mod);
        type(control, "x");
        const std::string line =
            std::string(texts::PressEnterToContinue) + "? " + std::string(c.entry);
        AWAIT_TEXT(control, line);
        EXPECT_EQ(control.bellsRung(), c.bells);
        enter(control);

        // The credits screen is complete when it waits for the music or for Enter.
        const auto credits = control.waitForScreen(
            [](const Screen& s) {
                return findText(s, texts::CreditsHeading.substr(9)) &&
                       (findText(s, texts::PleaseWaitForMusic) ||
                        findText(s, std::string(texts::PressEnterToContinue) + "? "));
            },
            kPatience);
        ASSERT_TRUE(credits.has_value()) << screenText(control.screen());
        filesOpenAtCredits = openQuestionFiles();
        EXPECT_EQ(credits->at(1, 10).attr, c.background * 16 + c.foreground);  // its "L"
        EXPECT_EQ(credits->at(24, 80).attr >> 4, c.background);  // cleared in the new colours
        EXPECT_EQ(findText(*credits, texts::PleaseWaitForMusic).has_value(), c.soundOn);
        auto shown = captureShown(control);
        ASSERT_TRUE(shown.has_value());
        expectCellPixels(*shown, font_, 1, 10);
        // The window closes here: during the theme's music wait when the sound is
        // on, during the line entry of the credits screen when it is off.
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(filesOpenAtCredits, 3);
    EXPECT_EQ(openQuestionFiles(), 0);  // closed as on every end of the game
}

constexpr std::uint16_t kNum = KMOD_NUM, kCaps = KMOD_CAPS, kShift = KMOD_LSHIFT,
                        kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT;

INSTANTIATE_TEST_SUITE_P(
    LockAndModifierVariants, HotKeyEndToEndTest,
    ::testing::Values(
        HotKeyCase{"F1", SDL_SCANCODE_F1, 0, 1, 2, false, "ab cdx", 0},
        HotKeyCase{"ShiftF1", SDL_SCANCODE_F1, kShift, 1, 2, false, "ab cdx", 0},
        HotKeyCase{"CtrlAltF1NumLock", SDL_SCANCODE_F1, kCtrl | kAlt | kNum, 1, 2, false, "ab cdx",
                   0},
        HotKeyCase{"F2CapsLock", SDL_SCANCODE_F2, kCaps, 0, 3, false, "ab cdx", 0},
        HotKeyCase{"AltF3NumLock", SDL_SCANCODE_F3, kAlt | kNum, 0, 2, true, "ab cdx", 0},
        HotKeyCase{"CtrlB", SDL_SCANCODE_B, kCtrl, 1, 2, false, "ab cdx", 0},
        HotKeyCase{"CtrlBCapsLock", SDL_SCANCODE_B, kCtrl | kCaps, 1, 2, false, "ab cdx", 0},
        HotKeyCase{"CtrlF", SDL_SCANCODE_F, kCtrl, 0, 3, false, "ab cdx", 0},
        HotKeyCase{"CtrlFCapsLock", SDL_SCANCODE_F, KMOD_RCTRL | kCaps, 0, 3, false, "ab cdx", 0},
        HotKeyCase{"CtrlS", SDL_SCANCODE_S, kCtrl, 0, 2, true, "ab cdx", 0},
        HotKeyCase{"CtrlSCapsLock", SDL_SCANCODE_S, kCtrl | kCaps, 0, 2, true, "ab cdx", 0},
        // Not hot keys: the line editor gets them.
        HotKeyCase{"CtrlBNumLockIsWordLeft", SDL_SCANCODE_B, kCtrl | kNum, 0, 2, false, "ab xd", 0},
        HotKeyCase{"CtrlBBothLocksIsWordLeft", SDL_SCANCODE_B, kCtrl | kNum | kCaps, 0, 2, false,
                   "ab xd", 0},
        HotKeyCase{"CtrlShiftBIsWordLeft", SDL_SCANCODE_B, kCtrl | kShift, 0, 2, false, "ab xd", 0},
        HotKeyCase{"CtrlFNumLockIsWordRight", SDL_SCANCODE_F, kCtrl | kNum, 0, 2, false, "ab cdx",
                   0},
        HotKeyCase{"CtrlSNumLockTypesCode19", SDL_SCANCODE_S, kCtrl | kNum, 0, 2, false,
                   "ab cd\x13x", 0},
        HotKeyCase{"CtrlAltBBeeps", SDL_SCANCODE_B, kCtrl | kAlt, 0, 2, false, "ab cdx", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowGameTest, CtrlBreakAtTheSoundQuestionEndsWithTheBreakReport) {
    const int status = play([&](WindowControl& control) {
        AWAIT_TEXT(control, texts::SoundQuestion);
        const auto question = findText(control.screen(), texts::SoundQuestion);
        control.pressKey(SDL_SCANCODE_PAUSE, KMOD_RCTRL | kNum);
        AWAIT_TEXT(control, messages::HitAnyKey);
        const Screen report = control.screen();
        const auto shownBreak = findText(report, messages::Break);
        ASSERT_TRUE(shownBreak.has_value());
        EXPECT_EQ(shownBreak->row, question->row + 1);
        EXPECT_EQ(shownBreak->column, 1);
        EXPECT_EQ(findText(report, messages::HitAnyKey)->row, question->row + 2);
        // Keys typed during the report's pause are thrown away: press until one counts.
        bool ended = false;
        for (int press = 0; press < 100 && !ended; ++press) {
            type(control, "q");
            ended = control.waitForGameEnd(200ms);
        }
        EXPECT_TRUE(ended);  // by a key, not by the window closing
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(openQuestionFiles(), 0);
}

TEST_F(WindowGameTest, ClosingTheWindowDuringTheTitleAnimationEndsTheGame) {
    options_.pacedTitle = true;
    const int status = play([&](WindowControl& control) {
        ASSERT_TRUE(showsText(control, texts::Presents));
        EXPECT_FALSE(findText(control.screen(), texts::SoundQuestion).has_value());
        EXPECT_FALSE(control.waitForGameEnd(0ms));
    });
    EXPECT_EQ(status, 0);
}

// Keys typed on the X server's keyboard (XTEST), not pushed as SDL events:
// the layout's text, the live lock states and Ctrl as the server reports them.
TEST_F(WindowGameTest, KeysFromTheXServerKeyboardReachTheDetectorWithTheirLocks) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    auto xdotool = [](const std::string& arguments) {
        return std::system(
                   ("xdotool search --sync --name '^Luma Vorn Trivia$' windowfocus --sync " +
                    arguments + " >/dev/null 2>&1")
                       .c_str()) == 0;
    };
    const int status = play([&](WindowControl& control) {
        AWAIT_TEXT(control, texts::SoundQuestion);
        ASSERT_TRUE(xdotool("key n"));
        AWAIT_TEXT(control, texts::SoundToggleNote);
        // Ctrl+B steps the background; with Num Lock on it is the editor's word-left.
        ASSERT_TRUE(xdotool("type 'ab cd'"));
        ASSERT_TRUE(xdotool("key ctrl+b Num_Lock ctrl+b Num_Lock x"));
        AWAIT_TEXT(control, std::string(texts::PressEnterToContinue) + "? ab xd");
        ASSERT_TRUE(xdotool("key Return"));
        AWAIT_TEXT(control, texts::CreditsHeading.substr(9));
        EXPECT_EQ(control.screen().at(1, 10).attr, 0x12);  // green on blue
    });
    EXPECT_EQ(status, 0);
}

// Other layouts on the X server's keyboard: Ctrl on the keys in B's and C's
// places is the hot key and the answer's break, whatever they print (и and
// Dvorak's x in B's place, Dvorak's j in C's).
TEST_F(WindowGameTest, OtherLayoutsKeepTheHotKeysAndTheBreakInTheirPlaces) {
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v setxkbmap >/dev/null 2>&1") !=
        0) {
        GTEST_SKIP() << "no xdotool or setxkbmap";
    }
    const auto x = [](const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    };
    const auto xdotool = [&](const std::string& arguments) {
        return x("xdotool search --sync --name '^Luma Vorn Trivia$' windowfocus --sync " +
                 arguments);
    };
    struct UsLayoutAfter {
        ~UsLayoutAfter() { (void)std::system("setxkbmap us >/dev/null 2>&1"); }
    } usLayoutAfter;
    const int status = play([&](WindowControl& control) {
        AWAIT_TEXT(control, texts::SoundQuestion);
        ASSERT_TRUE(x("setxkbmap ru"));
        ASSERT_TRUE(xdotool("key ctrl+Cyrillic_i"));  // one step at the next boundary
        ASSERT_TRUE(x("setxkbmap us"));
        ASSERT_TRUE(xdotool("key n"));
        AWAIT_TEXT(control, texts::SoundToggleNote);
        ASSERT_TRUE(x("setxkbmap us -variant dvorak"));
        ASSERT_TRUE(xdotool("key ctrl+x Return"));  // a second step: another boundary
        AWAIT_TEXT(control, texts::CreditsHeading.substr(9));
        EXPECT_EQ(control.screen().at(1, 10).attr, 0x22);  // two steps: green on green
        AWAIT_TEXT(control, std::string(texts::PressEnterToContinue) + "? ");
        ASSERT_TRUE(xdotool("key a ctrl+j"));
        AWAIT_TEXT(control,
                   std::string(texts::PressEnterToContinue) + "? a" + std::string(messages::Break));
        bool ended = false;
        for (int press = 0; press < 100 && !ended; ++press) {
            type(control, "q");
            ended = control.waitForGameEnd(200ms);
        }
        EXPECT_TRUE(ended);
    });
    EXPECT_EQ(status, 0);
}

TEST(WindowStartTest, WithoutItsFontTheProgramSaysWhichPackageHasIt) {
    WindowGameOptions options;
    options.fontFiles = {"/nonexistent/Uni2-VGA16.psf.gz"};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runWindowGame(options), kWindowUnavailable);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot read the console font /nonexistent/Uni2-VGA16.psf.gz"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("console-setup-linux"), std::string::npos) << said;
}

// --result FILE: each game that reaches its final score adds its result; a
// file that cannot be written ends the program with status 2 all the same.
TEST_F(WindowGameTest, EachGameAddsItsResultToTheResultFile) {
    const auto shortGame = [&](WindowControl& control) {
        AWAIT_TEXT(control, texts::SoundQuestion);
        type(control, "n");
        AWAIT_TEXT(control, texts::SoundToggleNote);
        enter(control);
        AWAIT_TEXT(control, texts::Signature);
        enter(control);
        AWAIT_TEXT(control, texts::InstructionsQuestion);
        type(control, "n");
        AWAIT_TEXT(control, texts::EnterTheAnswer);
        type(control, "zz");
        enter(control);
        AWAIT_TEXT(control, texts::ContinuePrompt);
        type(control, "end");
        enter(control);
        AWAIT_TEXT(control, texts::PressEnterToEnd);
        enter(control);
        EXPECT_TRUE(control.waitForGameEnd(kPatience));
    };
    BankFolder folder;
    options_.resultFile = folder / "results.txt";
    EXPECT_EQ(play(shortGame), 0);
    EXPECT_EQ(play(shortGame), 0);
    const std::string file = folder.readFile("results.txt");
    std::size_t entries = 0;
    for (auto at = file.find("Quiz: LUMA VORN Trivia\n"); at != std::string::npos;
         at = file.find("Quiz: LUMA VORN Trivia\n", at + 1))
        ++entries;
    EXPECT_EQ(entries, 2u) << file;
    EXPECT_NE(file.find("Score: 0  right out of  1\n"), std::string::npos) << file;
    EXPECT_NE(file.find("   Your answer: zz\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\nCode: LV1-"), std::string::npos) << file;

    options_.resultFile = folder.path();
    EXPECT_EQ(play(shortGame), launch::kExitOutputFailed);
}

}  // namespace
}  // namespace lumavorn::testing
